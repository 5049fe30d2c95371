#pragma once

// The command line of `portavid`, the window: files to open, and the two options every program
// of a desktop answers without showing a window (--help, --version). Read before the window
// system starts, so that both work without a display. Options of the toolkit itself (a single
// dash, such as -platform or -style) are left to the toolkit, which takes them out; whatever
// single-dash argument remains after it is unknown as well.

#include <string>
#include <vector>

struct WindowCommandLine {
    enum class Action { OpenWindow, ShowHelp, ShowVersion, BadUsage };
    Action action = Action::OpenWindow;
    std::vector<std::string> files; // in the order given
    std::string error;              // for BadUsage: what was wrong, as the console shows it
};

// `arguments` without the program's name. "--" ends the options: what follows is a file even
// when it starts with a dash. `toolkitHasRun` says whether the toolkit has taken its own
// options out; before, a single-dash argument is passed over as the toolkit's.
WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& arguments,
                                         bool toolkitHasRun);

// The text of --help and of --version.
std::string WindowUsage();
std::string WindowVersion();

// Exit status of a command line that cannot be used.
inline constexpr int kBadUsageExit = 2;
