/*
 * Tests the conversion planner's pure helpers: time and status text, part file names, bit-rate
 * fitting, media ranges, part and chapter sequences, audio layout, frame rate, frame size and
 * which conversion kinds are offered. Several helpers read globals from the settings store, such
 * as MaxFileSize, AudioBitRate, Stereo, Quality and ReduceFramesThreshold, so each test sets those
 * globals before calling. The part-sequence tests drive a MainState through
 * CompleteSelectionForRun, PartsOfRun and SelectNextPart in that order, then check MediaRangeOf on
 * every selection.
 */
#include "conversion/planner/conversion_kinds.h"
#include "conversion/planner/plan.h"
#include "settings/store/settings.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatHms, ShowsHoursMinutesAndWholeSeconds) {
    // Milliseconds are cut to whole seconds, not rounded, so 59999 shows as 0:00:59. Hours do not
    // wrap at 24: INT32_MAX is 2147483 whole seconds, which is 596 hours (2145600 s) with 1883 s
    // left, giving 31 minutes and 23 seconds.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0:00:00"},
        {999, "0:00:00"},
        {59999, "0:00:59"},
        {59900, "0:00:59"},
        {3600000, "1:00:00"},
        {3725000, "1:02:05"},
        {(25 * 3600 + 61) * 1000, "25:01:01"},
        {INT32_MAX, "596:31:23"},
    };
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(FormatHms(ms), text) << ms;
    }
}

TEST(StatusTextOf, NamesOnlyTheFinishedStates) {
    // Only codes 3, 4 and 5 have text; every other code in 0..7 gives an empty string.
    const char* const expected[] = {"", "", "", "Complete", "Error", "Aborted by user", "", ""};
    for (std::uint8_t code = 0; code < 8; ++code) {
        EXPECT_EQ(StatusTextOf(code), expected[code]) << int(code);
    }
}

TEST(PartFileName, PutsTheNumberBeforeTheExtensionOfTheFileName) {
    // The suffix goes before the last dot of the name after the final slash, so a dot in a
    // directory such as "/a.b/" is ignored. A name with no dot gets the suffix at its end, and a
    // leading-dot name like ".hidden" gets it in front of the dot.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"/clips/movie.avi", 2, "/clips/movie_2.avi"},
        {"/clips/movie", 2, "/clips/movie_2"},
        {"/a.b/movie", 3, "/a.b/movie_3"},
        {"/a.b/movie.x.mp3", 4, "/a.b/movie.x_4.mp3"},
        {"movie.avi", 2, "movie_2.avi"},
        {"/clips/.hidden", 2, "/clips/_2.hidden"},
    };
    for (const auto& [name, k, expected] : cases) {
        EXPECT_EQ(PartFileName(name, k), expected) << name;
    }
}

TEST(FitBitRate, FitsVideoAndSoundIntoTheMaximumFileSize) {
    // Each case sets the globals MaxFileSize and AudioBitRate, which FitBitRate reads. The
    // expected values pin three rules: a duration of zero or less counts as one second, the result
    // never falls below 10, and a very large size is capped at 2147483647 instead of wrapping.
    struct {
        std::int32_t maxFileSize;
        std::int32_t audioBitRate;
        std::int32_t seconds;
        std::int32_t expected;
    } const cases[] = {
        {250, 48, 600, 3366},
        {250, 48, 7200, 237},
        {1, 96, 3600, 10}, // the sound alone is too big: never below 10
        {60, 32, 1, 491489},
        // Shorter than a second: budgeted as one second rather than dividing by zero.
        {60, 32, 0, 491489},
        {60, 32, -5, 491489},
        {2000000, 32, 2, 2147483647}, // a huge size does not overflow
        {-1, 32, 10, 10},
    };
    for (const auto& c : cases) {
        MaxFileSize = c.maxFileSize;
        AudioBitRate = c.audioBitRate;
        EXPECT_EQ(FitBitRate(c.seconds), c.expected) << c.seconds << " s";
    }
}

TEST(MediaRange, StartsAtLeastAt0Point1AndRunsOneSecondPastTheEnd) {
    // Start is raised to at least 0.1, and Stop is normally the end plus one second, so 0..25
    // gives 0.1..26. When the end lies before the start, as in 5..2, the stop is 5.2. Length is
    // always Stop minus Start.
    struct {
        double start, end;
        double expectedStart, expectedStop;
    } const cases[] = {
        {0, 0.05, 0.1, 1.05}, {0, 25, 0.1, 26}, {26, 50, 26, 51},
        {0, 0, 0.1, 1.0},     {5, 2, 5, 5.2},   {0.05, 0, 0.1, 1.0},
    };
    for (const auto& c : cases) {
        const auto range = MediaRangeOf(c.start, c.end);
        EXPECT_DOUBLE_EQ(range.Start, c.expectedStart) << c.start << ".." << c.end;
        EXPECT_DOUBLE_EQ(range.Stop, c.expectedStop) << c.start << ".." << c.end;
        EXPECT_DOUBLE_EQ(range.Length, c.expectedStop - c.expectedStart);
    }
}

