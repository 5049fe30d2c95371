// The encoder module as the writers rely on it: loaded from the program folder, it takes the
// configuration record and returns whole constant-rate MP3 frames of the asked rate and channels.

#include "media/avi_writer.h" // MpegFrameLength
#include "platform/lame/blade_enc.h"
#include "platform/lame/lame_module.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// The module as the program loads it: by its full path from the program folder (given here without
// the trailing slash, which the loader adds).
std::unique_ptr<LameModule> LoadModule() {
    return LameModule::Load(pvtest::BinDir().string());
}

BE_CONFIG Config(bool stereo, std::uint32_t sampleRate, std::uint32_t bitRate) {
    BE_CONFIG c;
    std::memset(&c, 0, sizeof c);
    c.dwConfig = BE_CONFIG_LAME;
    c.format.LHV1.dwStructVersion = 1;
    c.format.LHV1.dwStructSize = sizeof c;
    c.format.LHV1.dwSampleRate = sampleRate;
    c.format.LHV1.nMode = stereo ? BE_MP3_MODE_JSTEREO : BE_MP3_MODE_MONO;
    c.format.LHV1.dwBitrate = bitRate;
    c.format.LHV1.nPreset = LQP_NOPRESET;
    c.format.LHV1.dwMpegVersion = sampleRate >= 32000 ? MPEG1 : MPEG2;
    c.format.LHV1.bNoRes = 1;
    return c;
}

struct Header {
    int version; // 3 MPEG-1, 2 MPEG-2
    int layer;   // 1 = Layer III
    int bitRateIndex;
    int sampleRateIndex;
    int channelMode; // 3 = mono
};

Header Decode(const std::uint8_t* p) {
    const std::uint32_t h = std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
    return {int((h >> 19) & 3), int((h >> 17) & 3), int((h >> 12) & 15), int((h >> 10) & 3),
            int((h >> 6) & 3)};
}

// Splits a call's output into frames; fails the test unless it is whole frames.
std::vector<Header> Frames(const std::uint8_t* data, std::uint32_t size) {
    std::vector<Header> frames;
    std::uint32_t at = 0;
    while (at < size) {
        if (size - at < 4) {
            ADD_FAILURE() << "partial header at " << at;
            break;
        }
        const std::uint32_t h =
            std::uint32_t{data[at]} << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
        const std::uint32_t length = MpegFrameLength(h);
        if (length == 0 || at + length > size) {
            ADD_FAILURE() << "not a whole frame at " << at << " of " << size;
            break;
        }
        frames.push_back(Decode(data + at));
        at += length;
    }
    return frames;
}

struct Case {
    bool stereo;
    std::uint32_t sampleRate;
    std::uint32_t bitRate;
    int version;
    int sampleRateIndex;
    int bitRateIndex; // in the MPEG-1 or MPEG-2 Layer III table
};

class LameEncModule : public ::testing::TestWithParam<Case> {};

