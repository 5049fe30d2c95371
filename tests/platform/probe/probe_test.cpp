#include "platform/probe/media_detector.h"
#include "settings/store/settings.h"
#include "conversion/planner/source_probe.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

using pvtest::Quote;

struct Expected {
    std::uint8_t kind;
    double duration;
    std::int32_t channels;
    double frameRate;
};

MainState ProbeWithLibav(const std::string& path) {
    auto detector = CreateMediaDetector();
    MainState state;
    ProbeSource(state, *detector, path);
    return state;
}

void ExpectProbe(const std::string& path, const Expected& e) {
    MovieFrameRate = -1;
    const auto state = ProbeWithLibav(path);
    SCOPED_TRACE(path);
    EXPECT_EQ(state.SourceKind, e.kind);
    EXPECT_NEAR(state.ClipDuration, e.duration, 0.05);
    EXPECT_EQ(state.SourceChannels, e.channels);
    EXPECT_NEAR(MovieFrameRate, e.frameRate, 0.01);
}

TEST(ProbeRealFiles, ReadsEverySampleMadeByOtherPrograms) {
    const std::pair<const char*, Expected> cases[] = {
        {"movie-hello.avi", {3, 8.36, 2, 25.0}},   // H.264 + AAC
        {"movie-hello.mpeg", {3, 8.31, 2, 29.97}}, // MPEG-2 program stream
        {"base_pal.mpg", {3, 0.8, 2, 25.0}},       // DVD layout: a navigation stream besides
        {"mjpeg-pcm8.avi", {3, 4.53, 1, 15.0}},    // sound without a length of its own
        {"house_lo.wav", {1, 7.10, 1, 0.0}},       {"debian.mp3", {1, 5.43, 1, 0.0}},
    };
    for (const auto& [name, expected] : cases) {
        PV_SKIP_WITHOUT_SHARED_MEDIA(name);
        ExpectProbe(pvtest::SharedMedia(name).string(), expected);
    }
}

TEST(ProbeRealFiles, TheDetectorAnswersPerStream) {
    PV_SKIP_WITHOUT_SHARED_MEDIA("base_pal.mpg");
    auto detector = CreateMediaDetector();
    ASSERT_EQ(detector->SetFilename(pvtest::SharedMedia("base_pal.mpg").string()), result::Ok);
    std::int32_t count = 0;
    ASSERT_EQ(detector->GetOutputStreams(count), result::Ok);
    ASSERT_EQ(count, 3);
    const StreamMajorType types[] = {StreamMajorType::Other, StreamMajorType::Video,
                                     StreamMajorType::Audio};
    for (std::int32_t i = 0; i < count; ++i) {
        ASSERT_EQ(detector->SetCurrentStream(i), result::Ok);
        StreamMajorType type;
        EXPECT_EQ(detector->GetStreamType(type), result::Ok);
        EXPECT_EQ(type, types[i]) << i;
        double rate = -1;
        std::int32_t channels = -1;
        // Each value is unavailable on a stream of the other kind.
        EXPECT_EQ(result::Succeeded(detector->GetFrameRate(rate)), type == StreamMajorType::Video);
        EXPECT_EQ(result::Succeeded(detector->GetAudioChannels(channels)),
                  type == StreamMajorType::Audio);
    }
    EXPECT_TRUE(result::Failed(detector->SetCurrentStream(3)));
    EXPECT_TRUE(result::Failed(detector->SetCurrentStream(-1)));
}

// Makes each test file the first time a test asks for it (every test runs in its own process).
class ProbeGeneratedFiles : public ::testing::Test {
protected:
    std::string File(const std::string& name) {
        const std::string path = m_dir.file(name);
        if (!std::filesystem::exists(path)) {
            Make(name, path);
        }
        return path;
    }

