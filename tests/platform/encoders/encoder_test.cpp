#include "platform/encoders/encoder_profile.h"
#include "platform/encoders/video_encoder.h"

#include "test_support.h"

#include "platform/av/av_handles.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace registry;

namespace {

TEST(EncoderProfile, MissingOrMistypedValuesTakeTheBuiltInProfile) {
    pvtest::TempDir dir;
    RegistryStore store(dir.file("registry.reg"));
    EXPECT_EQ(EncoderProfile(store, EncoderKind::Xvid).DWord("bitrate"), 700u); // no key

    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(store.OpenKey("\\Software\\GNU\\XviD", Access::FullAccess, true, key), result::Ok);
    key->WriteDWord("BITRATE", 123);
    key->WriteString("motion_search", "3");
    EncoderProfile xvid(store, EncoderKind::Xvid);
    EXPECT_EQ(xvid.DWord("bitrate"), 123u);
    EXPECT_EQ(xvid.DWord("motion_search"), 6u);
    EXPECT_EQ(xvid.DWord("max_key_interval"), 300u);
    EXPECT_EQ(xvid.DWord("max_bframes"), 2u);

    EncoderProfile divx(store, EncoderKind::DivxCompatible);
    EXPECT_EQ(divx.DWord("bitrate"), 780000u);
    EXPECT_EQ(divx.DWord("Bidirectional Encoding"), 1u);
}

// A moving picture: a bright square sliding over a gradient.
av::Frame Picture(int index, int width, int height) {
    av::Frame f = av::MakeFrame();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    EXPECT_GE(av_frame_get_buffer(f.get(), 0), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool square = x >= index * 3 % width && x < index * 3 % width + 24 && y >= 40 && y < 64;
            f->data[0][y * f->linesize[0] + x] =
                static_cast<std::uint8_t>(square ? 235 : 16 + x / 2);
        }
    }
    for (int p = 1; p < 3; ++p) {
        for (int y = 0; y < height / 2; ++y) {
            std::memset(f->data[p] + y * f->linesize[p], 128 + p * 10,
                        static_cast<size_t>(width / 2));
        }
    }
    return f;
}

struct EncoderCase {
    EncoderKind kind;
    bool bFrames;
};

void PrintTo(const EncoderCase& c, std::ostream* os) {
    *os << (c.kind == EncoderKind::Xvid ? "XviD" : "DivX") << (c.bFrames ? "+B" : "");
}

// A rate handed to the compressor object wins over the one in the shared profile, in the
// profile's unit for each encoder.
TEST(VideoEncoderRate, AHandedRateTakesThePlaceOfTheProfiles) {
    pvtest::TempDir dir;
    RegistryStore store(dir.file("registry.reg"));
    for (const EncoderKind kind : {EncoderKind::Xvid, EncoderKind::DivxCompatible}) {
        const bool xvid = kind == EncoderKind::Xvid;
        std::unique_ptr<RegistryKey> key;
        ASSERT_EQ(store.OpenKey(xvid ? "\\Software\\GNU\\XviD"
                                     : "\\Software\\DivXNetworks\\DivX4Windows",
                                Access::FullAccess, true, key),
                  result::Ok);
        key->WriteDWord("bitrate", xvid ? 2000 : 2000000);
        VideoCompressor compressor(kind, "test", Guid{});
        compressor.SetBitRate(100);
        std::unique_ptr<VideoEncoder> encoder = CreateVideoEncoder(compressor, store);
        std::string error;
        ASSERT_EQ(encoder->Open(EncoderSetup{160, 120, {25, 2}}, error), result::Ok) << error;
        EXPECT_EQ(encoder->BitRate(), 100000) << (xvid ? "XviD" : "DivX");
    }
}

class EncoderChunks : public ::testing::TestWithParam<EncoderCase> {};

// Whatever the B-frame delay, a render gets exactly one chunk per frame, and the profile's key
// frame interval holds.
TEST_P(EncoderChunks, OneChunkPerFrameAndKeyFramesByTheProfile) {
    const EncoderCase& c = GetParam();
    pvtest::TempDir dir;
    RegistryStore store(dir.file("registry.reg"));
    bool xvid = c.kind == EncoderKind::Xvid;
    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(
        store.OpenKey(xvid ? "\\Software\\GNU\\XviD" : "\\Software\\DivXNetworks\\DivX4Windows",
                      Access::FullAccess, true, key),
        result::Ok);
    key->WriteDWord(xvid ? "max_key_interval" : "Max Keyframe Interval", 10);
    key->WriteDWord(xvid ? "use_bvop" : "Bidirectional Encoding", c.bFrames ? 1 : 0);

    VideoCompressor compressor(c.kind, "test", Guid{});
    std::unique_ptr<VideoEncoder> encoder = CreateVideoEncoder(compressor, store);
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(encoder->FourCC(), xvid ? "XVID" : "DX50");
    std::string error;
    ASSERT_EQ(encoder->Open(EncoderSetup{160, 120, {25, 2}}, error), result::Ok) << error;
    EXPECT_EQ(encoder->BitRate(), xvid ? 700000 : 780000);
    constexpr int kFrames = 50;
    std::vector<EncodedChunk> chunks;
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(encoder->Encode(*Picture(i, 160, 120), chunks, error), result::Ok) << error;
    }
    ASSERT_EQ(encoder->Flush(chunks, error), result::Ok) << error;
    ASSERT_EQ(chunks.size(), static_cast<size_t>(kFrames));
    int keys = 0;
    for (const EncodedChunk& chunk : chunks) {
        EXPECT_FALSE(chunk.data.empty());
        keys += chunk.keyFrame;
    }
    EXPECT_TRUE(chunks.front().keyFrame);
    EXPECT_GE(keys, kFrames / 10);
}

INSTANTIATE_TEST_SUITE_P(Both, EncoderChunks,
                         ::testing::Values(EncoderCase{EncoderKind::Xvid, true},
                                           EncoderCase{EncoderKind::Xvid, false},
                                           EncoderCase{EncoderKind::DivxCompatible, true},
                                           EncoderCase{EncoderKind::DivxCompatible, false}),
                         [](const auto& testInfo) {
                             return std::string(testInfo.param.kind == EncoderKind::Xvid ? "XviD"
                                                                                         : "DivX") +
                                    (testInfo.param.bFrames ? "_BFrames" : "_NoBFrames");
                         });

} // namespace