TEST_P(LameEncModule, GivesWholeConstantRateFramesOfTheAskedFormat) {
    const Case& k = GetParam();
    const std::unique_ptr<LameModule> m = LoadModule();
    ASSERT_TRUE(m);
    BE_CONFIG config = Config(k.stereo, k.sampleRate, k.bitRate);
    std::uint32_t samples = 0;
    std::uint32_t bufferSize = 0;
    HBE_STREAM stream = 0;
    ASSERT_EQ(m->InitStream(&config, &samples, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
    ASSERT_GE(samples, 1u);
    ASSERT_NE(stream, 0u);
    std::vector<std::uint8_t> out(bufferSize);

    // Three seconds of a tone, fed in full calls, then a partial one, then the flush.
    const int channels = k.stereo ? 2 : 1;
    std::vector<std::int16_t> pcm(k.sampleRate * 3 * channels);
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<std::int16_t>(
            8000 * std::sin(2 * M_PI * 440.0 * double(i / channels) / k.sampleRate));
    }
    std::vector<Header> frames;
    std::size_t at = 0;
    bool firstOutput = true;
    auto take = [&](std::uint32_t bytes) {
        if (bytes > 0 && firstOutput) {
            // The writers read the audio block size from the first 4 bytes.
            EXPECT_EQ(out[0], 0xFF);
            EXPECT_EQ(out[1] & 0xE0, 0xE0);
            firstOutput = false;
        }
        for (const Header& h : Frames(out.data(), bytes)) {
            frames.push_back(h);
        }
    };
    while (at < pcm.size()) {
        const std::uint32_t n =
            static_cast<std::uint32_t>(std::min<std::size_t>(samples, pcm.size() - at));
        std::uint32_t bytes = 12345;
        ASSERT_EQ(m->EncodeChunk(stream, n, pcm.data() + at, out.data(), &bytes),
                  BE_ERR_SUCCESSFUL);
        ASSERT_LE(bytes, bufferSize);
        take(bytes);
        at += n;
    }
    std::uint32_t bytes = 12345;
    ASSERT_EQ(m->DeinitStream(stream, out.data(), &bytes), BE_ERR_SUCCESSFUL);
    take(bytes);
    EXPECT_EQ(m->CloseStream(stream), BE_ERR_SUCCESSFUL);
    EXPECT_EQ(m->CloseStream(stream), BE_ERR_INVALID_HANDLE);

    ASSERT_FALSE(frames.empty());
    const double frameSeconds = (k.version == 3 ? 1152.0 : 576.0) / k.sampleRate;
    EXPECT_NEAR(frames.size() * frameSeconds, 3.0, 0.2);
    for (const Header& h : frames) {
        EXPECT_EQ(h.version, k.version);
        EXPECT_EQ(h.layer, 1);
        EXPECT_EQ(h.bitRateIndex, k.bitRateIndex);
        EXPECT_EQ(h.sampleRateIndex, k.sampleRateIndex);
        EXPECT_EQ(h.channelMode == 3, !k.stereo);
    }
}

// The four formats of the program's settings: 22050 Hz is MPEG-2, 32000 Hz MPEG-1.
INSTANTIATE_TEST_SUITE_P(Settings, LameEncModule,
                         ::testing::Values(Case{false, 22050, 32, 2, 0, 4},
                                           Case{true, 22050, 64, 2, 0, 8},
                                           Case{false, 32000, 48, 3, 2, 3},
                                           Case{true, 32000, 96, 3, 2, 7}),
                         [](const auto& testInfo) {
                             return std::string(testInfo.param.stereo ? "Stereo" : "Mono") +
                                    std::to_string(testInfo.param.sampleRate);
                         });

TEST(LameEncModuleErrors, RefusesWhatItCannotDeliver) {
    const std::unique_ptr<LameModule> m = LoadModule();
    ASSERT_TRUE(m);
    std::uint32_t samples = 0;
    std::uint32_t bufferSize = 0;
    HBE_STREAM stream = 0;
    // A bit rate that does not exist would be rounded by LAME; a VBR stream is not offered.
    BE_CONFIG odd = Config(false, 32000, 50);
    EXPECT_NE(m->InitStream(&odd, &samples, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
    BE_CONFIG vbr = Config(false, 32000, 48);
    vbr.format.LHV1.bEnableVBR = 1;
    EXPECT_NE(m->InitStream(&vbr, &samples, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
    BE_CONFIG other = Config(false, 32000, 48);
    other.dwConfig = BE_CONFIG_MP3;
    EXPECT_EQ(m->InitStream(&other, &samples, &bufferSize, &stream), BE_ERR_INVALID_FORMAT);

    std::uint8_t out[16];
    std::uint32_t bytes = 0;
    std::int16_t pcm[2] = {};
    EXPECT_EQ(m->EncodeChunk(999999, 2, pcm, out, &bytes), BE_ERR_INVALID_HANDLE);
    EXPECT_EQ(m->DeinitStream(999999, out, &bytes), BE_ERR_INVALID_HANDLE);
    EXPECT_EQ(m->CloseStream(999999), BE_ERR_INVALID_HANDLE);
}

// Only a module named by its full path is ever loaded: never one found through the library search
// path or the working folder.
TEST(LameModuleLoad, RefusesWhatIsNoAbsoluteFolderOrHoldsNoModule) {
    // From the program folder itself, "./lame_enc.so" would name the module.
    const std::string bin = pvtest::BinDir().string();
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(bin);
    for (const char* folder : {"", ".", "./", "/nonexistent/"}) {
        EXPECT_EQ(LameModule::Load(folder), nullptr) << "'" << folder << "'";
    }
    EXPECT_NE(LameModule::Load(bin + "/"), nullptr);
    std::filesystem::current_path(saved);
}

} // namespace
