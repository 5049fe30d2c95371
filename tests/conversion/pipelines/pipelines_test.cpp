// One conversion part at a time on generated clips and real samples, with a fake window: the
// frame-rate rule and the sound offset, screen sizes and picture fitting, the status texts,
// Cancel during the render and during the post-processing, a missing encoder and a missing MP3
// module. Every output is read back by independent readers.

#include "clip_maker.h"
#include "conversion/pipelines/convert_part.h"
#include "conversion/pipelines/part_steps.h"
#include "conversion/planner/main_state.h"
#include "conversion/planner/plan.h"
#include "conversion/planner/source_probe.h"
#include "conversion/planner/temp_avi.h"
#include "conversion/run/conversion_run.h"
#include "fake_run_host.h"
#include "media/avi_writer.h"
#include "media/mp3_enc.h"
#include "media/mp3_writer.h"
#include "output_checks.h"
#include "platform/encoders/video_compressor.h"
#include "platform/probe/media_detector.h"
#include "platform/registry/registry_store.h"
#include "platform/user_texts/tell_user.h"
#include "settings/store/settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pvtest;

namespace {

class PipelinesTest : public ::testing::Test {
protected:
    PipelinesTest() {
        ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
        fs::create_directory(dir.path() / "app");
        fs::create_symlink(BinDir() / "lame_enc.so", dir.path() / "app" / "lame_enc.so");
        AppDir = (dir.path() / "app").string() + "/";
        ScreenSize = 0;
        MaxFileSize = 250;
        Codec = 0;
        VideoBitRate = 400;
        ReduceFramesThreshold = 18;
        Stereo = false;
        Quality = 1;
        DeriveAudioFormat();
        state.TempAviFileName = dir.file("zelk4444.avi");
        host.onProcessEvents = [this] {
            if (state.ConversionState == 1) {
                renderShares.push_back(state.RenderShare);
            }
            if (onEvents) {
                onEvents(state);
            }
        };
    }
    ~PipelinesTest() override { ::unsetenv("XDG_CONFIG_HOME"); }

    void Open(const std::string& source) {
        const FrameSize frame = OutputFrameSizeOf(ScreenSize);
        state.OutputWidth = frame.Width;
        state.OutputHeight = frame.Height;
        state.SourceFileName = source;
        state.SelectionStart = state.SelectionEnd = 0;
        ProbeSource(state, *CreateMediaDetector(), source);
        // As the run does before its first part.
        CompleteSelectionForRun(state);
        state.ConversionState = 0;
        state.CurrentPart = 1;
        // The cases here reuse their output names: as when the user agreed to replace them.
        state.OutputMayBeReplaced = true;
        host.statusTexts.clear();
    }
    void Video(const std::string& output) {
        ConvertVideoPart(state, host, state.SourceFileName, output);
    }
    void Audio(const std::string& output) {
        ConvertAudioPart(state, host, state.SourceFileName, output);
    }
    void ExpectNoIntermediate() {
        EXPECT_FALSE(fs::exists(state.TempAviFileName));
        EXPECT_FALSE(fs::exists(SoundSpoolFileName(state.TempAviFileName)));
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            EXPECT_NE(entry.path().extension(), ".part") << "unfinished output left behind";
        }
        EXPECT_EQ(state.RenderSeeking, nullptr);
        EXPECT_FALSE(host.timer);
    }

    TempDir dir;
    MainState state;
    FakeRunHost host;
    std::function<void(MainState&)> onEvents; // runs whenever the part pumps events
    std::vector<double> renderShares;
};

