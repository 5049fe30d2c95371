#include "conversion/planner/file_size_box.h"

#include "settings/store/settings.h"
#include "settings/store/whole_number.h"

bool FileSizeComboKeyPress(char& key) {
    constexpr char Backspace = 8;
    if ((key >= '0' && key <= '9') || key == Backspace) {
        return true;
    }
    key = 0;
    return false;
}

void FileSizeComboExit(const std::string& text) {
    MaxFileSize = StrToInt(text);
    SaveSettings();
}
