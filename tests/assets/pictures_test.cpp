/*
 * Checks the program's built-in pictures. The four phone skins must decode as 630 x 370 JPEGs
 * whose dark screen matches the video window rectangle, and every tool and caption button must
 * have three distinct faces with key-coloured corners. The play list, speakers, program picture
 * and slider parts must have their sizes and transparent parts. Luma and RingExtreme measure
 * brightness along a rectangle's outline, so the skin test can compare the screen's edge, its
 * inside and the frame just outside it.
 */
#include "platform/jpeg/jpeg_codec.h"
#include "program_pictures.h"
#include "test_support.h"

#include <QImage>
#include <gtest/gtest.h>
#include <set>

namespace {

using pictures::kTransparentKey;

// Pixels are packed RGB triples, row after row, with width * 3 bytes per row. The weights are per
// thousand and the division truncates, so white gives 255000 / 1000 = 255.
int Luma(const jpeg::RgbPixels& p, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 3;
    return (p.bytes[i] * 299 + p.bytes[i + 1] * 587 + p.bytes[i + 2] * 114) / 1000;
}

// The brightest pixel of the ring `distance` pixels inside (negative: outside) the rectangle.
int RingExtreme(const jpeg::RgbPixels& p, const QRect& r, int distance, bool brightest) {
    // A positive distance shrinks the rectangle on every side and a negative one grows it. For
    // example, QRect(10, 10, 100, 50) at -2 becomes QRect(8, 8, 104, 54).
    const QRect ring = r.adjusted(distance, distance, -distance, -distance);
    // Starting from the opposite extreme means the first visited pixel always replaces it; with
    // brightest false the darkest pixel is returned.
    int extreme = brightest ? 0 : 255;
    auto visit = [&](int x, int y) {
        const int v = Luma(p, x, y);
        extreme = brightest ? std::max(extreme, v) : std::min(extreme, v);
    };
    // Corners are visited twice, which does not change a maximum or a minimum. There is no bounds
    // check, so the ring must lie inside the picture.
    for (int x = ring.left(); x <= ring.right(); ++x) {
        visit(x, ring.top());
        visit(x, ring.bottom());
    }
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        visit(ring.left(), y);
        visit(ring.right(), y);
    }
    return extreme;
}

// Each skin, decoded by libjpeg, is 630 x 370 with a dark screen exactly at the video window's
// bounds: dark up to its edge, a lighter frame right outside it.
TEST(Pictures, PhoneSkinsHaveTheirScreenAtTheVideoWindow) {
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(std::string(pictures::kSkinNames[i]));
        const QByteArray file = pictures::FileBytes(pictures::kSkinNames[i]);
        ASSERT_FALSE(file.isEmpty());
        // Each skin file must stay under 80 KiB.
        EXPECT_LT(file.size(), 80 * 1024);
        jpeg::RgbPixels skin;
        std::string error;
        ASSERT_TRUE(jpeg::Decode({reinterpret_cast<const std::uint8_t*>(file.constData()),
                                  static_cast<std::size_t>(file.size())},
                                 skin, error))
            << error;
        ASSERT_EQ(skin.width, 630);
        ASSERT_EQ(skin.height, 370);

        const QRect screen = pictures::kSkinScreens[i];
        // Thresholds are as follows: the brightest pixel 1 px inside must be under 40, the
        // brightest 8 px inside must be under 12, and the darkest 2 px outside must be over 80.
        EXPECT_LT(RingExtreme(skin, screen, 1, true), 40) << "the screen's own edge is dark";
        EXPECT_LT(RingExtreme(skin, screen, 8, true), 12) << "the screen is black";
        EXPECT_GT(RingExtreme(skin, screen, -2, false), 80) << "a light frame surrounds it";

        // The window colour shows at the picture's corners, around the handset.
        const int corner = Luma(skin, 2, 367);
        // The expected value is the luma of 227, 223, 224: 224310 / 1000 = 224. The tolerance of
        // 24 allows for JPEG error at pixel (2, 367), near the bottom-left corner.
        EXPECT_NEAR(corner, (227 * 299 + 223 * 587 + 224 * 114) / 1000, 24);
    }
    EXPECT_EQ(pictures::PhoneSkin(7).size(), QSize(630, 370)); // unknown sizes use the first
}

