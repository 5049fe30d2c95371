#pragma once

// Reading whole numbers from text the way the settings file and the file-size box expect:
// optional leading blanks, an optional sign, then decimal digits or "0x"/"0X" and hexadecimal
// digits, and nothing after them. The value must fit in 32 bits (hexadecimal may use all 32
// bits, so "0xFFFFFFFF" is -1).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The integer-conversion error, with the text "'<text>' is not a valid integer value".
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The value of the text, or nothing when it is not a whole number.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

// The value of the text; raises EConvertError when it is not a whole number.
std::int32_t StrToInt(const std::string& text);
