// portavid-convert: the converter without its window. See --help.

#include "app/cli/cli_run.h"
#include "app/cli/console_host.h"

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace {

extern "C" void RequestStop(int) {
    ConsoleHost::StopRequested = 1;
}

} // namespace

int main(int argc, char* argv[]) {
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunConverterCommand(arguments, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
