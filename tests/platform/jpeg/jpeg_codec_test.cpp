/*
 * Tests the JPEG codec: a generated gradient survives encoding and decoding with small error,
 * pictures made by ffmpeg load through the Qt wrappers and ours probe as MJPEG, damaged data fails
 * with a message and no pixels, and a pixel buffer whose length does not match its size is
 * refused. The Ffmpeg and RunCommand helpers need the ffmpeg tools on the path.
 */
#include "platform/jpeg/jpeg_codec.h"
#include "platform/jpeg/jpeg_image.h"
#include "test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Packed RGB, three bytes a pixel, row by row: red rises across the width, green down the height,
// blue stays 90. Width and height must be at least 2, since each divides by its size less 1; with
// width 70, x = 69 gives 69 * 255 / 69 = 255.
jpeg::RgbPixels Gradient(int width, int height) {
    jpeg::RgbPixels pixels{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.bytes.push_back(static_cast<std::uint8_t>(x * 255 / (width - 1)));
            pixels.bytes.push_back(static_cast<std::uint8_t>(y * 255 / (height - 1)));
            pixels.bytes.push_back(90);
        }
    }
    return pixels;
}

// Views the string's bytes without copying them, so the span is usable only while the string
// lives.
std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Jpeg, EncodedPictureDecodesBackCloseToTheOriginal) {
    const jpeg::RgbPixels original = Gradient(70, 37); // sizes off the 8/16-pixel block grid
    std::vector<std::uint8_t> file;
    std::string error;
    ASSERT_TRUE(jpeg::Encode(original, 92, file, error)) << error;

    jpeg::RgbPixels decoded;
    ASSERT_TRUE(jpeg::Decode(file, decoded, error)) << error;
    ASSERT_EQ(decoded.width, 70);
    ASSERT_EQ(decoded.height, 37);
    ASSERT_EQ(decoded.bytes.size(), original.bytes.size());
    // The largest per-channel difference over every byte must stay below 16 at quality 92.
    int worst = 0;
    for (std::size_t i = 0; i < original.bytes.size(); ++i) {
        worst = std::max(worst, std::abs(original.bytes[i] - decoded.bytes[i]));
    }
    EXPECT_LT(worst, 16);
}

TEST(Jpeg, ReadsAPictureFromAnotherEncoderAndIsReadByAnotherDecoder) {
    pvtest::TempDir dir;
    const std::string theirs = dir.file("theirs.jpg");
    ASSERT_TRUE(pvtest::Ffmpeg("-f lavfi -i color=c=0x3060C0:size=48x30 -frames:v 1 " +
                               pvtest::Quote(theirs)));
    QString error;
    const QImage image = jpeg::LoadImage(QString::fromStdString(theirs), &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.size(), QSize(48, 30));
    // The middle pixel must be within 6 of each channel of the color ffmpeg filled.
    const QColor middle = image.pixelColor(24, 15);
    EXPECT_NEAR(middle.red(), 0x30, 6);
    EXPECT_NEAR(middle.green(), 0x60, 6);
    EXPECT_NEAR(middle.blue(), 0xC0, 6);

    const QByteArray ours = jpeg::EncodeImage(image, 90);
    ASSERT_FALSE(ours.isEmpty());
    const std::string oursPath = dir.file("ours.jpg");
    pvtest::WriteFileBytes(oursPath, ours.toStdString());
    const auto probe = pvtest::RunCommand(
        "ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 " +
        pvtest::Quote(oursPath));
    EXPECT_EQ(probe.exitCode, 0);
    // ffprobe reads our output as MJPEG at the same size.
    EXPECT_EQ(probe.output, "mjpeg,48,30\n");
}

TEST(Jpeg, DamagedFilesAreReportedNotFatal) {
    std::vector<std::uint8_t> file;
    std::string error;
    ASSERT_TRUE(jpeg::Encode(Gradient(32, 32), 80, file, error));

    jpeg::RgbPixels out;
    // Empty data, plain text and the first 40 bytes of a real file; out is reused across the
    // three, so each failure must leave it with width 0 and no bytes.
    for (const std::string& bad : {std::string(), std::string("not a picture at all"),
                                   std::string(reinterpret_cast<const char*>(file.data()), 40)}) {
        error.clear();
        EXPECT_FALSE(jpeg::Decode(Bytes(bad), out, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(out.width, 0);
        EXPECT_TRUE(out.bytes.empty());
    }
    QString text;
    EXPECT_TRUE(jpeg::DecodeImage(QByteArray("garbage"), &text).isNull());
    EXPECT_FALSE(text.isEmpty());
    // A missing file gives a null image even without an error pointer.
    EXPECT_TRUE(jpeg::LoadImage(QStringLiteral("/nonexistent/skin.jpg")).isNull());
}

TEST(Jpeg, EncodeRefusesABufferThatDoesNotMatchItsSize) {
    // 10 x 10 RGB needs 300 bytes, but only 10 are given; Encode must fail and write nothing to
    // file.
    jpeg::RgbPixels wrong{10, 10, std::vector<std::uint8_t>(10)};
    std::vector<std::uint8_t> file;
    std::string error;
    EXPECT_FALSE(jpeg::Encode(wrong, 80, file, error));
    EXPECT_TRUE(file.empty());
}

} // namespace
