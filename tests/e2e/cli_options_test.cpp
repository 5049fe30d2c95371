// The command line of portavid-convert: what it accepts and what it refuses.

#include "app/cli/cli_options.h"

#include <gtest/gtest.h>

namespace {

// One call with every long option at once. An empty error string means the parse succeeded, and
// each value must arrive in its own field of CliOptions. The two names left over at the end become
// source and output.
TEST(CliOptions, EveryOptionReachesItsField) {
    const CliParseResult r = ParseCliArguments(
        {"--audio",    "--start", "1.5",       "--end",       "20",       "--screen",  "2",
         "--max-size", "60",      "--bitrate", "700",         "--stereo", "--quality", "0",
         "--codec",    "divx",    "--stretch", "--overwrite", "in.mpg",   "out.mp3"});
    ASSERT_EQ(r.error, "");
    const CliOptions& o = r.options;
    EXPECT_TRUE(o.audio && o.stereo && o.stretch && o.overwrite);
    EXPECT_EQ(*o.start, 1.5);
    EXPECT_EQ(*o.end, 20);
    EXPECT_EQ(*o.screen, 2);
    EXPECT_EQ(*o.maxSize, 60);
    EXPECT_EQ(*o.bitRate, 700);
    EXPECT_EQ(*o.quality, 0);
    // The word "divx" is stored as the number 1. The GNU-forms test below shows that "DivX" and
    // "DIVX" give the same 1, so codec words are matched without regard to case.
    EXPECT_EQ(*o.codec, 1);
    // An option that was not given stays an empty optional, so split is false here.
    EXPECT_FALSE(o.split);
    EXPECT_EQ(o.source, "in.mpg");
    EXPECT_EQ(o.output, "out.mp3");

    // "--" ends the options. Without it, "-in.avi" would be read as an unknown short option rather
    // than as the source name.
    const CliParseResult split = ParseCliArguments({"--split", "3", "--", "-in.avi", "x.avi"});
    ASSERT_EQ(split.error, "");
    EXPECT_EQ(*split.options.split, 3);
    EXPECT_EQ(split.options.source, "-in.avi");
}

// Each row gives the arguments and the title, chapter range and chapter-split flag they must
// yield. A single chapter "4" becomes the range (4, 4).
TEST(CliOptions, DvdChoicesReachTheirFields) {
    const struct {
        std::vector<std::string> args;
        std::optional<int> title;
        std::optional<std::pair<int, int>> chapters;
        bool splitChapters;
    } cases[] = {
        {{"--title", "3", "d", "o"}, 3, std::nullopt, false},
        {{"--chapters", "2-5", "d", "o"}, std::nullopt, std::make_pair(2, 5), false},
        {{"--chapters", "4", "d", "o"}, std::nullopt, std::make_pair(4, 4), false},
        {{"--title", "1", "--split", "chapters", "d", "o"}, 1, std::nullopt, true},
    };
    for (const auto& c : cases) {
        const CliParseResult r = ParseCliArguments(c.args);
        ASSERT_EQ(r.error, "") << c.args[1];
        EXPECT_EQ(r.options.title, c.title) << c.args[1];
        EXPECT_EQ(r.options.chapters, c.chapters) << c.args[1];
        EXPECT_EQ(r.options.splitChapters, c.splitChapters) << c.args[1];
        // "--split chapters" only sets splitChapters, so the numeric split stays empty.
        EXPECT_FALSE(r.options.split);
    }
    // --info takes exactly one name and needs no output; the name becomes the source.
    const CliParseResult info = ParseCliArguments({"--info", "film"});
    ASSERT_EQ(info.error, "");
    EXPECT_TRUE(info.options.info);
    EXPECT_EQ(info.options.source, "film");
    // Each of these is refused: titles 0 and 100, a reversed range, a range from 0, an open range
    // "1-", chapters together with --end, chapter splitting together with --start, the misspelt
    // word "chapter", and --info with no name or with two names.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--title", "0", "d", "o"},
                                               {"--title", "100", "d", "o"},
                                               {"--chapters", "3-2", "d", "o"},
                                               {"--chapters", "0-2", "d", "o"},
                                               {"--chapters", "1-", "d", "o"},
                                               {"--chapters", "2", "--end", "4", "d", "o"},
                                               {"--split", "chapters", "--start", "1", "d", "o"},
                                               {"--split", "chapter", "d", "o"},
                                               {"--info"},
                                               {"--info", "a", "b"}}) {
        EXPECT_NE(ParseCliArguments(bad).error, "") << testing::PrintToString(bad);
    }
}

