// Sound coded while the render runs: the remux and the MP3 file's writer that copy those chunks
// write the very bytes of the same writer coding the PCM itself, for both channel counts and both
// sample rates, with a short last second; a spool that does not stand for the intermediate's
// sound is not used; the spool file never outlives its object.

#include "media/avi_writer.h"
#include "media/mp3_chunk_spool.h"
#include "media/mp3_writer.h"
#include "test_support.h"
#include "writer_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

enum class Feed {
    EveryChunk, // as the render hands them over
    AllButLast, // the render was cut short
    LastLonger, // chunks that are not the intermediate's
};

struct SpoolCase {
    const char* name;
    bool stereo;
    int rate;
    int bitRate;
    std::vector<std::uint32_t> pcmChunks; // bytes; whole seconds and a shorter last one
    Feed feed;
};

class Mp3ChunkSpoolTest : public WriterTest, public ::testing::WithParamInterface<SpoolCase> {
protected:
    pvtest::TempDir dir;
};

// Hands the intermediate's sound to the spool as the render would, or a cut or altered version.
void FeedSpool(Mp3ChunkSpool& spool, const std::string& source, const SpoolCase& c) {
    ASSERT_TRUE(spool.Open());
    CAviFile in(source);
    ASSERT_TRUE(in.Open());
    for (std::size_t i = 0; i < c.pcmChunks.size(); ++i) {
        std::uint32_t size = 0;
        const std::uint8_t* data = in.ReadAudioChunk(size);
        ASSERT_NE(data, nullptr);
        std::vector<std::int16_t> pcm(size / 2);
        std::memcpy(pcm.data(), data, size);
        const bool last = i + 1 == c.pcmChunks.size();
        if (last && c.feed == Feed::AllButLast) {
            break;
        }
        if (last && c.feed == Feed::LastLonger) {
            pcm.push_back(0);
        }
        spool.Add(pcm.data(), pcm.size());
    }
    spool.Finish();
    ASSERT_GT(fs::file_size(spool.Path()), 0u);
}

// Writes output from source with the remux or the MP3 file's writer, taking the sound from
// preEncoded when given.
bool Write(bool mp3File, const std::string& source, const std::string& output, const SpoolCase& c,
           Mp3ChunkSpool* preEncoded) {
    if (mp3File) {
        CMp3Writer writer(source, output);
        if (preEncoded != nullptr) {
            writer.TakeSoundFrom(*preEncoded);
        }
        return writer.Convert(c.stereo, c.rate, c.bitRate, {});
    }
    CAviWriter writer(source, output);
    if (preEncoded != nullptr) {
        writer.TakeSoundFrom(*preEncoded);
    }
    return writer.Remux(c.stereo, c.rate, c.bitRate, {});
}

TEST_P(Mp3ChunkSpoolTest, BothWritersCopyFromTheSpoolTheBytesTheyWouldCode) {
    const SpoolCase& c = GetParam();
    HandBuilt s;
    s.audioSizes = c.pcmChunks;
    s.videoSizes.assign(25 * c.pcmChunks.size(), 57);
    s.videoPerAudio = 25;
    const std::string source = dir.file("zelk4444.avi");
    pvtest::WriteFileBytes(source, BuildIntermediate(s));

    for (bool mp3File : {false, true}) {
        SCOPED_TRACE(mp3File ? "MP3 file" : "remux");
        const std::string coded = dir.file("coded.out");
        ASSERT_TRUE(Write(mp3File, source, coded, c, nullptr));

        Mp3ChunkSpool spool(dir.file("zelk4444.mp3"), c.stereo, c.rate, c.bitRate);
        FeedSpool(spool, source, c);
        // Without the encoder module, a writer that was handed fitting chunks can only copy
        // them.
        const bool fits = c.feed == Feed::EveryChunk;
        if (fits) {
            UnloadMp3Encoder();
        }
        const std::string copied = dir.file("copied.out");
        const bool written = Write(mp3File, source, copied, c, &spool);
        ASSERT_TRUE(LoadMp3Encoder(pvtest::BinDir().string() + "/"));
        ASSERT_TRUE(written);
        const std::string expected = pvtest::ReadFileBytes(coded);
        const std::string actual = pvtest::ReadFileBytes(copied);
        ASSERT_EQ(actual.size(), expected.size());
        EXPECT_TRUE(actual == expected)
            << "first difference at "
            << std::mismatch(actual.begin(), actual.end(), expected.begin()).first - actual.begin();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, Mp3ChunkSpoolTest,
    ::testing::Values(
        SpoolCase{"Mono32k", false, 32000, 48, {64000, 64000, 64000, 9602}, Feed::EveryChunk},
        SpoolCase{"Stereo32k", true, 32000, 96, {128000, 128000, 20004}, Feed::EveryChunk},
        SpoolCase{"Mono22k", false, 22050, 32, {44100, 44100, 44100, 882}, Feed::EveryChunk},
        SpoolCase{"Stereo22k", true, 22050, 64, {88200, 88200, 4408}, Feed::EveryChunk},
        // Only whole seconds: the last chunk holds what the encoder kept to the end.
        SpoolCase{"WholeSeconds", false, 32000, 48, {64000, 64000}, Feed::EveryChunk},
        // Not the intermediate's sound: the remux codes the PCM itself, to the same bytes.
        SpoolCase{"CutShort", false, 32000, 48, {64000, 64000, 9602}, Feed::AllButLast},
        SpoolCase{"OtherSizes", true, 22050, 64, {88200, 88200, 4408}, Feed::LastLonger}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(WriterTest, TheSpoolFileGoesWithItsObjectOnEveryPath) {
    pvtest::TempDir dir;
    const std::string path = dir.file("zelk4444.mp3");
    const std::vector<std::int16_t> second(32000, 1000);
    {
        // Stopped during the render: opened and fed, never finished.
        Mp3ChunkSpool spool(path, false, 32000, 48);
        ASSERT_TRUE(spool.Open());
        spool.Add(second.data(), second.size());
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_FALSE(fs::exists(path));
    {
        // Used by a remux to the end.
        Mp3ChunkSpool spool(path, false, 32000, 48);
        ASSERT_TRUE(spool.Open());
        spool.Add(second.data(), second.size());
        spool.Finish();
        EXPECT_GT(fs::file_size(path), 0u);
    }
    EXPECT_FALSE(fs::exists(path));
    {
        // A folder that is gone: nothing made, and nothing the remux could take.
        Mp3ChunkSpool spool(dir.file("gone/zelk4444.mp3"), false, 32000, 48);
        EXPECT_FALSE(spool.Open());
        spool.Add(second.data(), second.size());
        spool.Finish();
        CAviFile none(dir.file("none.avi"));
        EXPECT_FALSE(spool.Covers(none));
    }
    // An existing file of that name is replaced, then removed with the spool.
    pvtest::WriteFileBytes(path, "old");
    {
        Mp3ChunkSpool spool(path, false, 32000, 48);
        ASSERT_TRUE(spool.Open());
    }
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
