// The encoder binding: loading the module by its full path from the program folder, its failure
// paths with real modules built for the purpose, the configuration record and CMp3Enc's lifecycle.

#include "fake_lame/fake_lame_state.h"
#include "media/mp3_enc.h"
#include "platform/lame/blade_enc.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::string FakeDir(const char* kind) {
    return std::string(FAKE_LAME_DIR) + "/" + kind + "/";
}

// The stand-in module's state: the module is already loaded by the binding, so dlopen with
// RTLD_NOLOAD finds that very copy.
FakeLameState* State() {
    void* h = dlopen((FakeDir("complete") + "lame_enc.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h == nullptr) {
        return nullptr;
    }
    auto get = reinterpret_cast<FakeLameState* (*)()>(dlsym(h, "fakeLameState"));
    dlclose(h); // drops only the reference taken here
    return get ? get() : nullptr;
}

bool IsLoaded(const std::string& folder) {
    void* h = dlopen((folder + "lame_enc.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h != nullptr) {
        dlclose(h);
    }
    return h != nullptr;
}

class Mp3EncBinding : public ::testing::Test {
protected:
    void TearDown() override { UnloadMp3Encoder(); }
};

TEST_F(Mp3EncBinding, LoadsOnceAndUnloads) {
    const std::string folder = FakeDir("complete");
    ASSERT_TRUE(LoadMp3Encoder(folder));
    EXPECT_TRUE(LoadMp3Encoder(folder)); // already loaded: true at once, still one load
    EXPECT_TRUE(IsLoaded(folder));
    UnloadMp3Encoder();
    EXPECT_FALSE(IsLoaded(folder));
    UnloadMp3Encoder(); // harmless when nothing is loaded
}

TEST_F(Mp3EncBinding, FailsAndReleasesTheModuleWhenAnEntryPointIsMissing) {
    const std::string folder = FakeDir("no_close");
    EXPECT_FALSE(LoadMp3Encoder(folder));
    EXPECT_FALSE(IsLoaded(folder));
    CMp3Enc enc;
    EXPECT_FALSE(enc.Init(false, 32000, 48)); // nothing is loaded
}

TEST_F(Mp3EncBinding, FailsOnAFileThatIsNoSharedLibraryOrNoFileAtAll) {
    const std::string folder = FakeDir("static");
    ASSERT_TRUE(fs::exists(folder + "lame_enc.so"));
    EXPECT_FALSE(LoadMp3Encoder(folder));
    EXPECT_FALSE(LoadMp3Encoder("/nonexistent/"));
}

TEST_F(Mp3EncBinding, NeverUsesTheLibrarySearchPath) {
    // With the program folder empty, a lame_enc.so elsewhere (here: on LD_LIBRARY_PATH-like
    // lookups by bare name) must not be found.
    pvtest::TempDir empty;
    const std::string saved = fs::current_path();
    fs::current_path(FakeDir("complete"));
    EXPECT_FALSE(LoadMp3Encoder(empty.path().string() + "/"));
    // Before the program folder is known, or given as a relative name, nothing is looked up.
    EXPECT_FALSE(LoadMp3Encoder(""));
    EXPECT_FALSE(LoadMp3Encoder("./"));
    fs::current_path(saved);
}

TEST_F(Mp3EncBinding, ConfigurationRecordByFormat) {
    ASSERT_TRUE(LoadMp3Encoder(FakeDir("complete")));
    FakeLameState* state = State();
    ASSERT_NE(state, nullptr);
    struct Case {
        bool stereo;
        int rate, bitRate;
        std::int32_t mode;
        std::uint32_t mpeg;
    };
    for (const Case& c : {Case{true, 32000, 96, BE_MP3_MODE_JSTEREO, MPEG1},
                          Case{false, 32000, 48, BE_MP3_MODE_MONO, MPEG1},
                          Case{false, 22050, 32, BE_MP3_MODE_MONO, MPEG2},
                          Case{true, 22050, 64, BE_MP3_MODE_JSTEREO, MPEG2},
                          Case{false, 22050, 8, BE_MP3_MODE_MONO, MPEG2}}) {
        CMp3Enc enc;
        ASSERT_TRUE(enc.Init(c.stereo, c.rate, c.bitRate));
        EXPECT_EQ(enc.SamplesPerCall(), 1152u);
        EXPECT_EQ(enc.NeedSoundBytes(), 2304u);
        const BE_CONFIG& cfg = state->lastConfig;
        const BE_CONFIG_LHV1& l = cfg.format.LHV1;
        EXPECT_EQ(cfg.dwConfig, BE_CONFIG_LAME);
        EXPECT_EQ(l.dwStructVersion, 1u);
        EXPECT_EQ(l.dwStructSize, 331u);
        EXPECT_EQ(l.dwSampleRate, static_cast<std::uint32_t>(c.rate));
        EXPECT_EQ(l.dwReSampleRate, 0u);
        EXPECT_EQ(l.nMode, c.mode);
        EXPECT_EQ(l.dwBitrate, static_cast<std::uint32_t>(c.bitRate));
        EXPECT_EQ(l.dwMaxBitrate, 0u);
        EXPECT_EQ(l.nPreset, LQP_NOPRESET);
        EXPECT_EQ(l.dwMpegVersion, c.mpeg);
        EXPECT_EQ(l.bNoRes, 1);
        EXPECT_EQ(l.bEnableVBR, 0);
        EXPECT_EQ(l.bWriteVBRHeader, 0);
        EXPECT_EQ(l.nQuality, 0);
        for (std::uint8_t b : l.btReserved) {
            ASSERT_EQ(b, 0);
        }
    }
}

TEST_F(Mp3EncBinding, FinishClosesTheStreamOnceEvenWhenTheFlushFails) {
    ASSERT_TRUE(LoadMp3Encoder(FakeDir("complete")));
    FakeLameState* state = State();
    ASSERT_NE(state, nullptr);
    state->closeCalls = 0;
    state->deinitResult = BE_ERR_INVALID_HANDLE;
    {
        CMp3Enc enc;
        ASSERT_TRUE(enc.Init(false, 32000, 48));
        std::uint32_t bytes = 99;
        EXPECT_EQ(enc.Finish(bytes), nullptr);
        EXPECT_EQ(state->closeCalls, 1);
        EXPECT_FALSE(enc.IsOpen());
        EXPECT_EQ(enc.EncodeChunk(0, nullptr, bytes), nullptr); // no stream any more
    }
    EXPECT_EQ(state->closeCalls, 1); // destruction does not close it again
    state->deinitResult = BE_ERR_SUCCESSFUL;

    {
        CMp3Enc enc;
        ASSERT_TRUE(enc.Init(false, 32000, 48));
    }
    EXPECT_EQ(state->closeCalls, 2); // destroyed with the stream open: closed

    state->initResult = BE_ERR_INVALID_FORMAT;
    CMp3Enc failing;
    EXPECT_FALSE(failing.Init(false, 32000, 48));
    EXPECT_FALSE(failing.IsOpen());
    state->initResult = BE_ERR_SUCCESSFUL;
}

TEST_F(Mp3EncBinding, RealModuleEncodes) {
    ASSERT_TRUE(LoadMp3Encoder(pvtest::BinDir().string() + "/"));
    CMp3Enc enc;
    ASSERT_TRUE(enc.Init(true, 32000, 96));
    EXPECT_EQ(enc.SamplesPerCall(), 2304u); // 1152 per channel
    std::vector<std::int16_t> pcm(enc.SamplesPerCall(), 1000);
    std::uint32_t total = 0;
    for (int i = 0; i < 20; ++i) {
        std::uint32_t bytes = 0;
        ASSERT_NE(enc.EncodeChunk(enc.SamplesPerCall(), pcm.data(), bytes), nullptr);
        total += bytes;
    }
    std::uint32_t bytes = 0;
    ASSERT_NE(enc.Finish(bytes), nullptr);
    total += bytes;
    EXPECT_GE(total, 20u * 432u); // twenty frames of 432 bytes at least
}

#ifndef NDEBUG
TEST(Mp3EncDeathTest, PreconditionOnTheBitRate) {
    // 32000 Hz needs 80 kbit/s in stereo, 48 in mono; 22050 takes any.
    EXPECT_DEATH(
        {
            CMp3Enc enc;
            enc.Init(true, 32000, 64);
        },
        "SampleRate < 32000");
}
#endif

} // namespace
