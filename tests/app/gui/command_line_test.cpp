// The window's command line: files, --help and --version without a window, unknown options
// refused with exit status 2; the program itself is started to show that none of these needs a
// display or opens a window.

#include "app/gui/command_line.h"
#include "test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using Action = WindowCommandLine::Action;
using pvtest::Quote;

TEST(WindowCommandLine, TellsFilesFromOptions) {
    const struct {
        std::vector<std::string> arguments;
        bool toolkitHasRun;
        Action action;
        std::vector<std::string> files;
    } cases[] = {
        {{}, true, Action::OpenWindow, {}},
        {{"movie.mpg"}, true, Action::OpenWindow, {"movie.mpg"}},
        {{"a.avi", "b.mpg", "-"}, true, Action::OpenWindow, {"a.avi", "b.mpg", "-"}},
        {{"a.avi", "--help"}, true, Action::ShowHelp, {"a.avi"}},
        {{"-h"}, false, Action::ShowHelp, {}},
        {{"--version", "--bogus"}, false, Action::ShowVersion, {}},
        {{"--bogus"}, false, Action::BadUsage, {}},
        // Before the toolkit: its own options pass; after it, what is left is unknown.
        {{"-platform", "offscreen", "a.avi"}, false, Action::OpenWindow, {"offscreen", "a.avi"}},
        {{"-x"}, true, Action::BadUsage, {}},
        {{"--", "--help", "-x"}, true, Action::OpenWindow, {"--help", "-x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const WindowCommandLine line = ParseWindowCommandLine(c.arguments, c.toolkitHasRun);
        EXPECT_EQ(line.action, c.action);
        if (c.action == Action::OpenWindow) {
            EXPECT_EQ(line.files, c.files);
        }
        EXPECT_EQ(line.error.empty(), c.action != Action::BadUsage);
    }
}

// No display at all: a program that tried to open a window would fail to start.
pvtest::CommandResult RunPortavid(const std::string& arguments) {
    return pvtest::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " +
                              Quote((pvtest::BinDir() / "portavid").string()) + " " + arguments +
                              " </dev/null");
}

TEST(WindowCommandLine, HelpAndVersionPrintAndExitWithoutAWindow) {
    const pvtest::CommandResult help = RunPortavid("--help");
    EXPECT_EQ(help.exitCode, 0) << help.output;
    EXPECT_THAT(help.output, ::testing::StartsWith("Usage: portavid [options] [FILE...]\n"));
    EXPECT_THAT(help.output, ::testing::HasSubstr("--version"));

    const pvtest::CommandResult version = RunPortavid("--version");
    EXPECT_EQ(version.exitCode, 0) << version.output;
    EXPECT_THAT(version.output, ::testing::MatchesRegex("portavid \\(Portavid Converter\\) "
                                                        "[0-9]+\\.[0-9]+(\\.[0-9]+)?\n"));

    const pvtest::CommandResult bad = RunPortavid("--frobnicate movie.avi");
    EXPECT_EQ(bad.exitCode, kBadUsageExit);
    EXPECT_EQ(bad.output, "portavid: unknown option: --frobnicate\nTry 'portavid --help'.\n");
}

} // namespace
