// portavid-convert choosing among a source's tracks, as a user runs it: a film made at test time
// with two sound tracks of two tones and a subtitle track; which tone each output carries, what
// --info lists, and choices that cannot be made refused before anything is written.

#include "output_checks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace pvtest;

namespace {

// A result near one tone is 560 Hz from the other, far outside the 20 Hz tolerance every TonePitch
// check here uses, so picking the wrong track cannot pass.
constexpr double kLowTone = 440;
constexpr double kHighTone = 1000;

class TrackChoiceTest : public ::testing::Test {
protected:
    // The tmp folder must exist before any run because Convert points TMPDIR at it. NothingWritten
    // then counts any regular file directly inside it as something the converter wrote.
    TrackChoiceTest() { fs::create_directory(dir.file("tmp")); }

    // Runs the built converter with XDG_CONFIG_HOME set to the test's own directory, so no user
    // configuration applies, and with TMPDIR set to its tmp folder. Standard input comes from
    // /dev/null, so a prompt cannot wait for input. arguments is pasted in as it is, so callers
    // must quote paths themselves.
    CommandResult Convert(const std::string& arguments) const {
        return RunCommand("env XDG_CONFIG_HOME=" + Quote(dir.path().string()) +
                          " TMPDIR=" + Quote(dir.file("tmp")) + " " +
                          Quote((BinDir() / "portavid-convert").string()) + " " + arguments +
                          " </dev/null");
    }

    // Two sound tracks, English at 440 Hz and French at 1000 Hz with the higher rate (libav's
    // favourite), neither flagged default unless told; English subtitles.
    std::string
    TwoToneFilm(const std::string& name,
                const std::string& dispositions = " -disposition:a:0 0 -disposition:a:1 0") {
        // Each call rewrites cues.srt under the same name. Its name does not start with "out", so
        // NothingWritten never counts it.
        const std::string srt = dir.file("cues.srt");
        WriteFileBytes(srt, "1\n00:00:00,000 --> 00:00:02,000\nHello\n\n");
        const std::string path = dir.file(name);
        // Inputs 0 to 3 are the picture, the 440 Hz tone, the 1000 Hz tone and the SRT; each -map
        // keeps one, so a:0 carries 440 Hz and a:1 carries 1000 Hz. The dispositions text goes
        // after the metadata options. EXPECT is used because ASSERT macros compile only in
        // functions returning void, so a failed build still returns the path.
        EXPECT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=320x240:rate=25:duration=3"
                           " -f lavfi -i sine=f=440:sample_rate=44100:duration=3"
                           " -f lavfi -i sine=f=1000:sample_rate=44100:duration=3 -i " +
                           Quote(srt) +
                           " -map 0 -map 1 -map 2 -map 3 -c:v mpeg4 -c:a mp2 -b:a:0 64k"
                           " -b:a:1 192k -c:s srt -metadata:s:a:0 language=eng"
                           " -metadata:s:a:1 language=fre -metadata:s:s:0 language=eng" +
                           dispositions + " " + Quote(path)));
        return path;
    }

    // Walks the whole test directory. Any regular file whose name starts with "out" (every output
    // name in these tests does), or that sits directly in tmp, counts as written. It reports the
    // first such file through ADD_FAILURE and stops. rfind(x, 0) == 0 is a prefix test.
    bool NothingWritten() const {
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() &&
                (name.rfind("out", 0) == 0 || entry.path().parent_path() == dir.file("tmp"))) {
                ADD_FAILURE() << "written: " << entry.path();
                return false;
            }
        }
        return true;
    }

    TempDir dir;
};

// Each case writes its own output name, so no run overwrites another, and the extension picks the
// container. The language cases show that "fre", "fr" and "FRA" all reach the French track: two-
// and three-letter codes, and upper case.
TEST_F(TrackChoiceTest, TheChosenSoundTrackIsTheOneConverted) {
    const std::string film = TwoToneFilm("film.mkv");
    const struct {
        std::string options;
        std::string output;
        double tone;
    } cases[] = {
        {"", "out-default.avi", kLowTone}, // the first track, not libav's higher rate
        {"--audio-track 2", "out-2.avi", kHighTone},
        {"--audio-track fre", "out-fre.avi", kHighTone},
        {"--audio-track fr", "out-fr.avi", kHighTone},
        {"--audio-track FRA", "out-fra.avi", kHighTone},
        {"--audio-track eng", "out-eng.avi", kLowTone},
        {"--audio --audio-track fr", "out-fr.mp3", kHighTone},
        {"--audio", "out-default.mp3", kLowTone},
    };
    // ASSERT stops at the first failed run, since TonePitch would otherwise read a file that may
    // not exist.
    for (const auto& c : cases) {
        const std::string output = dir.file(c.output);
        const CommandResult r = Convert(c.options + " " + Quote(film) + " " + Quote(output));
        ASSERT_EQ(r.exitCode, 0) << c.options << "\n" << r.output;
        EXPECT_NEAR(TonePitch(output), c.tone, 20) << c.options;
    }
    // Permissions are checked on one output of each container kind.
    ExpectReadableByEveryone(dir.file("out-fre.avi"));
    ExpectReadableByEveryone(dir.file("out-fr.mp3"));
}

