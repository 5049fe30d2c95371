/*
 * Runs make_dvd.sh under bash for the given folder and fails the current test, showing the
 * script's output, when it exits nonzero.
 */
#include "dvd_maker.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace pvtest {

bool MakeDvd(const std::string& folder, bool iso) {
    const CommandResult made =
        RunCommand("bash " + Quote((SourceDir() / "tests/support/make_dvd.sh").string()) + " " +
                   Quote(folder) + (iso ? " --iso" : "") + " 2>&1");
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return made.exitCode == 0;
}

} // namespace pvtest
