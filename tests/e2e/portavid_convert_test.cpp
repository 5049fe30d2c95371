// portavid-convert end to end, as a user runs it: real and generated sources, splits, refusals,
// exit codes and the stop signals. Every output is read back by independent readers.

#include "clip_maker.h"
#include "output_checks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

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
    // Unfinished outputs (temporary names beside the final ones) left in the scratch folder.
    std::vector<std::string> UnfinishedOutputs() const {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (entry.path().extension() == ".part") {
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

// Several sources into one folder, each under its own name, with GNU-style options: a clock
// time, "=" values, a choice in capitals, the frame-rate limit, and no progress when quiet.
TEST_F(PortavidConvertTest, SeveralSourcesIntoAFolderQuietly) {
    const std::string a = dir.file("a.mkv");
    const std::string b = dir.file("b clip.mp4");
    ASSERT_TRUE(MakeClip(a, {.seconds = 3, .fps = 20}));
    ASSERT_TRUE(MakeClip(b, {.seconds = 3, .fps = 20}));
    const std::string folder = dir.file("out");
    fs::create_directory(folder);
    const CommandResult r = Convert("-q --start=0:01.5 --codec XviD -s320x240 --frame-rate-limit 25 " +
                                    Quote(a) + " " + Quote(b) + " -o " + Quote(folder));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "") << "quiet";
    for (const char* name : {"a.avi", "b clip.avi"}) {
        SCOPED_TRACE(name);
        const std::string out = folder + "/" + name;
        const auto streams = ProbeStreams(out);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[0].width, 320);
        // 20 frames per second is not above the limit of 25: not halved.
        EXPECT_NEAR(streams[0].frameRate, 20, 0.01);
        EXPECT_NEAR(ProbeDuration(out), 1.5, 0.3);
        ExpectReadableByEveryone(out);
    }

    // The sound of one source into the same folder; a source that cannot be read does not stop
    // the one after it, and the exit status says that one failed.
    WriteFileBytes(dir.file("bad.avi"), std::string(4000, 'g'));
    const CommandResult audio = Convert("--audio " + Quote(dir.file("bad.avi")) + " " + Quote(a) +
                                        " --output-folder=" + Quote(folder));
    EXPECT_EQ(audio.exitCode, 2) << audio.output;
    EXPECT_NE(audio.output.find("bad.avi"), std::string::npos) << audio.output;
    EXPECT_NEAR(ProbeDuration(folder + "/a.mp3"), 3, 0.3);

    // An output folder that is the source's own, with the source's extension, would replace the
    // source while it is read: refused even with --overwrite.
    const std::string avi = dir.file("same.avi");
    ASSERT_TRUE(MakeClip(avi, {.seconds = 1}));
    const auto size = fs::file_size(avi);
    const CommandResult same = Convert("--overwrite " + Quote(avi) + " -o " + Quote(dir.file("")));
    EXPECT_EQ(same.exitCode, 2) << same.output;
    EXPECT_NE(same.output.find("would replace the source file"), std::string::npos) << same.output;
    EXPECT_EQ(fs::file_size(avi), size);
}

TEST_F(PortavidConvertTest, VersionNamesTheProgramAndItsSettingsFile) {
    for (const char* option : {"--version", "-V"}) {
        const CommandResult r = Convert(option);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.output.rfind("portavid-convert (Portavid Converter) ", 0), 0u) << r.output;
        EXPECT_NE(r.output.find("Settings file: /"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("PortavidConverter.ini"), std::string::npos) << r.output;
    }
    const CommandResult typo = Convert("--overwirte a b");
    EXPECT_EQ(typo.exitCode, 2);
    EXPECT_NE(typo.output.find("did you mean --overwrite?"), std::string::npos) << typo.output;
}