// The sound stays with the picture unless the settings ask for it later (for a player that shows
// halved pictures late); a rate that is not halved never delays it.
TEST_F(PipelinesTest, FrameRateAboveTheThresholdIsHalvedWithTheSoundWhereTheSettingsPutIt) {
    struct Case {
        double fps;
        std::int32_t delayMs;
        double outputFps;
        double silence;
    } cases[] = {{25, 0, 12.5, 0}, {25, 300, 12.5, 0.3}, {15, 300, 15, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps, " + std::to_string(c.delayMs) + " ms");
        SoundDelayAtHalfRate = c.delayMs;
        const std::string source = dir.file("src" + std::to_string(int(c.fps)) + ".avi");
        if (!fs::exists(source)) {
            ASSERT_TRUE(MakeClip(source, {.seconds = 2, .fps = c.fps}));
        }
        Open(source);
        const std::string out = dir.file("out" + std::to_string(int(c.fps)) + "-" +
                                         std::to_string(c.delayMs) + ".avi");
        Video(out);
        EXPECT_EQ(state.ConversionState, 3);
        EXPECT_EQ(host.statusTexts, (std::vector<std::string>{"Processing...", "Complete"}));
        ExpectNoIntermediate();
        const auto streams = ProbeStreams(out);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[0].codecName, "mpeg4");
        EXPECT_EQ(streams[0].codecTag, "XVID");
        EXPECT_EQ(streams[0].width, 208);
        EXPECT_EQ(streams[0].height, 176);
        EXPECT_NEAR(streams[0].frameRate, c.outputFps, 0.01);
        EXPECT_EQ(streams[1].codecName, "mp3");
        EXPECT_EQ(streams[1].channels, 1);
        EXPECT_EQ(streams[1].sampleRate, 32000);
        EXPECT_NEAR(LeadingSilence(out), c.silence, 0.1);
        ExpectReadableByEveryone(out);
        ExpectPlaysWhenStreamed(out);
    }
    SoundDelayAtHalfRate = 0;
    // The sound is coded during the render: the remux after it only copies.
    EXPECT_EQ(renderShares.front(), RenderShareWithSoundCoded);
}

