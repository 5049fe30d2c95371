/*
 * Compares, formats and parses the 16-byte identifier. Equality checks every field. Parsing checks
 * the whole text before it writes to out, so a rejected string never changes it.
 */
#include "platform/encoders/guid.h"

#include <cctype>
#include <cstdio>
#include <cstring>

bool Guid::IsNull() const {
    return *this == Guid{};
}

bool operator==(const Guid& a, const Guid& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

std::string Guid::ToString() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1,
                  data2, data3, data4[0], data4[1], data4[2], data4[3], data4[4], data4[5],
                  data4[6], data4[7]);
    return buf;
}

bool Guid::FromString(const std::string& input, Guid& out) {
    std::string text = input;
    // Braces are stripped only as a matched pair around exactly 36 characters; a single brace then
    // fails the length check.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, 36);
    }
    if (text.size() != 36) {
        return false;
    }
    std::string hex;
    // Dashes must sit exactly at 8, 13, 18 and 23 and nowhere else; the other 32 characters are
    // collected as hex digits.
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (text[i] == '-')) {
            return false;
        }
        if (!dash) {
            if (!std::isxdigit(static_cast<unsigned char>(text[i]))) {
                return false;
            }
            hex += text[i];
        }
    }
    // Each slice is checked hex of at most 8 digits, so stoul cannot throw; data4[i] takes digits
    // 16+2i, e.g. data4[1] from digits 18 and 19.
    auto field = [&](size_t pos, size_t len) {
        return static_cast<std::uint32_t>(std::stoul(hex.substr(pos, len), nullptr, 16));
    };
    Guid g;
    g.data1 = field(0, 8);
    g.data2 = static_cast<std::uint16_t>(field(8, 4));
    g.data3 = static_cast<std::uint16_t>(field(12, 4));
    for (size_t i = 0; i < 8; ++i) {
        g.data4[i] = static_cast<std::uint8_t>(field(16 + 2 * i, 2));
    }
    out = g;
    return true;
}
