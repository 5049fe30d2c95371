/*
 * Tests the whole-number parser: ParseWholeNumber gives an int32 for decimal or hexadecimal text
 * with an optional sign and leading blanks, and nullopt for anything else, while StrToInt throws
 * EConvertError quoting the text.
 */
#include "settings/store/whole_number.h"

#include <gtest/gtest.h>

namespace {

struct NumberCase {
    const char* text;
    std::optional<std::int32_t> value;
};

TEST(WholeNumber, ReadsDecimalAndHexadecimalAndRejectsTheRest) {
    // 0xFFFFFFFF reads as -1, so hexadecimal fills all 32 bits, while decimal 2147483648 and
    // hexadecimal 0x100000000 are rejected as too large; leading blanks are allowed, trailing ones
    // are not.
    const NumberCase cases[] = {
        {"0", 0},
        {"400", 400},
        {"-5", -5},
        {"+7", 7},
        {"  12", 12},
        {"0x190", 400},
        {"0X190", 400},
        {"0xff", 255},
        {"-0x10", -16},
        {"0xFFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"0x100000000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"yes", std::nullopt},
        {"12a", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"0x19g", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseWholeNumber(c.text), c.value) << "text: '" << c.text << "'";
    }
}

TEST(WholeNumber, StrToIntNamesTheTextInItsError) {
    EXPECT_EQ(StrToInt("124"), 124);
    for (const std::string text : {"", "12a", "abc"}) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const EConvertError& e) {
            // The message quotes the text exactly, even when it is empty.
            EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
        }
    }
}

} // namespace