// The sound is coded to MP3 while the render runs, so the writer after it only copies it and the
// render takes nearly all of the progress bar; the file is the one the same writer makes when it
// codes the intermediate's sound itself, for a phone video and for a sound-only MP3 file. When
// the spool cannot be made, the writer codes the sound and the render keeps its designed share.
TEST_F(PipelinesTest, TheSoundIsCodedDuringTheRenderToTheBytesTheWriterWouldWrite) {
    const std::string source = dir.file("spooled.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 4}));
    struct SpoolCase {
        bool video;
        bool stereo;
        bool spoolBlocked; // a folder stands where the spool file would go
        double renderShare;
    };
    for (const SpoolCase& c :
         {SpoolCase{true, false, false, RenderShareWithSoundCoded},
          SpoolCase{true, true, false, RenderShareWithSoundCoded},
          SpoolCase{false, false, false, RenderShareWithSoundCoded},
          SpoolCase{false, true, false, RenderShareWithSoundCoded},
          SpoolCase{true, false, true, 0.9}, SpoolCase{false, false, true, 0.25}}) {
        SCOPED_TRACE(std::string(c.video ? "video" : "sound only") +
                     (c.stereo ? " stereo" : " mono") + (c.spoolBlocked ? " blocked" : ""));
        Stereo = c.stereo;
        DeriveAudioFormat();
        Open(source);
        const std::string spool = SoundSpoolFileName(state.TempAviFileName);
        if (c.spoolBlocked) {
            ASSERT_TRUE(fs::create_directory(spool));
        }
        const std::string rendered = dir.file("rendered.avi");
        bool writerSeen = false;
        std::uintmax_t spooledBytes = 0;
        onEvents = [&](MainState& s) {
            if (s.ConversionState == 2 && !writerSeen) {
                // The writer has begun: the render is complete and its sound already coded.
                writerSeen = true;
                std::error_code missing;
                spooledBytes = fs::is_regular_file(spool) ? fs::file_size(spool, missing) : 0;
                fs::copy_file(s.TempAviFileName, rendered, fs::copy_options::overwrite_existing);
            }
        };
        renderShares.clear();
        const std::string out = dir.file(c.video ? "spooled-out.avi" : "spooled-out.mp3");
        c.video ? Video(out) : Audio(out);
        onEvents = {};
        ASSERT_EQ(state.ConversionState, 3);
        ASSERT_TRUE(writerSeen);
        ASSERT_FALSE(renderShares.empty());
        EXPECT_EQ(renderShares.front(), c.renderShare);
        if (c.spoolBlocked) {
            EXPECT_TRUE(fs::is_directory(spool)) << "not ours to remove";
            fs::remove(spool);
        } else {
            EXPECT_GT(spooledBytes, 0u);
        }
        ExpectNoIntermediate();

        const AudioLayout layout = AudioLayoutOf(state.SourceChannels);
        const std::string coded = dir.file(c.video ? "coded.avi" : "coded.mp3");
        ASSERT_TRUE(LoadMp3Encoder(AppDir));
        if (c.video) {
            CAviWriter writer(rendered, coded);
            ASSERT_TRUE(writer.Remux(layout.StereoFlag, layout.SampleRate, layout.Mp3BitRate, {}));
        } else {
            CMp3Writer writer(rendered, coded);
            ASSERT_TRUE(
                writer.Convert(layout.StereoFlag, layout.SampleRate, layout.Mp3BitRate, {}));
        }
        UnloadMp3Encoder();
        EXPECT_TRUE(ReadFileBytes(out) == ReadFileBytes(coded));
        if (!c.spoolBlocked) { // its unblocked twin was read already
            ExpectReadableByEveryone(out);
            if (c.video) {
                ExpectPlaysWhenStreamed(out);
            }
        }
    }
}

TEST_F(PipelinesTest, EveryScreenSizeAndBothPictureFittings) {
    // A wide picture on a square screen: kept proportions leave black bars above and below.
    const std::string source = dir.file("wide.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 1, .width = 320, .height = 180}));
    const std::pair<int, int> sizes[] = {{208, 176}, {416, 352}, {320, 240}, {208, 208}};
    for (int screen = 0; screen < 4; ++screen) {
        for (bool keep : {true, false}) {
            if (!keep && screen != 3) {
                continue;
            }
            SCOPED_TRACE(std::to_string(screen) + (keep ? " keep" : " stretch"));
            ScreenSize = static_cast<std::uint8_t>(screen);
            host.keepAspect = keep;
            Open(source);
            const std::string out =
                dir.file("screen" + std::to_string(screen) + (keep ? "k" : "s") + ".avi");
            Video(out);
            ASSERT_EQ(state.ConversionState, 3);
            const auto streams = ProbeStreams(out);
            ASSERT_FALSE(streams.empty());
            EXPECT_EQ(streams[0].width, sizes[screen].first);
            EXPECT_EQ(streams[0].height, sizes[screen].second);
            if (screen == 3) {
                // Mean brightness of the top eight rows of the first picture.
                const CommandResult top = RunCommand(
                    "ffmpeg -nostdin -v error -i " + Quote(out) +
                    " -vf crop=iw:8:0:0,scale=1:1 -frames:v 1 -f rawvideo -pix_fmt gray -");
                ASSERT_EQ(top.output.size(), 1u);
                const int luma = static_cast<unsigned char>(top.output[0]);
                if (keep) {
                    EXPECT_LT(luma, 24) << "black bar expected";
                } else {
                    EXPECT_GT(luma, 40) << "picture expected";
                }
                ExpectReadableByEveryone(out);
            }
        }
    }
}

TEST_F(PipelinesTest, VideoWithoutSound) {
    const std::string source = dir.file("mute.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 1, .audio = false}));
    Open(source);
    EXPECT_EQ(state.SourceKind, 2);
    const std::string out = dir.file("mute-out.avi");
    Video(out);
    EXPECT_EQ(state.ConversionState, 3);
    ExpectNoIntermediate();
    const auto streams = ProbeStreams(out);
    ASSERT_GE(streams.size(), 1u);
    EXPECT_EQ(streams[0].codecType, "video");
    ExpectReadableByEveryone(out);
}

TEST_F(PipelinesTest, MatroskaStreamsOfDifferentLengthsAreNoDamage) {
    // Matroska states no length per stream: a stream that ends before the file does is over,
    // not cut short. Its sound is silent (or its picture held) for the rest.
    const struct {
        const char* name;
        double pictureSeconds, soundSeconds;
    } cases[] = {{"short-sound.mkv", 6, 2}, {"short-picture.mkv", 2, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = dir.file(c.name);
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=160x120:rate=15:duration=" +
                           std::to_string(c.pictureSeconds) +
                           " -f lavfi -i sine=frequency=440:sample_rate=32000:duration=" +
                           std::to_string(c.soundSeconds) + " -c:v mpeg4 -c:a flac " +
                           Quote(source)));
        Open(source);
        const std::string out = dir.file(std::string(c.name) + ".avi");
        Video(out);
        EXPECT_EQ(state.ConversionState, 3);
        EXPECT_EQ(host.statusTexts.back(), "Complete");
        const auto streams = ProbeStreams(out);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_NEAR(ProbeDuration(out), 6 - 0.1, 0.25) << "the longer stream's end";
        ExpectReadableByEveryone(out);
    }
}

TEST_F(PipelinesTest, TheEncoderKeepsThePartsRateWhenAnotherConverterRewritesTheProfile) {
    // Another converter of the same user writes its own rate into the shared profile after this
    // part has written its own and before its render starts: here, as the encoder is bound.
    VideoBitRate = 100;
    const auto otherConverterWrites2000 = [] {
        std::unique_ptr<registry::RegistryKey> key;
        registry::RegistryStore::CurrentUser().OpenKey("\\Software\\GNU\\XviD",
                                                       registry::Access::FullAccess, true, key);
        key->WriteDWord("bitrate", 2000);
        return CreateCompressor(CLSID_XvidEncoder);
    };
    ScopedCompressorList list({{"XviD MPEG-4 Codec", CLSID_XvidEncoder, otherConverterWrites2000}});
    const std::string source = dir.file("busy.avi");
    ASSERT_TRUE(MakeClip(source, kNoisyClip));
    Open(source);
    const std::string out = dir.file("busy-out.avi");
    Video(out);
    ASSERT_EQ(state.ConversionState, 3);
    EXPECT_LT(VideoKbitPerSecond(out), 200) << "100 kbit/s asked for, 2000 in the profile";
}

TEST_F(PipelinesTest, AProfileThatCannotBeWrittenIsReportedAndTheHostDecides) {
    // The store's folder cannot exist: it would lie below a plain file.
    WriteFileBytes(dir.file("plain"), "x");
    ::setenv("XDG_CONFIG_HOME", dir.file("plain").c_str(), 1);
    std::vector<std::string> boxes;
    SetErrorBoxHandler([&](const std::string& text) { boxes.push_back(text); });
    VideoBitRate = 100; // the built-in profile's rate would be 700
    const std::string source = dir.file("clip.avi");
    ASSERT_TRUE(MakeClip(source, kNoisyClip));
    const struct {
        const char* host;
        bool goOn;
        std::uint8_t outcome;
        const char* status;
    } cases[] = {{"the window", true, 3, "Complete"}, {"the command line", false, 4, "Error"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        boxes.clear();
        host.continueWithoutProfile = c.goOn;
        Open(source);
        const std::string out = dir.file(std::string(c.host) + ".avi");
        Video(out);
        EXPECT_EQ(boxes,
                  std::vector<std::string>{"Can't set video codec properties (no permissions?)"});
        EXPECT_EQ(state.ConversionState, c.outcome);
        EXPECT_EQ(host.statusTexts.back(), c.status);
        ExpectNoIntermediate();
        EXPECT_EQ(fs::exists(out), c.goOn);
        if (c.goOn) {
            EXPECT_LT(VideoKbitPerSecond(out), 200) << "the part's rate, not the built-in one";
        }
    }
    SetErrorBoxHandler({});
}

TEST_F(PipelinesTest, SoundToMp3FromSoundOnlyAndFromAVideo) {
    // A mono 8-bit sound file: mono MP3 whatever Stereo says.
    Stereo = true;
    Quality = 1;
    DeriveAudioFormat();
    const std::string wav = dir.file("mono.wav");
    ASSERT_TRUE(MakeClip(wav, {.seconds = 3,
                               .video = false,
                               .channels = 1,
                               .sampleRate = 11025,
                               .extension = "wav",
                               .audioCodec = "pcm_u8"}));
    Open(wav);
    EXPECT_EQ(state.SourceKind, 1);
    const std::string mono = dir.file("mono.mp3");
    Audio(mono);
    EXPECT_EQ(state.ConversionState, 3);
    ExpectNoIntermediate();
    auto streams = ProbeStreams(mono);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].codecName, "mp3");
    EXPECT_EQ(streams[0].channels, 1);
    EXPECT_EQ(streams[0].sampleRate, 32000);
    EXPECT_EQ(streams[0].bitRate, 48000);
    EXPECT_NEAR(ProbeDuration(mono), 3 - 0.1, 0.15) << "from 0.1 s to the end of the clip";
    ExpectReadableByEveryone(mono);
    EXPECT_EQ(renderShares.front(), RenderShareWithSoundCoded);

    // The stereo sound of a video.
    renderShares.clear();
    const std::string source = dir.file("stereo.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 2}));
    Open(source);
    const std::string stereo = dir.file("stereo.mp3");
    Audio(stereo);
    EXPECT_EQ(state.ConversionState, 3);
    streams = ProbeStreams(stereo);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].channels, 2);
    EXPECT_EQ(streams[0].bitRate, 96000);
    ExpectReadableByEveryone(stereo);
    EXPECT_EQ(renderShares.front(), RenderShareWithSoundCoded);
}

