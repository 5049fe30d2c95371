#pragma once

// A 16-byte class or category identifier, laid out like the platform's GUID.

#include <cstdint>
#include <string>

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    bool IsNull() const;
    friend bool operator==(const Guid& a, const Guid& b);

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
    std::string ToString() const;
    // Parses the form above (braces optional, any case); false leaves out untouched.
    static bool FromString(const std::string& text, Guid& out);
};
