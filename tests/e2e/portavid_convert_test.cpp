// portavid-convert end to end, as a user runs it: real and generated sources, splits, refusals,
// exit codes and the stop signals. Every output is read back by independent readers.

#include "output_checks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace pvtest;

namespace {

class PortavidConvertTest : public ::testing::Test {
protected:
    PortavidConvertTest() { fs::create_directory(tmp()); }

    // A private registry store and temporary folder for the converter.
    std::string Environment() const {
        return "env XDG_CONFIG_HOME=" + Quote(dir.path().string()) + " TMPDIR=" + Quote(tmp()) +
               " ";
    }
    std::string Program() const { return Quote((BinDir() / "portavid-convert").string()); }
    CommandResult Convert(const std::string& arguments) const {
        return RunCommand(Environment() + Program() + " " + arguments + " </dev/null");
    }
    std::string tmp() const { return dir.file("tmp"); }
    // Files left in the converter's temporary folders (the intermediate AVI).
    std::vector<std::string> LeftInTemp() const {
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(tmp())) {
            if (entry.is_regular_file()) {
                left.push_back(entry.path().string());
            }
        }
        return left;
    }

    TempDir dir;
};

TEST_F(PortavidConvertTest, HelpAndBadUsage) {
    const CommandResult help = Convert("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--max-size MB"), std::string::npos);
    for (const char* args : {"", "--screen 9 a b", "--split 2 --end 3 a b", "a"}) {
        const CommandResult r = Convert(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_NE(r.output.find("--help"), std::string::npos) << r.output;
    }
}

TEST_F(PortavidConvertTest, UnusableSourcesGetTheWindowsMessages) {
    WriteFileBytes(dir.file("garbage.avi"), std::string(4000, 'g'));
    ASSERT_TRUE(MakeClip(dir.file("mute.avi"), {.seconds = 1, .audio = false}));
    ASSERT_TRUE(MakeClip(dir.file("tone.mp3"), {.seconds = 1, .video = false, .extension = "mp3"}));
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {Quote(dir.file("garbage.avi")) + " o.avi", "You have to open video or audio file first"},
        {Quote(dir.file("missing.avi")) + " o.avi", "You have to open video or audio file first"},
        {Quote(dir.file("tone.mp3")) + " o.avi", "You have to open video file first"},
        {"--audio " + Quote(dir.file("mute.avi")) + " o.mp3", "You have to open audio file first"},
    };
    for (const auto& c : cases) {
        const CommandResult r = Convert(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    EXPECT_FALSE(fs::exists("o.avi"));
    EXPECT_TRUE(LeftInTemp().empty());
}

TEST_F(PortavidConvertTest, SplitIntoThreeWritesThreeNamedPartsAndRefusesToOverwrite) {
    const std::string source = dir.file("six.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 6}));
    const std::string x = dir.file("x.avi");
    const CommandResult r = Convert("--split 3 --screen 2 " + Quote(source) + " " + Quote(x));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("part 3 of 3: Complete"), std::string::npos) << r.output;
    // Selections [0, 2], [3, 4], [5, 6]; each renders from 0.1 s or its start to one second
    // past its end (the last one to the end of the clip); at the halved frame rate the sound
    // starts 0.3 s after the picture and so ends 0.3 s later.
    const double lengths[] = {2.9 + 0.3, 2.0 + 0.3, 1.0 + 0.3};
    int k = 0;
    for (const char* name : {"x.avi", "x_2.avi", "x_3.avi"}) {
        SCOPED_TRACE(name);
        const std::string out = dir.file(name);
        ASSERT_TRUE(fs::exists(out));
        const auto streams = ProbeStreams(out);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[0].width, 320);
        EXPECT_EQ(streams[0].height, 240);
        EXPECT_NEAR(streams[0].frameRate, 12.5, 0.01);
        EXPECT_NEAR(ProbeDuration(out), lengths[k++], 0.15);
        ExpectReadableByEveryone(out);
    }
    EXPECT_TRUE(LeftInTemp().empty());

    // Any existing part name stops the run before it starts.
    fs::remove(x);
    const auto before = fs::last_write_time(dir.file("x_2.avi"));
    const CommandResult again = Convert("--split 3 " + Quote(source) + " " + Quote(x));
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.output.find("x_2.avi"), std::string::npos) << again.output;
    EXPECT_FALSE(fs::exists(x));
    EXPECT_EQ(fs::last_write_time(dir.file("x_2.avi")), before);

    const CommandResult overwrite =
        Convert("--overwrite --split 2 " + Quote(source) + " " + Quote(x));
    EXPECT_EQ(overwrite.exitCode, 0) << overwrite.output;
    EXPECT_NEAR(ProbeDuration(dir.file("x_2.avi")), 2.0 + 0.3, 0.15) << "[4, 6] now";
}

