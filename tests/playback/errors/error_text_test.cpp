/*
 * Checks ErrorDisplayText from the playback error header against the same cases as the user-texts
 * test: a full stop follows only when the last byte sorts above '.', and an empty message stays
 * empty.
 */
#include "playback/errors/error_text.h"

#include <gtest/gtest.h>

TEST(ErrorDisplayText, FullStopAfterCharactersThatSortAfterIt) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Unable to write to /x/PortavidConverter.ini",
         "Unable to write to /x/PortavidConverter.ini."},
        {"'' is not a valid integer value", "'' is not a valid integer value."},
        {"Unspecified error ($80004005).", "Unspecified error ($80004005)."},
        {"Size 42", "Size 42."},
        {"Look (here)", "Look (here)"},
        {"Stop!", "Stop!"},
        {"Why?", "Why?."},
        {"ends in a slash/", "ends in a slash/."},
        {"caf\xc3\xa9", "caf\xc3\xa9."},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorDisplayText(c.message), c.shown) << c.message;
    }
}