TEST(PartSequence, SplitsTheClipIntoEqualPartsThatMeetExactly) {
    MainState state;
    state.ClipDuration = 100;
    state.PartCount = 4;
    // A selection end of 25 on a 100-second clip split four ways is already set, so
    // CompleteSelectionForRun returns false and leaves it alone.
    state.SelectionEnd = 25; // as the split button leaves it
    EXPECT_FALSE(CompleteSelectionForRun(state));
    ASSERT_EQ(PartsOfRun(state), 4);

    // Each next part starts one second after the previous end, for example 25 then 26. Because
    // MediaRangeOf adds one second to the stop, each range stops exactly where the next one
    // starts: 26, 51 and 76.
    const double selections[4][2] = {{0, 25}, {26, 50}, {51, 75}, {76, 100}};
    const double ranges[4][2] = {{0.1, 26}, {26, 51}, {51, 76}, {76, 101}};
    const char* const names[4] = {"x.avi", "x_2.avi", "x_3.avi", "x_4.avi"};
    for (int k = 1; k <= 4; ++k) {
        if (k >= 2) {
            SelectNextPart(state, k);
        }
        EXPECT_DOUBLE_EQ(state.SelectionStart, selections[k - 1][0]) << "part " << k;
        EXPECT_DOUBLE_EQ(state.SelectionEnd, selections[k - 1][1]) << "part " << k;
        const auto range = MediaRangeOf(state.SelectionStart, state.SelectionEnd);
        EXPECT_DOUBLE_EQ(range.Start, ranges[k - 1][0]) << "part " << k;
        EXPECT_DOUBLE_EQ(range.Stop, ranges[k - 1][1]) << "part " << k;
        // Part 1 keeps the plain name; PartFileName numbers only parts 2 and up.
        EXPECT_EQ(k == 1 ? "x.avi" : PartFileName("x.avi", k), names[k - 1]);
    }
}

TEST(PartSequence, ChapterPartsMeetExactlyAtTheChapterStarts) {
    MainState state;
    state.SourceKind = source_kind::VideoAndAudio;
    state.ClipDuration = 100;
    // A chapter less than a second after the one before, and one in the clip's last second, go
    // with the chapter before them.
    state.ChapterStarts = {0, 30.5, 31.2, 60, 99.5};
    // 31.2 is dropped because it is only 0.7 s after 30.5, and 99.5 is dropped because it falls
    // within the clip's last second. That leaves three part starts.
    EXPECT_EQ(ChapterPartStarts(state), (std::vector<double>{0, 30.5, 60}));
    state.SplitByChapters = true;
    state.PartCount = 3;
    SelectChapterPart(state, 1);
    EXPECT_TRUE(SplitFitsClip(state));
    EXPECT_FALSE(CompleteSelectionForRun(state));
    ASSERT_EQ(PartsOfRun(state), 3);
    // Unlike the even split, chapter parts stop exactly at the next chapter start (30.5, 60) with
    // no extra second. Only the last part runs to 101.
    const double ranges[3][2] = {{0.1, 30.5}, {30.5, 60}, {60, 101}};
    for (int k = 1; k <= 3; ++k) {
        if (k >= 2) {
            SelectNextPart(state, k);
        }
        const auto range = MediaRangeOf(state.SelectionStart, state.SelectionEnd);
        EXPECT_DOUBLE_EQ(range.Start, ranges[k - 1][0]) << "part " << k;
        EXPECT_DOUBLE_EQ(range.Stop, ranges[k - 1][1]) << "part " << k;
    }
    EXPECT_EQ(OutputNamesOfRun(state, "f.avi"),
              (std::vector<std::string>{"f.avi", "f_2.avi", "f_3.avi"}));
}

TEST(PartSequence, ARunWithoutSelectionCoversTheWholeClipAsOnePart) {
    // A part count of 0 or 1 with no start set is treated as a single part covering the whole
    // clip.
    for (int partCount : {0, 1}) {
        MainState state;
        state.ClipDuration = 42.5;
        state.PartCount = partCount;
        EXPECT_TRUE(CompleteSelectionForRun(state)); // the time panels are cleared
        EXPECT_DOUBLE_EQ(state.SelectionEnd, 42.5);
        EXPECT_EQ(PartsOfRun(state), 1);
    }
    MainState fromTen;
    fromTen.ClipDuration = 42.5;
    fromTen.SelectionStart = 10;
    EXPECT_FALSE(CompleteSelectionForRun(fromTen)); // a start is set: the panels stay
    // The end is filled with the clip duration even when the function returns false.
    EXPECT_DOUBLE_EQ(fromTen.SelectionEnd, 42.5);
}