TEST(CliOptions, RefusesWhatCannotBeMeant) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"in.avi"},
        {"in.avi", "out.avi", "extra"},
        {"--split", "5", "in", "out"},
        {"--split", "0", "in", "out"},
        {"--screen", "4", "in", "out"},
        {"--max-size", "0", "in", "out"},
        {"--max-size", "12MB", "in", "out"},
        {"--bitrate", "50", "in", "out"},
        {"--quality", "2", "in", "out"},
        {"--codec", "h264", "in", "out"},
        {"--start", "-1", "in", "out"},
        {"--start", "nan", "in", "out"},
        {"--start", "5", "--end", "2", "in", "out"},
        {"--split", "2", "--start", "5", "in", "out"},
        {"--frobnicate", "in", "out"},
        {"in", "out", "--end"},
        {"--end", "0", "in", "out"},
        {"--stereo", "--mono", "in", "out"},
        {"", "out"},
        {"in", ""},
        {"in", "some/folder/"},
    };
    for (const auto& args : bad) {
        std::string line;
        for (const auto& a : args) {
            line += a + " ";
        }
        // Any non-empty error counts as a refusal. The joined line only labels a failure. Values
        // just past what is accepted elsewhere are here: split 5 and 0 (3 passes), screen 4 (2
        // passes), bitrate 50 (700 passes) and quality 2. An output ending in "/" is also refused.
        EXPECT_NE(ParseCliArguments(args).error, "") << line;
    }
    // A start alone is fine; only a start after the end, or a start combined with --split, is
    // refused above.
    EXPECT_EQ(ParseCliArguments({"--start", "7", "in", "out"}).error, "");
    // "--end 0" is refused above, but a fraction above zero is accepted.
    EXPECT_EQ(ParseCliArguments({"--end", "0.5", "in", "out"}).error, "");
    const CliParseResult mono = ParseCliArguments({"--mono", "in", "out"});
    EXPECT_EQ(mono.error, "");
    EXPECT_TRUE(mono.options.mono);
    // --help needs no source or output.
    EXPECT_TRUE(ParseCliArguments({"--help"}).options.help);
}

