#pragma once

// The maximum-file-size box: only digits and backspace may be typed, and leaving the box stores
// its number in MaxFileSize and saves the settings.

#include <string>

// Clears key (sets it to 0) unless it is '0'..'9' or backspace (8); returns whether it was kept.
bool FileSizeComboKeyPress(char& key);

// MaxFileSize := text as a decimal integer (no range check), then SaveSettings. Raises
// EConvertError ("'<text>' is not a valid integer value") and changes nothing when the text is
// not a whole number; a failing save raises ESettingsWriteError.
void FileSizeComboExit(const std::string& text);
