/*
 * Filters keys typed into the file-size box, and turns its text into a stored, saved size that is
 * always in range.
 */
#include "conversion/planner/file_size_box.h"

#include "settings/store/settings.h"
#include "settings/store/whole_number.h"

namespace {

bool AcceptedSize(std::int32_t size) {
    return size >= kMinFileSize && size <= kMaxFileSize;
}

} // namespace

bool FileSizeComboKeyPress(char& key) {
    constexpr char Backspace = 8;
    constexpr char Delete = 127;
    if ((key >= '0' && key <= '9') || key == Backspace || key == Delete) {
        return true;
    }
    key = 0;
    return false;
}

std::int32_t MendedFileSize(const std::string& text) {
    if (const auto typed = ParseWholeNumber(text); typed && AcceptedSize(*typed)) {
        return *typed;
    }
    // Text "0" with MaxFileSize 700 gives 700, and with MaxFileSize 0 it gives 1.
    return AcceptedSize(MaxFileSize) ? MaxFileSize : kMinFileSize;
}

std::int32_t FileSizeComboExit(const std::string& text) {
    // MaxFileSize is set before saving, so a failing save still leaves the mended size in memory.
    MaxFileSize = MendedFileSize(text);
    SaveSettings();
    return MaxFileSize;
}