// The same command line written in the ways GNU programs accept.
TEST(CliOptions, GnuFormsMeanTheSame) {
    // Every form must parse to screen 2, max-size 60, codec 1, source "in" and output "out". The
    // forms cover: a value as the next argument; "=value" after a long name; a value glued to a
    // short name ("-s2"); names placed among the options; and a screen written as a size,
    // "320x240" or "320X240", which also gives screen 2.
    const std::vector<std::vector<std::string>> forms = {
        {"--screen", "2", "--max-size", "60", "--codec", "divx", "in", "out"},
        {"--screen=2", "--max-size=60", "--codec=divx", "in", "out"},
        {"-s", "2", "-m", "60", "--codec", "DivX", "in", "out"},
        {"-s2", "-m60", "--codec=DIVX", "in", "out"},
        {"in", "-s320x240", "out", "-m", "60", "--codec", "divx"},
        {"--screen", "320X240", "-m=60", "--codec", "divx", "in", "out"},
    };
    for (const auto& args : forms) {
        const CliParseResult r = ParseCliArguments(args);
        std::string line;
        for (const auto& a : args) {
            line += a + " ";
        }
        // "-m=60" is the short form with its value "=60", refused like "-m x".
        if (args[2] == "-m=60") {
            EXPECT_NE(r.error, "") << line;
            continue;
        }
        // Only the "-m=60" form skips ahead. In every other form args[2] is a long option, "-m",
        // "-m60" or "out".
        ASSERT_EQ(r.error, "") << line;
        EXPECT_EQ(*r.options.screen, 2) << line;
        EXPECT_EQ(*r.options.maxSize, 60) << line;
        EXPECT_EQ(*r.options.codec, 1) << line;
        EXPECT_EQ(r.options.source, "in") << line;
        EXPECT_EQ(r.options.output, "out") << line;
    }
    // Flags together after one "-", the last one taking a value.
    const CliParseResult bundled = ParseCliArguments({"-qs", "1", "in", "out"});
    // In "-qs 1", q is a plain flag and s, being last, takes the next argument "1" as its value.
    ASSERT_EQ(bundled.error, "");
    EXPECT_TRUE(bundled.options.quiet);
    EXPECT_EQ(*bundled.options.screen, 1);
    // After "--" everything is a name; "-" alone is a name too.
    const CliParseResult ended = ParseCliArguments({"-q", "--", "--help", "-"});
    ASSERT_EQ(ended.error, "");
    // "--help" after "--" is a source name, so the help flag stays false.
    EXPECT_FALSE(ended.options.help);
    EXPECT_EQ(ended.options.source, "--help");
    EXPECT_EQ(ended.options.output, "-");
    // The last of a repeated option counts.
    EXPECT_EQ(*ParseCliArguments({"-s", "1", "--screen=3", "in", "out"}).options.screen, 3);
    // --frame-rate-limit has no short form here and takes its number as the next argument.
    EXPECT_EQ(*ParseCliArguments({"--frame-rate-limit", "25", "in", "out"}).options.frameRateLimit,
              25);
    EXPECT_EQ(*ParseCliArguments({"--quality=32000", "in", "out"}).options.quality, 1);
    // -V alone, like -h, is accepted without source or output.
    const CliParseResult version = ParseCliArguments({"-V"});
    EXPECT_EQ(version.error, "");
    EXPECT_TRUE(version.options.version);
    EXPECT_TRUE(ParseCliArguments({"-h"}).options.help);
}

// ParseCliTime accepts plain seconds or colon-separated clock forms. "1:02:03.5" is 3600 + 120 +
// 3.5 = 3723.5. The leading field may pass 59, so "90:00" is 5400, while later fields may not
// ("1:60"). Only the last field may have a fraction, and it needs a digit before the point. Signs,
// exponents, hex, "inf", "nan", empty fields and suffixes are all refused.
TEST(CliOptions, TimesInSecondsOrClockForm) {
    const std::vector<std::pair<std::string, double>> good = {
        {"0", 0},          {"90", 90},         {"12.5", 12.5},     {"1:30", 90},
        {"0:05.25", 5.25}, {"1:02:03.5", 3723.5}, {"90:00", 5400}, {"2:00:00", 7200},
        {"00:00:59.999", 59.999},
    };
    for (const auto& [text, seconds] : good) {
        ASSERT_TRUE(ParseCliTime(text)) << text;
        EXPECT_DOUBLE_EQ(*ParseCliTime(text), seconds) << text;
    }
    for (const char* bad : {"", "-1", "nan", "inf", "1e3", "1:60", "1:60:00", "1:2:3:4", ":30",
                            "1:", "1.5:00", "1::2", "+5", "0x10", "1:-2", ".5", "12.5s"}) {
        EXPECT_FALSE(ParseCliTime(bad)) << bad;
    }
    // Clock times work in both the "=" and the next-argument forms. "1:10:00" is 4200 seconds.
    const CliParseResult r = ParseCliArguments({"--start=1:02:03.5", "--end", "1:10:00", "a", "b"});
    ASSERT_EQ(r.error, "");
    EXPECT_DOUBLE_EQ(*r.options.start, 3723.5);
    EXPECT_DOUBLE_EQ(*r.options.end, 4200);
}