// A file that cannot be a source is named with what is wrong with it; a source of the wrong
// kind for the mode gets the window's message.
TEST_F(PortavidConvertTest, UnusableSourcesSayWhatIsWrong) {
    WriteFileBytes(dir.file("garbage.avi"), std::string(4000, 'g'));
    WriteFileBytes(dir.file("empty.avi"), "");
    WriteFileBytes(dir.file("secret.avi"), std::string(4000, 's'));
    fs::permissions(dir.file("secret.avi"), fs::perms::none);
    ASSERT_TRUE(MakeClip(dir.file("mute.avi"), {.seconds = 1, .audio = false}));
    ASSERT_TRUE(MakeClip(dir.file("tone.mp3"), {.seconds = 1, .video = false, .extension = "mp3"}));
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {Quote(dir.file("garbage.avi")) + " o.avi", "garbage.avi: not a media file libav can read"},
        {Quote(dir.file("missing.avi")) + " o.avi", "missing.avi: No such file or directory"},
        {Quote(dir.file("empty.avi")) + " o.avi", "empty.avi: the file is empty"},
        {Quote(dir.file("secret.avi")) + " o.avi", "secret.avi: Permission denied"},
        {Quote(dir.path().string()) + " o.avi", "a folder, not a media file"},
        {Quote(dir.file("tone.mp3")) + " o.avi", "You have to open video file first"},
        {Quote(dir.file("tone.mp3")) + " o.avi",
         "You have to open video file first (the file has sound only: --audio converts its sound "
         "to MP3)"},
        {"--audio " + Quote(dir.file("mute.avi")) + " o.mp3", "You have to open audio file first"},
    };
    for (const auto& c : cases) {
        if (std::string(c.message).find("Permission") != std::string::npos && ::geteuid() == 0) {
            continue; // permissions do not bind root
        }
        const CommandResult r = Convert(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    EXPECT_FALSE(fs::exists("o.avi"));
    EXPECT_TRUE(LeftInTemp().empty());
}

// Names that cannot be used end before anything is rendered, with exit status 2 and the reason:
// never an uncaught error, never a file written or removed.
TEST_F(PortavidConvertTest, UnusableNamesAndSplitsAreRefusedWithAReason) {
    const std::string source = dir.file("four.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 4}));
    ASSERT_TRUE(MakeClip(dir.file("blink.avi"), {.seconds = 0.12}));
    fs::create_directory(dir.path() / "folder.avi");
    fs::create_directory(dir.path() / "closed");
    fs::permissions(dir.path() / "closed", fs::perms::owner_write);
    fs::create_symlink("loop.avi", dir.path() / "loop.avi");
    fs::create_symlink(source, dir.path() / "alias_2.avi");
    // An intermediate left by a killed run: a process id that has ended.
    const CommandResult ended = RunCommand("sh -c 'echo $$'");
    const fs::path privateTemp = fs::path(tmp()) / ("portavid-" + std::to_string(::geteuid()));
    fs::create_directories(privateTemp);
    fs::permissions(privateTemp, fs::perms::owner_all);
    const fs::path orphanFile =
        privateTemp / ("zelk4444-" + std::to_string(std::stoi(ended.output)) + ".avi");
    WriteFileBytes(orphanFile.string(), "left behind");
    const std::string src = Quote(source) + " ";
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"'' o.avi", "the SOURCE name is empty"},
        {src + "''", "the OUTPUT name is empty"},
        {src + Quote(dir.file(std::string(300, 'n') + ".avi")), "File name too long"},
        {src + Quote(dir.file("closed/o.avi")), "Permission denied"},
        {src + Quote(dir.file("loop.avi")), "Too many levels of symbolic links"},
        {src + Quote(dir.file("folder.avi")), "folder.avi is a folder"},
        {src + Quote(dir.file("folder.avi") + "/"), "OUTPUT names a folder"},
        {src + "/dev/null", "/dev/null is not a regular file"},
        {src + Quote(dir.file("nowhere/o.avi")), "the output folder does not exist"},
        {"--end 0 " + src + "o.avi", "--end must be more than 0"},
        {"--stereo --mono " + src + "o.avi", "--stereo and --mono exclude each other"},
        {"--overwrite " + src + src, "four.avi would replace the source file"},
        {"--overwrite --split 2 " + src + Quote(dir.file("alias.avi")),
         "alias_2.avi would replace the source file"},
        {"--split 4 " + src + "o.avi", "too short to be split into 4 parts"},
        {"--split 2 " + Quote(dir.file("blink.avi")) + " o.avi",
         "too short to be split into 2 parts"},
    };
    for (const auto& c : cases) {
        if (c.message == "Permission denied" && ::geteuid() == 0) {
            continue; // permissions do not bind root
        }
        const CommandResult r = Convert(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_EQ(r.output.find("Processing"), std::string::npos) << r.output;
    }
    fs::permissions(dir.path() / "closed", fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(dir.path() / "closed"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder.avi"));
    EXPECT_FALSE(fs::exists("o.avi"));
    EXPECT_EQ(ReadFileBytes(source).size(), fs::file_size(dir.file("alias_2.avi")));
    EXPECT_TRUE(UnfinishedOutputs().empty());
    EXPECT_TRUE(LeftInTemp().empty()) << "the killed run's intermediate is cleared away";
}

// A part that fails says why on the console, naming the file, besides its "Error".
TEST_F(PortavidConvertTest, AFailedPartSaysWhy) {
    const std::string source = dir.file("whole.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 6}));
    const std::string bytes = ReadFileBytes(source);
    const std::string cut = dir.file("cut.avi");
    WriteFileBytes(cut, bytes.substr(0, bytes.size() / 3));
    const struct {
        std::string args;
        std::string reason;
    } cases[] = {
        {"--end 5 " + Quote(cut) + " " + Quote(dir.file("o.avi")), cut},
        {Quote(source) + " /proc/o.avi", "Cannot create a file in /proc"},
    };
    for (const auto& c : cases) {
        const CommandResult r = Convert(c.args);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        const size_t error = r.output.find("part 1 of 1: Error");
        const size_t reason = r.output.find(c.reason);
        EXPECT_NE(error, std::string::npos) << r.output;
        EXPECT_LT(reason, error) << r.output;
    }
    EXPECT_FALSE(fs::exists(dir.file("o.avi")));
    EXPECT_TRUE(UnfinishedOutputs().empty());
    EXPECT_TRUE(LeftInTemp().empty());
}

// --mono overrides a remembered Stereo=1; the program is copied into a folder of its own so
// that its settings file there does not touch the build's.
TEST_F(PortavidConvertTest, MonoOverridesTheRememberedStereo) {
    const fs::path program = dir.path() / "program";
    fs::create_directory(program);
    fs::copy_file(BinDir() / "portavid-convert", program / "portavid-convert");
    fs::create_symlink(BinDir() / "lame_enc.so", program / "lame_enc.so");
    WriteFileBytes((program / "PortavidConverter.ini").string(), "[Audio]\nStereo=1\n");
    const std::string source = dir.file("stereo.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 1}));
    for (const auto& [option, channels] : {std::pair{"", 2}, std::pair{"--mono ", 1}}) {
        SCOPED_TRACE(option);
        const std::string out = dir.file(std::string("o") + std::to_string(channels) + ".avi");
        const CommandResult r =
            RunCommand(Environment() + Quote((program / "portavid-convert").string()) + " " +
                       option + Quote(source) + " " + Quote(out) + " </dev/null");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto streams = ProbeStreams(out);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[1].channels, channels);
    }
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
    // stays with the picture.
    const double lengths[] = {2.9, 2.0, 1.0};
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
    EXPECT_NEAR(ProbeDuration(dir.file("x_2.avi")), 2.0, 0.15) << "[4, 6] now";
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
            ExpectPlaysWhenStreamed(out);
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
    ASSERT_TRUE(MakeClip(good, {.seconds = 3,
                                .width = 160,
                                .height = 120,
                                .channels = 1,
                                .audioCodec = "aac",
                                .videoCodec = "libx264",
                                .videoOptions = "",
                                .extra = "-movflags +faststart"}));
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
    ASSERT_TRUE(MakeClip(source, kNoisyClip));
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
    // The file that could not be written is named, after the message.
    EXPECT_NE(r.output.find("Cannot write the encoder's settings to " + dir.file("plain") +
                            "/PortavidConverter/registry.reg"),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(LeftInTemp().empty());
}

TEST_F(PortavidConvertTest, StopSignalsCancelTheRunningPart) {
    const std::string source = dir.file("long.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 60, .width = 640, .height = 480}));
    for (const char* signal : {"INT", "TERM", "HUP"}) {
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
        EXPECT_TRUE(UnfinishedOutputs().empty());
    }
}

// A reader of the messages that has gone away (stderr piped into a command that ended) does not
// end the run: it completes and says so in its exit status.
TEST_F(PortavidConvertTest, AClosedMessagePipeDoesNotEndTheRun) {
    const std::string source = dir.file("short.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 2}));
    const std::string out = dir.file("piped.avi");
    const std::string status = dir.file("status");
    // The converter starts only after the reading end of its pipe is closed.
    RunCommand("(sleep 1; " + Environment() + Program() + " " + Quote(source) + " " + Quote(out) +
               " </dev/null; echo exit=$? >" + Quote(status) + ") 2>&1 | true");
    EXPECT_EQ(ReadFileBytes(status), "exit=0\n");
    ExpectReadableByEveryone(out);
    EXPECT_TRUE(LeftInTemp().empty());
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
