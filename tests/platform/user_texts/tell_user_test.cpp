/*
 * Tests the user-facing error helpers. ErrorDisplayText adds a full stop to a message, and
 * ShowErrorBox sends text to a registered handler or else to standard error.
 * HandleApplicationException passes the exception being handled to a registered handler or else
 * prints it. Passing an empty function to either setter removes the handler.
 */
#include "platform/user_texts/tell_user.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

// A full stop is added only when the last byte sorts above '.'. The characters '?', '/', digits
// and letters do; ')', '!' and '.' do not. The last byte of é, 0xA9, also counts as above, and an
// empty message stays empty.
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

TEST(ShowErrorBox, GoesToTheRegisteredBoxElseToStandardError) {
    std::vector<std::string> shown;
    SetErrorBoxHandler([&](const std::string& text) { shown.push_back(text); });
    ShowErrorBox("This codec has no property page");
    SetErrorBoxHandler({});
    EXPECT_EQ(shown, std::vector<std::string>{"This codec has no property page"});

    testing::internal::CaptureStderr();
    ShowErrorBox("This codec has no property page");
    // Without a handler, the text goes to standard error after "Error: " and ends with a newline.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: This codec has no property page\n");
}

TEST(HandleApplicationException, PassesTheErrorOnAndNamesAnUnknownOne) {
    std::vector<std::string> shown;
    SetApplicationExceptionHandler([&](const std::exception& e) { shown.push_back(e.what()); });
    try {
        throw std::runtime_error("Unable to write to /x/PortavidConverter.ini");
    } catch (...) {
        // It works from the exception currently being handled, so it is called inside the catch
        // block.
        HandleApplicationException();
    }
    try {
        throw 42;
    } catch (...) {
        // A thrown value that is not a std::exception reaches the handler as Unknown error.
        HandleApplicationException();
    }
    SetApplicationExceptionHandler({});
    EXPECT_EQ(shown, (std::vector<std::string>{"Unable to write to /x/PortavidConverter.ini",
                                               "Unknown error"}));

    testing::internal::CaptureStderr();
    try {
        throw std::runtime_error("Not enough timers available");
    } catch (...) {
        HandleApplicationException();
    }
    // Without a handler the message is printed bare, with no "Error: " prefix.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Not enough timers available\n");
}
