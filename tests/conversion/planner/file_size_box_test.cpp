#include "conversion/planner/file_size_box.h"
#include "settings/store/settings.h"
#include "settings/store/whole_number.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Types keys into a box that holds text, as the window's editable drop-down would.
std::string Type(std::string box, const std::string& keys) {
    for (char key : keys) {
        if (FileSizeComboKeyPress(key)) {
            if (key == 8) {
                if (!box.empty()) {
                    box.pop_back();
                }
            } else {
                box += key;
            }
        }
    }
    return box;
}

TEST(FileSizeCombo, OnlyDigitsAndBackspaceGetThrough) {
    EXPECT_EQ(Type("", "12a4"), "124");
    EXPECT_EQ(Type("250", "\b\b6 -x.0"), "260");
    char letter = 'a';
    EXPECT_FALSE(FileSizeComboKeyPress(letter));
    EXPECT_EQ(letter, 0);
}

class FileSizeComboExitTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramFilePath(m_dir.file("portavid"));
        LoadSettings();
    }
    void TearDown() override { SetProgramFilePath({}); }
    pvtest::TempDir m_dir;
};

TEST_F(FileSizeComboExitTest, StoresTheNumberWithoutRangeCheckAndSaves) {
    FileSizeComboExit("0");
    EXPECT_EQ(MaxFileSize, 0);
    EXPECT_NE(pvtest::ReadFileBytes(SettingsFileName()).find("MaxFileSize=0\n"), std::string::npos);
    LoadSettings();
    EXPECT_EQ(MaxFileSize, 250); // corrected at the next start

    FileSizeComboExit("120");
    LoadSettings();
    EXPECT_EQ(MaxFileSize, 120);
}

TEST_F(FileSizeComboExitTest, AnEmptyBoxIsAnErrorThatChangesNothing) {
    MaxFileSize = 60;
    try {
        FileSizeComboExit("");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'' is not a valid integer value");
    }
    EXPECT_EQ(MaxFileSize, 60);
    EXPECT_FALSE(std::filesystem::exists(SettingsFileName())); // nothing saved
}

} // namespace