// NearestCliOption returns the closest long option, or "" when none is close enough ("--x",
// "--frobnicate"). Case differences, missing letters, swapped letters and prefixes ("--scr",
// "--frame-rate") all find a match. The parse error always names the typed option and adds "did
// you mean X?" exactly when there is a nearest one.
TEST(CliOptions, MisspeltOptionsSuggestTheNearest) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--scren", "--screen"},        {"--maxsize", "--max-size"},  {"--bitrat", "--bitrate"},
        {"--overwirte", "--overwrite"}, {"--Stereo", "--stereo"},     {"--scr", "--screen"},
        {"--verison", "--version"},     {"--frame-rate", "--frame-rate-limit"},
        {"--frobnicate", ""},           {"--x", ""},
    };
    for (const auto& [typed, nearest] : cases) {
        EXPECT_EQ(NearestCliOption(typed), nearest) << typed;
        const std::string error = ParseCliArguments({typed, "in", "out"}).error;
        EXPECT_NE(error.find("unknown option: " + typed), std::string::npos) << error;
        EXPECT_EQ(error.find("did you mean") != std::string::npos, !nearest.empty()) << error;
        if (!nearest.empty()) {
            EXPECT_NE(error.find(nearest + "?"), std::string::npos) << error;
        }
    }
    // With a value after "=", the name alone is named.
    EXPECT_EQ(ParseCliArguments({"--scren=2", "in", "out"}).error,
              "unknown option: --scren (did you mean --screen?)");
    // An unknown short option gets no suggestion.
    EXPECT_EQ(ParseCliArguments({"-x", "in", "out"}).error, "unknown option: -x");
    // A flag given a value with "=" has its own message instead of being called unknown.
    EXPECT_EQ(ParseCliArguments({"--audio=yes", "in", "out"}).error, "--audio takes no value");
    EXPECT_NE(ParseCliArguments({"in", "out", "-s"}).error.find("-s needs a value"),
              std::string::npos);
}

// With -o, every name left over is a source, and source keeps the first one. The output is the
// folder plus that source's name with its last extension replaced: ".avi", or ".mp3" under
// --audio. A folder ending in "/" is not doubled.
TEST(CliOptions, OutputFolderTakesEverySource) {
    const CliParseResult r = ParseCliArguments({"a.mpg", "dir/b.mkv", "-o", "out", "c.vob"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.sources, (std::vector<std::string>{"a.mpg", "dir/b.mkv", "c.vob"}));
    EXPECT_EQ(r.options.outputFolder, "out");
    EXPECT_EQ(r.options.source, "a.mpg");
    EXPECT_EQ(r.options.output, "out/a.avi");
    const CliParseResult audio = ParseCliArguments({"--audio", "--output-folder=/music/", "x.avi"});
    ASSERT_EQ(audio.error, "");
    EXPECT_EQ(audio.options.output, "/music/x.mp3");
    // OutputNameInFolder drops the directories and only the last extension, so "film.part1.vob"
    // keeps ".part1". A name with no extension just gains one; true picks ".mp3".
    EXPECT_EQ(OutputNameInFolder("o", "/a/b/film.part1.vob", false), "o/film.part1.avi");
    EXPECT_EQ(OutputNameInFolder("o", "noext", true), "o/noext.mp3");
    // The old form stays: exactly SOURCE and OUTPUT.
    const CliParseResult old = ParseCliArguments({"a.mpg", "b.avi"});
    ASSERT_EQ(old.error, "");
    EXPECT_EQ(old.options.sources, std::vector<std::string>{"a.mpg"});
    EXPECT_EQ(old.options.output, "b.avi");
    // These are refused: -o with no source, an empty folder, an empty source, and -o with no
    // value.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"-o", "out"}, {"-o", "", "a"}, {"-o", "out", "a", ""}, {"a", "-o"}}) {
        EXPECT_NE(ParseCliArguments(bad).error, "");
    }
}