TEST_F(PortavidConvertTest, RealSamples) {
    const struct {
        const char* name;
        std::string options;
        bool audio;
        double fps;
    } cases[] = {
        {"movie-hello.avi", "--screen 2 --stereo", false, 12.5},  // H.264 25 fps, AAC stereo
        {"movie-hello.mpeg", "--end 3", false, 14.985},           // MPEG-2 29.97 fps
        {"base_pal.mpg", "", false, 12.5},                        // DVD program stream
        {"mjpeg-pcm8.avi", "--screen 3 --codec divx", false, 15}, // 15 fps: kept
        {"movie-hello.avi", "--audio --start 2 --end 4 --stereo", true, 0},
        {"debian.mp3", "--audio --quality 0", true, 0},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PV_SKIP_WITHOUT_SHARED_MEDIA(c.name);
        const std::string out = dir.file("out" + std::to_string(i++) + (c.audio ? ".mp3" : ".avi"));
        const CommandResult r =
            Convert(c.options + " " + Quote(SharedMedia(c.name).string()) + " " + Quote(out));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto streams = ProbeStreams(out);
        ASSERT_FALSE(streams.empty());
        if (!c.audio) {
            EXPECT_EQ(streams[0].codecName, "mpeg4");
            EXPECT_NEAR(streams[0].frameRate, c.fps, 0.01);
            ASSERT_EQ(streams.size(), 2u);
            EXPECT_EQ(streams[1].codecName, "mp3");
        } else {
            EXPECT_EQ(streams[0].codecName, "mp3");
        }
        ExpectReadableByEveryone(out);
    }
    EXPECT_EQ(ProbeStreams(dir.file("out1.avi"))[1].channels, 1) << "mono by default";
    EXPECT_EQ(ProbeStreams(dir.file("out0.avi"))[1].channels, 2);
    EXPECT_NEAR(ProbeDuration(dir.file("out4.mp3")), 3.0, 0.2) << "[2, 4] plus one second";
    EXPECT_EQ(ProbeStreams(dir.file("out5.mp3"))[0].sampleRate, 22050);
    EXPECT_TRUE(LeftInTemp().empty());
}

TEST_F(PortavidConvertTest, LibavsOwnMessagesOnlyWithVerbose) {
    // An MP4 with every 97th byte of its media damaged: libav complains at length.
    const std::string good = dir.file("good.mp4");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25:duration=3 -f lavfi -i "
                       "sine=duration=3 -c:v libx264 -c:a aac -movflags +faststart " +
                       Quote(good)));
    std::string bytes = ReadFileBytes(good);
    for (std::size_t i = 3000; i < bytes.size(); i += 97) {
        bytes[i] = static_cast<char>(bytes[i] ^ 0x55);
    }
    const std::string damaged = dir.file("damaged.mp4");
    WriteFileBytes(damaged, bytes);
    // libav's lines name the part of libav that speaks: "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x...]".
    const auto libavLines = [](const std::string& output) {
        std::size_t count = 0;
        for (std::size_t at = output.find(" @ 0x"); at != std::string::npos;
             at = output.find(" @ 0x", at + 1)) {
            ++count;
        }
        return count;
    };
    const CommandResult quiet = Convert(Quote(damaged) + " " + Quote(dir.file("q.avi")));
    EXPECT_EQ(libavLines(quiet.output), 0u) << quiet.output;
    const CommandResult verbose =
        Convert("--verbose " + Quote(damaged) + " " + Quote(dir.file("v.avi")));
    EXPECT_GT(libavLines(verbose.output), 0u) << verbose.output;
    EXPECT_EQ(verbose.exitCode, quiet.exitCode) << "the same run, only more said";
}