    pvtest::TempDir m_dir;

private:
    static void Make(const std::string& name, const std::string& path) {
        const std::pair<const char*, const char*> recipes[] = {
            {"stereo.wav", "-f lavfi -i sine=frequency=440:duration=2:sample_rate=22050 -ac 2"},
            {"video.avi", "-f lavfi -i testsrc=duration=3:size=160x120:rate=15 -c:v mpeg4"},
            {"both.mp4", "-f lavfi -i testsrc=duration=2:size=160x120:rate=25 "
                         "-f lavfi -i sine=duration=2.5:sample_rate=44100 -c:v mpeg4 -c:a aac"},
            // An MPEG-2 DVD program stream at NTSC's 29.97 frames per second, named as on a disc.
            {"VTS_01_1.VOB", "-f lavfi -i testsrc=duration=2:size=352x240:rate=30000/1001 "
                             "-f lavfi -i sine=duration=2:sample_rate=48000 "
                             "-c:v mpeg2video -c:a mp2 -ac 2 -f vob"},
            // An MP3 with a cover picture: still a sound file.
            {"cover.mp3",
             "-f lavfi -i sine=duration=2 -f lavfi -i color=red:size=64x64:duration=0.04 "
             "-map 0:a -map 1:v -c:a libmp3lame -c:v mjpeg -frames:v 1 "
             "-disposition:v attached_pic -id3v2_version 3"},
        };
        for (const auto& [file, arguments] : recipes) {
            if (name == file) {
                ASSERT_TRUE(pvtest::Ffmpeg(std::string(arguments) + " " + Quote(path)));
                return;
            }
        }
        if (name.rfind("garbage", 0) == 0) {
            std::string garbage;
            for (int i = 0; i < 100000; ++i) {
                garbage += static_cast<char>((i * 7919 + 13) % 251);
            }
            pvtest::WriteFileBytes(path, garbage);
        } else if (name.rfind("pipe", 0) == 0) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else if (name.rfind("empty", 0) == 0 || name.rfind("EMPTY", 0) == 0) {
            pvtest::WriteFileBytes(path, "");
        }
        // Any other name stays missing.
    }
};

TEST_F(ProbeGeneratedFiles, TellsSoundPicturesAndBothApart) {
    const std::pair<const char*, Expected> cases[] = {
        {"stereo.wav", {1, 2.0, 2, 0.0}},     {"video.avi", {2, 3.0, 0, 15.0}},
        {"both.mp4", {3, 2.5, 1, 25.0}},      // the longest stream gives the length
        {"VTS_01_1.VOB", {3, 2.0, 2, 29.97}}, // the average rate, not a field rate
        {"cover.mp3", {1, 2.0, 1, 0.0}},      // a cover picture is no video
    };
    for (const auto& [name, expected] : cases) {
        ExpectProbe(File(name), expected);
    }
}

TEST_F(ProbeGeneratedFiles, AnUnreadableFileIsSilentlyUnusable) {
    const std::pair<std::string, std::uint8_t> cases[] = {
        {File("garbage.vob"), 2},   // a VOB still counts as video
        {File("EMPTY.VOB"), 2},     // in any case of its extension
        {File("garbage.avi"), 0},   // unknown contents
        {File("empty.avi"), 0},     // nothing at all
        {File("missing.avi"), 0},   // no file
        {File("missing.vob"), 2},   // no file, but named as a VOB
        {m_dir.path().string(), 0}, // a folder
        {File("pipe.vob"), 2},      // a pipe nobody writes to: must not wait for it
    };
    for (const auto& [path, kind] : cases) {
        ExpectProbe(path, {kind, 0.0, 0, 0.0});
    }
}

TEST_F(ProbeGeneratedFiles, OneDetectorServesFileAfterFile) {
    auto detector = CreateMediaDetector();
    std::int32_t count = -1;
    EXPECT_TRUE(result::Failed(detector->GetOutputStreams(count))); // nothing opened yet
    EXPECT_EQ(count, 0);

    MainState state;
    ProbeSource(state, *detector, File("both.mp4"));
    EXPECT_EQ(state.SourceKind, 3);
    ProbeSource(state, *detector, File("garbage.avi"));
    EXPECT_EQ(state.SourceKind, 0);
    EXPECT_EQ(state.ClipDuration, 0.0);
    ProbeSource(state, *detector, File("stereo.wav"));
    EXPECT_EQ(state.SourceKind, 1);
    EXPECT_EQ(state.SourceChannels, 2);
}

} // namespace

namespace {

TEST_F(ProbeGeneratedFiles, ANameIsAlwaysALocalFileNeverAProtocol) {
    namespace fs = std::filesystem;
    fs::copy_file(File("stereo.wav"), m_dir.file("http:clip.wav"));
    const fs::path previous = fs::current_path();
    fs::current_path(m_dir.path());
    MainState state;
    auto detector = CreateMediaDetector();
    ProbeSource(state, *detector, "http:clip.wav");
    fs::current_path(previous);
    EXPECT_EQ(state.SourceKind, 1);
    EXPECT_EQ(state.SourceChannels, 2);
}

} // namespace