void ExpectFace(const pictures::ButtonFace& face, QSize size, const std::string& name) {
    SCOPED_TRACE(name);
    // A failing size ASSERT returns only from this helper, so the caller goes on to check the next
    // face.
    for (const QImage* image : {&face.normal, &face.down, &face.disabled}) {
        ASSERT_EQ(image->size(), size);
        // Rounded corners: the outside has the key colour, found at the bottom-left pixel.
        EXPECT_EQ(image->pixel(0, size.height() - 1), kTransparentKey);
        EXPECT_EQ(image->pixel(size.width() - 1, 0), kTransparentKey);
        EXPECT_NE(image->pixel(size.width() / 2, size.height() / 2), kTransparentKey);
        EXPECT_NE(image->pixel(size.width() / 2, 0), kTransparentKey); // the rim is inside
    }
    // QImage comparison is by pixels, so these checks require the pressed and disabled faces to
    // actually look different.
    EXPECT_NE(face.normal, face.down);
    EXPECT_NE(face.normal, face.disabled);
}

TEST(Pictures, EveryButtonHasThreeFacesOfItsSize) {
    std::set<QByteArray> distinct;
    for (int i = 0; i < pictures::kToolCount; ++i) {
        const auto face = pictures::ToolFace(pictures::Tool(i));
        ExpectFace(face, pictures::kToolSize, std::string(pictures::kToolNames[i]));
        // The raw bytes of each normal face go into a set, so the final count fails if any two
        // faces are pixel-identical.
        distinct.insert(QByteArray(reinterpret_cast<const char*>(face.normal.constBits()),
                                   face.normal.sizeInBytes()));
    }
    for (int i = 0; i < pictures::kCaptionCount; ++i) {
        const auto face = pictures::CaptionFace(pictures::Caption(i));
        ExpectFace(face, pictures::kCaptionSize, std::string(pictures::kCaptionNames[i]));
        distinct.insert(QByteArray(reinterpret_cast<const char*>(face.normal.constBits()),
                                   face.normal.sizeInBytes()));
    }
    EXPECT_EQ(distinct.size(), std::size_t(pictures::kToolCount + pictures::kCaptionCount));
}

TEST(Pictures, PlayListSpeakersProgramPictureAndSliderParts) {
    const auto list = pictures::ImageListPlay();
    for (const QImage& image : list) {
        EXPECT_EQ(image.size(), pictures::kToolSize);
    }
    EXPECT_NE(list[0], list[3]); // play and pause differ

    const QImage speaker = pictures::SpeakerPicture();
    const QImage muted = pictures::MutedSpeakerPicture();
    EXPECT_EQ(speaker.size(), QSize(15, 21));
    EXPECT_EQ(muted.size(), QSize(15, 21));
    EXPECT_NE(speaker, muted);
    // The speaker's bottom-left pixel must be fully transparent, and so must the program picture's
    // at (0, 57).
    EXPECT_EQ(qAlpha(speaker.pixel(0, 20)), 0);
    EXPECT_EQ(pictures::ProgramPicture().size(), QSize(64, 58));
    EXPECT_EQ(qAlpha(pictures::ProgramPicture().pixel(0, 57)), 0);

    const auto slider = pictures::Slider();
    EXPECT_EQ(slider.track.height(), 7);
    EXPECT_EQ(slider.selection.height(), 7);
    // Row 3 is the middle of the 7-pixel track, where selection and track colours must differ.
    EXPECT_NE(slider.track.pixel(0, 3), slider.selection.pixel(0, 3));
    EXPECT_EQ(slider.thumb.size(), QSize(8, 16));
    EXPECT_EQ(slider.thumb.pixel(0, 0), kTransparentKey);
    EXPECT_EQ(slider.leftCorner.pixel(0, 0), kTransparentKey);
    const QImage& right = slider.rightCorner;
    EXPECT_EQ(right.pixel(right.width() - 1, 0), kTransparentKey);
    EXPECT_EQ(right.pixel(0, 3), slider.track.pixel(0, 3)); // joins the track seamlessly
}

TEST(Pictures, UnknownNamesGiveNothing) {
    // Unknown names give empty bytes and a null image rather than an error.
    EXPECT_TRUE(pictures::FileBytes("no_such_picture.png").isEmpty());
    EXPECT_TRUE(pictures::Load("no_such_picture.png").isNull());
}

} // namespace
