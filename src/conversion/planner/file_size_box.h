#pragma once

// The maximum-file-size box: only digits, backspace and delete may be typed, and leaving the box
// (or a command that reads it) stores its number in MaxFileSize and saves the settings. A box
// that does not hold a usable size is mended rather than refused: an emptied box must never
// stand between the user and a menu or the close box.

#include <cstdint>
#include <string>

// The smallest and largest sizes the box accepts, in megabytes (those the settings file keeps).
inline constexpr std::int32_t kMinFileSize = 1;
inline constexpr std::int32_t kMaxFileSize = 9999;

// Clears key (sets it to 0) unless it is '0'..'9', backspace (8) or delete (127); returns whether
// it was kept.
bool FileSizeComboKeyPress(char& key);

// The size the box stands for: its text as a decimal number when that is a size the box accepts,
// otherwise the last valid size (MaxFileSize), or the smallest size when even that is not one.
std::int32_t MendedFileSize(const std::string& text);

// MaxFileSize := MendedFileSize(text), then SaveSettings; returns the size, which the box then
// shows. Raises only the error of a failing save.
std::int32_t FileSizeComboExit(const std::string& text);