TEST_F(PortavidConvertTest, TwoConvertersAtOnceKeepTheirOwnBitRates) {
    // Changing noise takes every bit it is allowed, so each output shows the rate it got.
    const std::string source = dir.file("noise.avi");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=208x176:rate=25:duration=4,noise=alls=60:allf=t+u "
                       "-f lavfi -i sine=duration=4 -c:v mpeg4 -q:v 2 -c:a pcm_s16le " +
                       Quote(source)));
    const std::string low = dir.file("low.avi");
    const std::string high = dir.file("high.avi");
    // Both share the user's encoder profile; started together, their profile writes and
    // render starts interleave.
    const CommandResult r =
        RunCommand("(" + Environment() + Program() + " --bitrate 100 " + Quote(source) + " " +
                   Quote(low) + " </dev/null & " + Environment() + Program() + " --bitrate 2000 " +
                   Quote(source) + " " + Quote(high) + " </dev/null & wait)");
    ASSERT_TRUE(fs::exists(low) && fs::exists(high)) << r.output;
    EXPECT_LT(VideoKbitPerSecond(low), 200);
    EXPECT_GT(VideoKbitPerSecond(high), 300);
}

TEST_F(PortavidConvertTest, AnEncoderProfileThatCannotBeWrittenFailsThePart) {
    const std::string source = dir.file("clip.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 2}));
    WriteFileBytes(dir.file("plain"), "x"); // the store's folder would lie below a plain file
    const std::string out = dir.file("out.avi");
    const CommandResult r =
        RunCommand("env XDG_CONFIG_HOME=" + Quote(dir.file("plain")) + " TMPDIR=" + Quote(tmp()) +
                   " " + Program() + " " + Quote(source) + " " + Quote(out) + " </dev/null");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("Can't set video codec properties (no permissions?)"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("part 1 of 1: Error"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(LeftInTemp().empty());
}

TEST_F(PortavidConvertTest, StopSignalsCancelTheRunningPart) {
    const std::string source = dir.file("long.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 60, .width = 640, .height = 480}));
    for (const char* signal : {"INT", "TERM"}) {
        SCOPED_TRACE(signal);
        const std::string out = dir.file(std::string("stopped-") + signal + ".avi");
        // The signal goes out as soon as the part says it is processing, so it reaches the
        // render however fast the machine is; the console's own lines are read back after.
        const std::string log = dir.file(std::string("stopped-") + signal + ".log");
        const CommandResult r = RunCommand(
            Environment() + Program() + " --screen 1 " + Quote(source) + " " + Quote(out) +
            " </dev/null >" + Quote(log) + " 2>&1 & pid=$!; for i in $(seq 1000); do grep -q " +
            "Processing " + Quote(log) + " && break; sleep 0.01; done; kill -" + signal +
            " $pid; wait $pid; echo exit=$?; cat " + Quote(log));
        EXPECT_NE(r.output.find("exit=130"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("Aborted by user"), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(out));
        EXPECT_TRUE(LeftInTemp().empty());
    }
}

TEST_F(PortavidConvertTest, OptionsAreNotSaved) {
    const fs::path ini = BinDir() / "PortavidConverter.ini";
    const std::string before = fs::exists(ini) ? ReadFileBytes(ini.string()) : "";
    ASSERT_TRUE(MakeClip(dir.file("s.avi"), {.seconds = 1}));
    const CommandResult r = Convert("--screen 1 --max-size 5 --quality 0 --stereo " +
                                    Quote(dir.file("s.avi")) + " " + Quote(dir.file("o.avi")));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(fs::exists(ini) ? ReadFileBytes(ini.string()) : "", before);
}

} // namespace