// Deinterlace words auto, on and off map to 0, 1 and 2, with case ignored ("OFF"). Crop takes only
// auto and off. An option that was not given stays empty.
TEST(CliOptions, DeinterlaceAndCropTakeTheirWords) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::uint8_t> deinterlace;
        std::optional<std::uint8_t> crop; // 1 auto, 0 off
    };
    const std::vector<Case> cases = {
        {{"in", "out"}, std::nullopt, std::nullopt},
        {{"--deinterlace", "auto", "in", "out"}, 0, std::nullopt},
        {{"--deinterlace=on", "in", "out"}, 1, std::nullopt},
        {{"--deinterlace", "OFF", "--crop", "auto", "in", "out"}, 2, 1},
        {{"--crop=off", "in", "out"}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const CliParseResult r = ParseCliArguments(c.args);
        ASSERT_EQ(r.error, "") << c.args[0];
        EXPECT_EQ(r.options.deinterlace, c.deinterlace) << c.args[0];
        EXPECT_EQ(r.options.crop, c.crop) << c.args[0];
    }
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--deinterlace", "yes", "in", "out"},
                                               {"--crop", "on", "in", "out"},
                                               {"in", "out", "--crop"}}) {
        EXPECT_NE(ParseCliArguments(bad).error, "") << bad[0] << " " << bad[1];
    }
    // A bad word gets an exact message naming the option, the value and the accepted words.
    EXPECT_EQ(ParseCliArguments({"--crop", "on", "in", "out"}).error,
              "bad value for --crop: 'on' (expected auto or off)");
}

// The usage text must contain every option name, the short and long pairs with their placeholders,
// the SOURCE and OUTPUT names, "130", and the clock-time example.
TEST(CliOptions, HelpExplainsEveryOption) {
    const std::string usage = CliUsage();
    for (const char* option : {"--audio", "--start", "--end", "--split", "--screen", "--max-size",
                               "--bitrate", "--stereo", "--mono", "--quality", "--codec",
                               "--stretch", "--overwrite", "--help", "SOURCE", "OUTPUT", "130",
                               "-s, --screen", "-m, --max-size", "-o, --output-folder FOLDER",
                               "-q, --quiet", "-V, --version", "--frame-rate-limit", "1:02:03.5",
                               "--deinterlace M", "--crop M"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

// The track and subtitle values are kept as typed, and info stays false unless asked for.
TEST(CliOptions, TrackChoicesAndInfo) {
    const CliParseResult r = ParseCliArguments(
        {"--audio-track", "fre", "--subtitles=film.srt", "in.mkv", "out.avi"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(*r.options.audioTrack, "fre");
    EXPECT_EQ(*r.options.subtitles, "film.srt");
    EXPECT_FALSE(r.options.info);
    const CliParseResult none = ParseCliArguments({"in.mkv", "out.avi"});
    EXPECT_FALSE(none.options.audioTrack || none.options.subtitles);

    // These are refused: --info with an output folder, empty names for --info, --audio-track or
    // --subtitles, and --audio-track with no value.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--info", "in.mkv", "-o", "folder"},
                                               {"--info", ""},
                                               {"--audio-track", "", "in", "out"},
                                               {"in", "out", "--audio-track"},
                                               {"--subtitles=", "in", "out"}}) {
        EXPECT_NE(ParseCliArguments(bad).error, "") << bad.size();
    }
    const std::string usage = CliUsage();
    for (const char* option : {"--audio-track", "--subtitles", "--info", "fra", ".srt"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

} // namespace
