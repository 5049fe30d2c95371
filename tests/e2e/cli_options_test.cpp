// The command line of portavid-convert: what it accepts and what it refuses.

#include "app/cli/cli_options.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(*o.codec, 1);
    EXPECT_FALSE(o.split);
    EXPECT_EQ(o.source, "in.mpg");
    EXPECT_EQ(o.output, "out.mp3");

    const CliParseResult split = ParseCliArguments({"--split", "3", "--", "-in.avi", "x.avi"});
    ASSERT_EQ(split.error, "");
    EXPECT_EQ(*split.options.split, 3);
    EXPECT_EQ(split.options.source, "-in.avi");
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
        EXPECT_NE(ParseCliArguments(args).error, "") << line;
    }
    EXPECT_EQ(ParseCliArguments({"--start", "7", "in", "out"}).error, "");
    EXPECT_EQ(ParseCliArguments({"--end", "0.5", "in", "out"}).error, "");
    const CliParseResult mono = ParseCliArguments({"--mono", "in", "out"});
    EXPECT_EQ(mono.error, "");
    EXPECT_TRUE(mono.options.mono);
    EXPECT_TRUE(ParseCliArguments({"--help"}).options.help);
}

TEST(CliOptions, HelpExplainsEveryOption) {
    const std::string usage = CliUsage();
    for (const char* option : {"--audio", "--start", "--end", "--split", "--screen", "--max-size",
                               "--bitrate", "--stereo", "--mono", "--quality", "--codec",
                               "--stretch", "--overwrite", "--help", "SOURCE", "OUTPUT", "130"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

} // namespace
