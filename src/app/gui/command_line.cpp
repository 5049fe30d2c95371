/*
 * Turns the window's arguments into one action and a list of files in a single pass. The first
 * help, version or unknown option ends the scan and decides the action, so files seen before it
 * are collected but not used. main calls it twice: once before the toolkit starts and once after
 * the toolkit has taken its own options out.
 */
#include "app/gui/command_line.h"

#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"
#include "platform/version/version.h"

WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& arguments,
                                         bool toolkitHasRun) {
    WindowCommandLine line;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        // A lone "-" or an empty argument is a file, and so is everything after "--". For example,
        // "a.vob -- -x.vob" gives two files.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            line.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            line.action = WindowCommandLine::Action::ShowHelp;
            return line;
        } else if (argument == "--version") {
            line.action = WindowCommandLine::Action::ShowVersion;
            return line;
        } else if (argument[1] == '-' || toolkitHasRun) {
            line.action = WindowCommandLine::Action::BadUsage;
            line.error = FormatText(user_text::GuiUnknownOption, argument.c_str());
            return line;
        }
    }
    return line;
}

std::string WindowUsage() {
    return user_text::GuiUsage;
}

std::string WindowVersion() {
    return FormatText(user_text::GuiVersion, program_version::Version);
}
