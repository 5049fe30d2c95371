// portavid-convert: the converter without its window. See --help.

#include "app/cli/cli_run.h"
#include "app/cli/console_host.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <unistd.h>

namespace {

extern "C" void RequestStop(int) {
    ConsoleHost::StopRequested = 1;
}

} // namespace

int main(int argc, char* argv[]) {
    // Ctrl-C, Ctrl-\, a kill and a closed terminal all cancel the run, so that its files are
    // cleaned up (a core dump of a converter is of no use to its user).
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    for (int stop : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sigaction(stop, &action, nullptr);
    }
    // A reader of our messages that went away (stderr piped into "head -1") must not end the
    // run: the messages are lost, the conversion goes on.
    std::signal(SIGPIPE, SIG_IGN);

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        return RunConverterCommand(arguments, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    } catch (const std::exception& e) {
        std::cerr << FormatText(user_text::CliLine, e.what()) << std::endl;
        return cli_exit::PartFailed;
    }
}
