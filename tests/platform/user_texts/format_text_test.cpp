/*
 * Tests FormatText, which fills printf-style placeholders in a user text and returns a string as
 * long as the result needs.
 */
#include "platform/user_texts/format_text.h"

#include "platform/user_texts/user_texts.h"

#include <gtest/gtest.h>

#include <string>

TEST(FormatText, FillsThePlaceholdersOfATableText) {
    EXPECT_EQ(FormatText(user_text::ClipSplit, 3, "0:01:05"),
              "Split entire clip for conversion to 3 equal parts, 0:01:05 each");
    // 45.06 is shown with one decimal, as 45.1.
    EXPECT_EQ(FormatText(user_text::PartProgressLabel, 2, 45.06), "Part 2 (45.1 %)");
    EXPECT_EQ(FormatText(user_text::PlatformFailure, "Unspecified error", 0x80004005u),
              "Unspecified error ($80004005).");
}

TEST(FormatText, KeepsATextOfAnyLengthWhole) {
    // File names make texts far longer than any fixed buffer would hold.
    const std::string name = "/media/" + std::string(5000, 'x') + ".avi";
    const std::string text = FormatText(user_text::OutputWouldReplaceSource, name.c_str());
    EXPECT_EQ(text, "The output file " + name + " would replace the source file");
}

TEST(FormatText, AnEmptyResultIsEmpty) {
    // An empty result gives an empty string, not a failure.
    EXPECT_EQ(FormatText("%s", ""), "");
}
