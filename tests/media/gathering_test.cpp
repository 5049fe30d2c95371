// How the writers feed the encoder, counted with the stand-in module (1152 values per call, no
// output): blocks of exactly NeedSoundBytes whatever the chunk sizes, a partial call only for a
// remainder, and no MP3 chunk when the encoder returns nothing.

#include "fake_lame/fake_lame_state.h"
#include "media/avi_writer.h"
#include "media/mp3_writer.h"
#include "platform/lame/blade_enc.h"
#include "test_support.h"
#include "writer_fixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

class Gathering : public ::testing::Test {
protected:
    void SetUp() override {
        UnloadMp3Encoder();
        const std::string folder = std::string(FAKE_LAME_DIR) + "/complete/";
        ASSERT_TRUE(LoadMp3Encoder(folder));
        void* h = dlopen((folder + "lame_enc.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(h, nullptr);
        state = reinterpret_cast<FakeLameState* (*)()>(dlsym(h, "fakeLameState"))();
        dlclose(h);
        state->encodeCalls = 0;
        state->deinitCalls = 0;
    }
    void TearDown() override { UnloadMp3Encoder(); }

    int Mp3EncodeCalls(const std::vector<std::uint32_t>& audioSizes) {
        HandBuilt s;
        s.videoSizes = {10};
        s.audioSizes = audioSizes;
        pvtest::WriteFileBytes(dir.file("in.avi"), BuildIntermediate(s));
        state->encodeCalls = 0;
        CMp3Writer writer(dir.file("in.avi"), dir.file("out.mp3"));
        EXPECT_TRUE(writer.Convert(false, 32000, 48, {}));
        EXPECT_EQ(state->deinitCalls > 0, true);
        return state->encodeCalls;
    }

    FakeLameState* state = nullptr;
    pvtest::TempDir dir;
};

TEST_F(Gathering, BlocksOfExactlyNeedSoundBytesWhateverTheChunks) {
    // 2304 bytes make a block: two and a half blocks in one chunk, then small ones completing it.
    EXPECT_EQ(Mp3EncodeCalls({2304 * 2 + 1152, 500, 652}), 3); // an exact multiple: no partial call
    EXPECT_EQ(Mp3EncodeCalls({2304 * 2 + 1152, 500, 700}), 4); // 48 bytes over: one partial call
    EXPECT_EQ(Mp3EncodeCalls({1000, 1000}), 1);                // only the partial call
    EXPECT_EQ(Mp3EncodeCalls({}), 0);
}

TEST_F(Gathering, RemuxWritesNoMp3ChunkWhenTheEncoderReturnsNothing) {
    HandBuilt s;
    s.videoSizes = {10, 11, 12, 13};
    s.audioSizes = {2304, 2304, 100};
    s.videoPerAudio = 1;
    pvtest::WriteFileBytes(dir.file("in.avi"), BuildIntermediate(s));
    CAviWriter writer(dir.file("in.avi"), dir.file("out.avi"));
    ASSERT_TRUE(writer.Remux(false, 32000, 48, {}));
    EXPECT_EQ(state->encodeCalls, 3); // two full blocks and the remainder
    const std::string f = pvtest::ReadFileBytes(dir.file("out.avi"));
    const std::uint32_t H = 378 + 40 + 8 * 4 + 8 * 3;
    std::size_t audioChunks = 0;
    for (const ChunkInfo& c : MoviChunks(f, H - 12)) {
        audioChunks += c.id == "01wb" ? 1 : 0;
    }
    EXPECT_EQ(audioChunks, 0u);
    const std::size_t P = 204 + 40 + 8 * 4;
    EXPECT_EQ(Get32(f, P + 122 + 4), 0u);                      // nEntriesInUse
    EXPECT_EQ(Get32(f, P + 20 + 32), 0u);                      // dwLength
    EXPECT_EQ(f.substr(P + 84 + 24, 2), std::string(2, '\0')); // nBlockSize 0
}

} // namespace
