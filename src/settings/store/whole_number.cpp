/*
 * Turns text into a 32-bit whole number in one left-to-right pass: blanks, then the sign, then the
 * "0x" prefix, then the digits. The value is built up in 64 bits and checked against a limit after
 * every digit. ParseWholeNumber reports failure as an empty optional; StrToInt turns that failure
 * into EConvertError.
 */
#include "settings/store/whole_number.h"

#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <cctype>

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    // Needs two characters left, so a lone "0" is read as decimal zero.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Empty text, blanks only, a bare sign or a bare "0x" all end here.
    if (i == text.size()) {
        return std::nullopt;
    }
    // Accumulate in 64 bits; both limits below are far from overflowing it.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int digit;
        // The byte is cast to unsigned char first, because isdigit and isxdigit are undefined for
        // negative char values.
        if (std::isdigit(c)) {
            digit = c - '0';
        } else if (hex && std::isxdigit(c)) {
            digit = std::tolower(c) - 'a' + 10;
        } else {
            return std::nullopt;
        }
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        // With the per-digit check the value never goes past 16 times the limit, so 64 bits cannot
        // overflow.
        if (value > limit) {
            return std::nullopt;
        }
    }
    const auto bits = static_cast<std::uint32_t>(value);
    // The sign is applied in unsigned arithmetic, so "-2147483648" gives 0x80000000 without signed
    // overflow, and "-0x1" gives 0xFFFFFFFF, which is -1.
    const auto result = static_cast<std::int32_t>(negative ? 0u - bits : bits);
    return result;
}

std::int32_t StrToInt(const std::string& text) {
    if (const auto value = ParseWholeNumber(text)) {
        return *value;
    }
    throw EConvertError(FormatText(user_text::NotAnInteger, text.c_str()));
}
