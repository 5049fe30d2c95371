#pragma once

// portavid-convert from its arguments to its exit status: loads the settings, applies the
// options for this run, probes the source, checks the output names and runs the conversion with
// a console host. Output goes to err.

#include <iosfwd>
#include <string>
#include <vector>

namespace cli_exit {
constexpr int Complete = 0;
constexpr int PartFailed = 1;
constexpr int BadUsage = 2;
constexpr int Cancelled = 130;
} // namespace cli_exit

int RunConverterCommand(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err, bool errIsTerminal);