// With French flagged default and no choice given, the 1000 Hz track is converted. The default
// flag therefore outranks the first-track rule the previous test shows.
TEST_F(TrackChoiceTest, TheSoundTheSourceFlagsDefaultIsConvertedWithoutAChoice) {
    const std::string film =
        TwoToneFilm("film.mkv", " -disposition:a:0 0 -disposition:a:1 default");
    const std::string output = dir.file("out.avi");
    const CommandResult r = Convert(Quote(film) + " " + Quote(output));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NEAR(TonePitch(output), kHighTone, 20);
}

// A VOB's first sound track is the one with the lowest stream id, even when a later one has the
// higher rate.
TEST_F(TrackChoiceTest, AVobConvertsItsFirstSoundTrack) {
    const std::string vob = dir.file("film.vob");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=352x288:rate=25:duration=3"
                       " -f lavfi -i sine=f=440:sample_rate=48000:duration=3"
                       " -f lavfi -i sine=f=1000:sample_rate=48000:duration=3"
                       " -map 0 -map 1 -map 2 -c:v mpeg2video -c:a mp2 -b:a:0 64k -b:a:1 256k"
                       " -f vob " +
                       Quote(vob)));
    const std::string output = dir.file("out.avi");
    const CommandResult r = Convert(Quote(vob) + " " + Quote(output));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NEAR(TonePitch(output), kLowTone, 20);
    const std::string second = dir.file("out-2.avi");
    // Track 2 counts in stream order, so it reaches the 1000 Hz track.
    ASSERT_EQ(Convert("--audio-track 2 " + Quote(vob) + " " + Quote(second)).exitCode, 0);
    EXPECT_NEAR(TonePitch(second), kHighTone, 20);
}

// Every case must exit with 2 and print "portavid-convert: <source>: " followed by the message.
// The track lists name each track in order with its language and codec. notes.txt fails on its
// extension; fake.srt has the .srt extension but holds no cue, so it fails on content.
// NothingWritten runs after each case, and files accumulate, so anything left by one case also
// fails every later one.
TEST_F(TrackChoiceTest, AChoiceThatCannotBeMadeStopsBeforeAnythingIsWritten) {
    const std::string film = TwoToneFilm("film.mkv");
    WriteFileBytes(dir.file("notes.txt"), "not subtitles");
    WriteFileBytes(dir.file("fake.srt"), std::string(2000, '\x01'));
    const std::string sounds = "the sound tracks are: 1: English, MP2 mono; 2: French, MP2 mono";
    const std::string subtitles = "the subtitle tracks are: 1: English, SubRip";
    const struct {
        std::string options;
        std::string message;
    } cases[] = {
        {"--audio-track 3", "there is no sound track 3; " + sounds},
        {"--audio-track de", "there is no sound track in German (de); " + sounds},
        {"--audio --audio-track ger", "there is no sound track in German (ger); " + sounds},
        {"--audio-track x1", "'x1' is neither a track number nor a language code"},
        {"--subtitles 2", "there is no subtitle track 2; " + subtitles},
        {"--subtitles fre", "there is no subtitle track in French (fre); " + subtitles},
        {"--subtitles " + Quote(dir.file("none.srt")),
         "cannot read the subtitle file " + dir.file("none.srt") + ": No such file or directory"},
        {"--subtitles " + Quote(dir.file("notes.txt")),
         dir.file("notes.txt") + " is not a subtitle file (.srt, .ass, .ssa or .vtt)"},
        {"--subtitles " + Quote(dir.file("fake.srt")),
         "no subtitles found in " + dir.file("fake.srt")},
    };
    for (const auto& c : cases) {
        const CommandResult r =
            Convert(c.options + " " + Quote(film) + " " + Quote(dir.file("out.avi")));
        EXPECT_EQ(r.exitCode, 2) << c.options << "\n" << r.output;
        EXPECT_NE(r.output.find("portavid-convert: " + film + ": " + c.message), std::string::npos)
            << c.options << "\n"
            << r.output;
        EXPECT_TRUE(NothingWritten()) << c.options;
    }
}