// Stereo output needs both a source with at least two channels and the Stereo choice. Quality 1
// gives 32000 Hz and quality 0 gives 22050 Hz. BlockAlign is two bytes per channel and
// AvgBytesPerSec is SampleRate times BlockAlign, for example 32000 × 4 = 128000.
TEST(AudioLayout, FollowsTheSourceChannelsAndTheStereoChoice) {
    struct {
        std::int32_t sourceChannels;
        bool stereo;
        std::uint8_t quality;
        std::int32_t channels;
        bool stereoFlag;
        std::int32_t mp3BitRate, sampleRate, blockAlign, bytesPerSecond;
    } const cases[] = {
        {1, true, 1, 1, false, 48, 32000, 2, 64000}, // a mono source stays mono
        {0, true, 0, 1, false, 32, 22050, 2, 44100}, // no count read: as mono
        {0, false, 1, 1, false, 48, 32000, 2, 64000}, {2, false, 0, 1, false, 32, 22050, 2, 44100},
        {2, true, 1, 2, true, 96, 32000, 4, 128000},  {6, true, 0, 2, true, 64, 22050, 4, 88200},
    };
    for (const auto& c : cases) {
        Stereo = c.stereo;
        Quality = c.quality;
        // DeriveAudioFormat runs after Stereo and Quality are set and before AudioLayoutOf reads
        // the layout.
        DeriveAudioFormat();
        const auto layout = AudioLayoutOf(c.sourceChannels);
        SCOPED_TRACE(testing::Message() << c.sourceChannels << " channels, stereo " << c.stereo
                                        << ", quality " << int(c.quality));
        EXPECT_EQ(layout.Channels, c.channels);
        EXPECT_EQ(layout.StereoFlag, c.stereoFlag);
        EXPECT_EQ(layout.Mp3BitRate, c.mp3BitRate);
        EXPECT_EQ(layout.SampleRate, c.sampleRate);
        EXPECT_EQ(layout.BitsPerSample, 16);
        EXPECT_EQ(layout.BlockAlign, c.blockAlign);
        EXPECT_EQ(layout.AvgBytesPerSec, c.bytesPerSecond);
    }
}

TEST(FrameRateRule, HalvesOnlyRatesAboveTheThreshold) {
    ReduceFramesThreshold = 18;
    // Halving happens only strictly above the threshold: 18 stays 18, while 18.001 becomes 9.0005.
    const std::pair<double, double> cases[] = {{25, 12.5}, {29.97, 14.985},  {15, 15},
                                               {18, 18},   {18.001, 9.0005}, {0, 0}};
    for (const auto& [proposed, expected] : cases) {
        EXPECT_DOUBLE_EQ(OutputFrameRate(proposed), expected) << proposed;
    }
    ReduceFramesThreshold = 40;
    EXPECT_DOUBLE_EQ(OutputFrameRate(29.97), 29.97);
}

TEST(OutputFrameSize, FollowsThePhoneScreen) {
    // Screen indexes 0 to 3 map to fixed sizes; index 3 is the only square frame.
    const std::tuple<int, int, int> cases[] = {
        {0, 208, 176}, {1, 416, 352}, {2, 320, 240}, {3, 208, 208}};
    for (const auto& [screen, width, height] : cases) {
        const auto size = OutputFrameSizeOf(screen);
        EXPECT_EQ(size.Width, width) << screen;
        EXPECT_EQ(size.Height, height) << screen;
    }
}

TEST(EnableConversionKinds, OffersWhatTheSourceHas) {
    // Kind 1 offers only audio, 2 only video, 3 both, and 0 or 4 neither. Button and menu flags
    // always match.
    const std::tuple<std::uint8_t, bool, bool> cases[] = {
        {0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}, {4, false, false}};
    for (const auto& [kind, video, audio] : cases) {
        ConversionKinds kinds;
        kinds.ConvertVideoBtn = kinds.ConvertAudioBtn = !video; // stale state is overwritten
        EnableConversionKinds(kind, kinds);
        EXPECT_EQ(kinds.ConvertVideoBtn, video) << int(kind);
        EXPECT_EQ(kinds.MenuConvertToVideo, video) << int(kind);
        EXPECT_EQ(kinds.ConvertAudioBtn, audio) << int(kind);
        EXPECT_EQ(kinds.MenuConvertToAudio, audio) << int(kind);
    }
}

} // namespace
