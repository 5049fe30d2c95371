#include "conversion/planner/file_size_box.h"
#include "settings/store/settings.h"

#include "test_support.h"

#include <gtest/gtest.h>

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

TEST(FileSizeCombo, OnlyDigitsBackspaceAndDeleteGetThrough) {
    EXPECT_EQ(Type("", "12a4"), "124");
    char del = 127;
    EXPECT_TRUE(FileSizeComboKeyPress(del));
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

TEST_F(FileSizeComboExitTest, StoresTheNumberAndSaves) {
    EXPECT_EQ(FileSizeComboExit("120"), 120);
    EXPECT_EQ(MaxFileSize, 120);
    EXPECT_NE(pvtest::ReadFileBytes(SettingsFileName()).find("MaxFileSize=120\n"),
              std::string::npos);
    LoadSettings();
    EXPECT_EQ(MaxFileSize, 120);
}

// A box that does not hold a usable size is mended to the last valid size, or the smallest, and
// never raises: an emptied box must not stand between the user and a menu.
TEST_F(FileSizeComboExitTest, AnUnusableBoxKeepsTheLastValidSize) {
    const struct {
        std::string text;
        std::int32_t before;
        std::int32_t after;
    } cases[] = {{"", 60, 60},    {"0", 60, 60},      {"00", 500, 500},
                 {"12a", 60, 60}, {"9999", 60, 9999}, {"10000", 60, 60},
                 {"", 0, 1},      {"-5", 20000, 1},   {" 7", 60, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.text + "' after " + std::to_string(c.before));
        MaxFileSize = c.before;
        EXPECT_EQ(MendedFileSize(c.text), c.after);
        EXPECT_EQ(MaxFileSize, c.before); // reading alone changes nothing
        EXPECT_EQ(FileSizeComboExit(c.text), c.after);
        EXPECT_EQ(MaxFileSize, c.after);
    }
}

} // namespace