TEST_F(PipelinesTest, CancelDuringRenderOrPostProcessingLeavesNoFiles) {
    const std::string source = dir.file("cancel.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 4}));
    for (std::uint8_t phase : {1, 2}) {
        for (bool video : {true, false}) {
            SCOPED_TRACE(std::to_string(phase) + (video ? " video" : " audio"));
            Open(source);
            int seen = 0;
            onEvents = [&](MainState& s) {
                if (s.ConversionState == phase) {
                    ++seen;
                    s.ConversionState = 5; // what Cancel does
                }
            };
            const std::string out = dir.file(video ? "c.avi" : "c.mp3");
            video ? Video(out) : Audio(out);
            onEvents = {};
            EXPECT_EQ(seen, 1);
            EXPECT_EQ(state.ConversionState, 5);
            EXPECT_EQ(host.statusTexts.back(), "Aborted by user");
            EXPECT_FALSE(fs::exists(out));
            ExpectNoIntermediate();
        }
    }
}

TEST_F(PipelinesTest, WindowClosingKeepsTheStatusText) {
    const std::string source = dir.file("close.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 1}));
    Open(source);
    onEvents = [](MainState& s) { s.ConversionState = 6; };
    const std::string out = dir.file("close-out.avi");
    Video(out);
    EXPECT_EQ(state.ConversionState, 6);
    EXPECT_EQ(host.statusTexts, std::vector<std::string>{"Processing..."});
    EXPECT_FALSE(fs::exists(out));
    ExpectNoIntermediate();
}

TEST_F(PipelinesTest, MissingEncoderFailsEveryPartOfASplitWithTheDialog) {
    const std::string source = dir.file("split.avi");
    // Long enough that each of the three parts has some of the clip (parts over a second).
    ASSERT_TRUE(MakeClip(source, {.seconds = 4}));
    Open(source);
    state.PartCount = 3;
    state.SelectionEnd = state.ClipDuration / 3;
    ScopedCompressorList noEncoders({});
    host.outputName = dir.file("x.avi");
    ConversionRun run(
        state, host,
        [&](const std::string& s, const std::string& o) { ConvertVideoPart(state, host, s, o); },
        {});
    run.MenuConvertClick();
    EXPECT_EQ(host.codecNotFound, 3);
    EXPECT_EQ(host.statusTexts, std::vector<std::string>(3, "Can't found xvid codec"));
    EXPECT_EQ(state.ConversionState, 4);
    EXPECT_EQ(state.CurrentPart, 4);
    for (const char* name : {"x.avi", "x_2.avi", "x_3.avi"}) {
        EXPECT_FALSE(fs::exists(dir.file(name))) << name;
    }
    ExpectNoIntermediate();
}

// A part writes its output under a temporary name and renames it when complete, so a failure
// removes only what the part created; and every failure says why, naming the file.
TEST_F(PipelinesTest, AFailedPartRemovesOnlyWhatItCreatedAndSaysWhy) {
    const std::string source = dir.file("keep.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 2}));
    fs::create_directory(dir.path() / "folder.out");
    ASSERT_EQ(::mkfifo(dir.file("pipe.out").c_str(), 0600), 0);
    fs::create_directory(dir.path() / "locked");
    fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string previous = "an earlier, good output";
    WriteFileBytes(dir.file("previous.out"), previous);
    struct Case {
        const char* name;
        std::string output;
        std::uint8_t cancelIn;        // ConversionState in which Cancel is pressed; 0 never
        std::string reason;           // part of the reason told, empty for none
        bool cutIntermediate = false; // cut the intermediate short once the writer runs
    } cases[] = {
        {"a folder", dir.file("folder.out"), 0, dir.file("folder.out") + " is a folder"},
        {"a pipe", dir.file("pipe.out"), 0, dir.file("pipe.out") + " is not a regular file"},
        {"a folder without write permission", dir.file("locked/x.out"), 0,
         dir.file("locked") + ": Permission denied"},
        {"a folder that takes no files", "/proc/x.out", 0, "Cannot create a file in /proc"},
        {"an older output, cancelled in the writer", dir.file("previous.out"), 2, ""},
        {"a damaged source", dir.file("new.out"), 0, source},
        {"an intermediate cut short", dir.file("new.out"), 0,
         "Cannot read the intermediate file " + state.TempAviFileName, true},
    };
    for (const Case& c : cases) {
        if (c.cancelIn == 0 && c.reason.find("Permission") != std::string::npos &&
            ::geteuid() == 0) {
            continue; // permissions do not bind root
        }
        for (bool video : {true, false}) {
            if (c.cutIntermediate && !video) {
                continue; // two seconds of sound are read before the MP3 writer first yields
            }
            SCOPED_TRACE(std::string(c.name) + (video ? " video" : " audio"));
            Open(source);
            host.failureReasons.clear();
            onEvents = [&](MainState& s) {
                if (c.cancelIn != 0 && s.ConversionState == c.cancelIn) {
                    s.ConversionState = 5;
                }
                if (c.cutIntermediate && s.ConversionState == 2) {
                    fs::resize_file(s.TempAviFileName, 2000);
                }
            };
            if (c.reason == source) {
                // Only the start of the file is left: the render fails on it.
                WriteFileBytes(dir.file("cut.avi"), ReadFileBytes(source).substr(0, 3000));
                state.SourceFileName = dir.file("cut.avi");
            }
            video ? Video(c.output) : Audio(c.output);
            onEvents = {};
            if (c.cancelIn != 0) {
                EXPECT_EQ(state.ConversionState, 5);
                EXPECT_TRUE(host.failureReasons.empty());
            } else {
                EXPECT_EQ(state.ConversionState, 4);
                EXPECT_EQ(host.statusTexts.back(), "Error");
                ASSERT_EQ(host.failureReasons.size(), 1u);
                const std::string expected = c.reason == source ? state.SourceFileName : c.reason;
                EXPECT_NE(host.failureReasons[0].find(expected), std::string::npos)
                    << host.failureReasons[0];
            }
            if (c.reason != source && c.cancelIn == 0 && !c.cutIntermediate) {
                EXPECT_EQ(host.statusTexts, std::vector<std::string>{"Error"})
                    << "refused before rendering";
            }
            ExpectNoIntermediate();
        }
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder.out"));
    EXPECT_TRUE(fs::is_fifo(dir.file("pipe.out")));
    EXPECT_EQ(ReadFileBytes(dir.file("previous.out")), previous);
    EXPECT_FALSE(fs::exists(dir.file("new.out")));
    fs::permissions(dir.path() / "locked", fs::perms::owner_all);
}

TEST_F(PipelinesTest, MissingMp3ModuleFailsBeforeRendering) {
    const std::string source = dir.file("lame.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 1}));
    fs::remove(dir.path() / "app" / "lame_enc.so");
    UnloadMp3Encoder();
    for (bool video : {true, false}) {
        Open(source);
        const std::string out = dir.file(video ? "l.avi" : "l.mp3");
        video ? Video(out) : Audio(out);
        EXPECT_EQ(state.ConversionState, 4);
        EXPECT_EQ(host.statusTexts, std::vector<std::string>{"Missing or wrong LAME_ENC.DLL"});
        EXPECT_FALSE(fs::exists(out));
        ExpectNoIntermediate();
    }
}

TEST_F(PipelinesTest, UnreadableSourceLeavesNothingBehind) {
    const std::string source = dir.file("garbage.avi");
    WriteFileBytes(source, std::string(5000, 'x'));
    state.SourceFileName = source;
    state.SelectionEnd = 3;
    state.SourceChannels = 2;
    state.OutputWidth = 208;
    state.OutputHeight = 176;
    const std::string out = dir.file("g.avi");
    try {
        Video(out);
        EXPECT_EQ(state.ConversionState, 4);
    } catch (const std::exception& e) {
        EXPECT_EQ(state.ConversionState, 0) << e.what();
    }
    EXPECT_FALSE(fs::exists(out));
    ExpectNoIntermediate();
}

} // namespace
