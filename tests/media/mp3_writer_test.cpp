// The MP3 file writer: a bare stream of the encoder's frames, its duration against the PCM, what
// the independent readers say, and the edge cases of gathering, stopping and failing.

#include "media_test_support.h"
#include "media/mp3_writer.h"
#include "media/remux_progress.h"
#include "test_support.h"
#include "writer_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Mp3WriterTest : public WriterTest {
protected:
    pvtest::TempDir dir;
    std::string Src() const { return dir.file("zelk4444.avi"); }
    std::string Out() const { return dir.file("out.mp3"); }
    bool Convert(bool stereo, int rate, int bitRate, const PumpEvents& pump = {}) {
        CMp3Writer writer(Src(), Out());
        return writer.Convert(stereo, rate, bitRate, pump);
    }
};

struct Format {
    const char* name;
    bool stereo;
    int rate;
    int bitRate;
};

class Mp3WriterReaders : public Mp3WriterTest, public ::testing::WithParamInterface<Format> {};

TEST_P(Mp3WriterReaders, WritesBareFramesEveryReaderAcceptsWithThePcmDuration) {
    const Format& k = GetParam();
    mediatest::Intermediate in;
    in.seconds = 3;
    in.stereo = k.stereo;
    in.sampleRate = k.rate;
    in.extra = "-vn";
    ASSERT_TRUE(mediatest::MakeIntermediate(Src(), in));
    ASSERT_TRUE(Convert(k.stereo, k.rate, k.bitRate));
    const std::string f = pvtest::ReadFileBytes(Out());
    ASSERT_GT(f.size(), 4u);
    // No tag or header of any kind: the first byte is a frame's.
    EXPECT_EQ(static_cast<unsigned char>(f[0]), 0xFF);
    EXPECT_EQ(f.find("ID3"), std::string::npos);
    EXPECT_EQ(f.find("Xing"), std::string::npos);
    EXPECT_EQ(f.find("Info"), std::string::npos);

    const std::vector<std::string> streams = mediatest::ProbeStreams(Out());
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0], "mp3,audio," + std::to_string(k.rate) + "," + (k.stereo ? "2" : "1"));
    EXPECT_EQ(mediatest::CheckWithReaders(Out(), false), "");
    // The frames hold the 3 seconds of PCM plus the codec's fixed delay (LAME's 576 samples of
    // encoder delay and the 529 of the decoder's filter bank), to within one frame.
    const double frame = (k.rate >= 32000 ? 1152.0 : 576.0) / k.rate;
    const double delay = (576.0 + 529.0) / k.rate;
    const double duration = mediatest::ProbeDuration(Out(), "a:0");
    EXPECT_NEAR(duration, 3.0 + delay, frame);
    // Constant bit rate: the size is the bit rate times the duration.
    EXPECT_NEAR(static_cast<double>(f.size()), duration * k.bitRate * 125, k.bitRate * 125 * frame);
}

INSTANTIATE_TEST_SUITE_P(Formats, Mp3WriterReaders,
                         ::testing::Values(Format{"Mono32k", false, 32000, 48},
                                           Format{"Stereo32k", true, 32000, 96},
                                           Format{"Mono22k", false, 22050, 32},
                                           Format{"Stereo22k", true, 22050, 64}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(Mp3WriterTest, NoAudioChunksGivesOnlyTheEncodersLastFramesAndSucceeds) {
    HandBuilt s;
    s.videoSizes = {10, 10};
    pvtest::WriteFileBytes(Src(), BuildIntermediate(s));
    ASSERT_TRUE(Convert(false, 32000, 48));
    const std::string f = pvtest::ReadFileBytes(Out());
    EXPECT_EQ(f.size() % 216, 0u); // whole frames, if any
}

TEST_F(Mp3WriterTest, StopsAtAProgressStepKeepingWhatWasWritten) {
    HandBuilt s;
    s.videoSizes = {10};
    s.audioSizes.assign(40, 32000); // 1.28 MB of PCM: a step every 100000 bytes
    pvtest::WriteFileBytes(Src(), BuildIntermediate(s));

    int pumps = 0;
    std::vector<double> progress;
    ASSERT_TRUE(Convert(false, 32000, 48, [&] {
        ++pumps;
        progress.push_back(RemuxProgress);
        return false;
    }));
    // Steps come when more than 100000 bytes were read since the last, at chunk ends: 10 here.
    EXPECT_GE(pumps, 9);
    EXPECT_LE(pumps, 12);
    EXPECT_LT(progress.front(), 0.15);
    EXPECT_GT(progress.back(), 0.8);
    const std::size_t fullSize = pvtest::ReadFileBytes(Out()).size();

    pumps = 0;
    EXPECT_FALSE(Convert(false, 32000, 48, [&] { return ++pumps == 3; }));
    EXPECT_EQ(pumps, 3);
    const std::size_t partSize = pvtest::ReadFileBytes(Out()).size();
    EXPECT_GT(partSize, 0u); // bytes already handed to the buffered file reach the output
    EXPECT_LT(partSize, fullSize / 2);
}

TEST_F(Mp3WriterTest, FailsOnMissingChunksExtendedFilesMissingSourceOrUncreatableOutput) {
    HandBuilt s;
    s.videoSizes = {10};
    s.audioSizes.assign(5, 5000);
    s.extraAudioEntries = 2;
    pvtest::WriteFileBytes(Src(), BuildIntermediate(s));
    EXPECT_FALSE(Convert(false, 32000, 48));

    s.extraAudioEntries = 0;
    s.avix = true;
    pvtest::WriteFileBytes(Src(), BuildIntermediate(s));
    EXPECT_FALSE(Convert(false, 32000, 48));

    CMp3Writer absent(dir.file("absent.avi"), Out());
    EXPECT_FALSE(absent.Convert(false, 32000, 48, {}));
    CMp3Writer noOutput(Src(), dir.file("missing/out.mp3"));
    EXPECT_FALSE(noOutput.Convert(false, 32000, 48, {}));
}

TEST_F(Mp3WriterTest, ShortWriteFailsTheConversion) {
    HandBuilt s;
    s.videoSizes = {10};
    s.audioSizes.assign(20, 32000);
    pvtest::WriteFileBytes(Src(), BuildIntermediate(s));
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{20000, 20000};
        setrlimit(RLIMIT_FSIZE, &r);
        _exit(Convert(false, 32000, 48) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

} // namespace