// Bright pixels in the bottom third of the output's picture at one second: where burnt-in
// subtitles stand on a black film.
int BrightPixelsLow(const std::string& path) {
    // The grey frame is stored next to the output as <output>.gray. The crop keeps the bottom
    // third: for a 240-line picture, rows 160 to 239. format=gray with rawvideo gives one byte per
    // pixel.
    const std::string frame = path + ".gray";
    EXPECT_TRUE(Ffmpeg("-ss 1 -i " + Quote(path) +
                       " -frames:v 1 -vf crop=iw:ih/3:0:ih*2/3,format=gray -f rawvideo " +
                       Quote(frame)));
    int bright = 0;
    for (const char byte : ReadFileBytes(frame)) {
        // A pixel counts as bright above 180 out of 255. The no-subtitle case expects zero of them
        // on the black film.
        bright += static_cast<unsigned char>(byte) > 180 ? 1 : 0;
    }
    return bright;
}

// Subtitles chosen by track number, by language and by file are burnt into the picture of a
// black film; without a choice the picture stays black.
TEST_F(TrackChoiceTest, ChosenSubtitlesAreBurntIntoThePicture) {
    const std::string srt = dir.file("words.srt");
    // The cue spans 0 to 3 s, the whole film, so the frame taken at 1 s shows it.
    WriteFileBytes(srt, "1\n00:00:00,000 --> 00:00:03,000\nHello there\n\n");
    const std::string film = dir.file("black.mkv");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=black:size=320x240:rate=25:duration=3"
                       " -f lavfi -i sine=f=440:sample_rate=44100:duration=3 -i " +
                       Quote(srt) +
                       " -map 0 -map 1 -map 2 -c:v mpeg4 -c:a mp2 -c:s srt"
                       " -metadata:s:s:0 language=eng " +
                       Quote(film)));
    const struct {
        const char* choice;
        bool burnt;
    } cases[] = {{"", false}, {"--subtitles 1", true}, {"--subtitles en", true},
                 {"--subtitles words.srt", true}};
    // n numbers the outputs out1.avi to out4.avi, so each case writes a new file.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        const std::string output = dir.file("out" + std::to_string(++n) + ".avi");
        std::string choice = c.choice;
        // The case table holds a fixed literal, because the real path depends on dir; it is
        // swapped here for the quoted full path.
        if (choice == "--subtitles words.srt") {
            choice = "--subtitles " + Quote(srt);
        }
        const CommandResult run =
            Convert("--screen 0 " + choice + " " + Quote(film) + " " + Quote(output));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ExpectReadableByEveryone(output);
        if (c.burnt) {
            // More than 50 bright pixels in the bottom third counts as burnt-in text.
            EXPECT_GT(BrightPixelsLow(output), 50);
        } else {
            EXPECT_EQ(BrightPixelsLow(output), 0);
        }
    }
}

// --info must exit 0 and print exactly these lines; the flag set on track 2 shows as ", default".
// It must leave no out* file or tmp file behind.
TEST_F(TrackChoiceTest, InfoListsTheTracksAndWritesNothing) {
    const std::string film =
        TwoToneFilm("film.mkv", " -disposition:a:0 0 -disposition:a:1 default");
    const CommandResult r = Convert("--info " + Quote(film));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "Duration   0:00:03\n"
                        "Video      1: MPEG-4 320x240, progressive\n"
                        "Sound      1: English, MP2 mono\n"
                        "Sound      2: French, MP2 mono, default\n"
                        "Subtitles  1: English, SubRip, text\n");
    EXPECT_TRUE(NothingWritten());

    // A missing source exits with 2 and the system's error text.
    const CommandResult missing = Convert("--info " + Quote(dir.file("none.mkv")));
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.output.find("none.mkv: No such file or directory"), std::string::npos)
        << missing.output;
    // An output argument after --info is refused with exit code 2. "out.avi" is relative to the
    // test process's working directory, not dir, so only the exit code is checked.
    EXPECT_EQ(Convert("--info " + Quote(film) + " out.avi").exitCode, 2);
}

} // namespace
