#pragma once

// JPEG pictures to and from plain 8-bit RGB pixels, through libjpeg. Failures (a damaged or
// foreign file) are reported, never fatal: libjpeg's own error exit is replaced.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace jpeg {

// Rows from the top, three bytes (red, green, blue) per pixel, no padding.
struct RgbPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

// Decodes a whole JPEG file held in memory. Returns false and describes the fault in `error`.
bool Decode(std::span<const std::uint8_t> file, RgbPixels& out, std::string& error);

// Encodes pixels as a baseline JFIF file of the given quality (1..100).
bool Encode(const RgbPixels& pixels, int quality, std::vector<std::uint8_t>& file,
            std::string& error);

} // namespace jpeg
