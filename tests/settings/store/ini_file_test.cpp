/*
 * Tests the INI layer at two levels: IniDocument parses text into sections and keys, answers Get
 * lookups and applies Set edits to the text it holds, while the profile functions read or write
 * one key straight in a file on disk. The document tests check names matched in any case, trimmed
 * blanks, first-match lookup, and that Text() gives back the original lines with only changed or
 * added keys differing. The file tests use IniFileTest's scratch folder to check that each write
 * lands at once, keeps the file's permission bits, and leaves neither a changed target nor
 * temporary files when it fails.
 */
#include "settings/store/ini_file.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using ini::IniDocument;

TEST(IniDocument, MatchesNamesWithoutRegardToCaseAndTrimsBlanks) {
    // The input mixes a comment, an upper-case section name, a padded key and value, an empty
    // value, a line with no equals sign, and one key given twice in two different cases.
    const auto doc = IniDocument::Parse("; a comment\n"
                                        "[MAIN]\n"
                                        "  maxfilesize =  120  \n"
                                        "Empty=\n"
                                        "no equals sign\n"
                                        "[Video]\n"
                                        "Bitrate=300\n"
                                        "bitrate=999\n");
    EXPECT_EQ(doc.Get("Main", "MaxFileSize"), "120");
    EXPECT_EQ(doc.Get("main", "EMPTY"), "");
    EXPECT_EQ(doc.Get("Video", "bitrate"), "300"); // the first of two wins
    // Keys belong to their section: bitrate exists only under Video, so asking Main for it gives
    // nullopt rather than the Video value.
    EXPECT_EQ(doc.Get("Main", "bitrate"), std::nullopt);
    EXPECT_EQ(doc.Get("Audio", "Volume"), std::nullopt);
    // A line without '=' defines no key, not even one named by its whole text.
    EXPECT_EQ(doc.Get("Main", "no equals sign"), std::nullopt);
}

TEST(IniDocument, SetReplacesInPlaceAddsKeysToTheirSectionAndKeepsEverythingElse) {
    auto doc = IniDocument::Parse("; keep me\n"
                                  "[Main]\n"
                                  "MaxFileSize=120\n"
                                  "Other=x\n"
                                  "\n"
                                  "[Foreign]\n"
                                  "key=value\n");
    // Set finds section and key in any case but, as the expected text shows, keeps the spelling
    // already in the file ([Main], MaxFileSize).
    doc.Set("main", "maxfilesize", "500");
    doc.Set("MAIN", "AutoPlay", "1");
    // A section that does not exist yet is appended after everything else, its header spelled as
    // passed.
    doc.Set("Audio", "Volume", "80");
    // AutoPlay lands after the last key of [Main] but before its blank line, so the blank line
    // still separates it from [Foreign].
    EXPECT_EQ(doc.Text(), "; keep me\n"
                          "[Main]\n"
                          "MaxFileSize=500\n"
                          "Other=x\n"
                          "AutoPlay=1\n"
                          "\n"
                          "[Foreign]\n"
                          "key=value\n"
                          "[Audio]\n"
                          "Volume=80\n");
}

TEST(IniDocument, KeepsWindowsLineEndsAndAByteOrderMark) {
    // Runs once without and once with the byte order mark in front; the mark and the CRLF line
    // ends must both come back unchanged from Text() after a Set.
    for (const std::string bom : {"", "\xEF\xBB\xBF"}) {
        auto doc = IniDocument::Parse(bom + "[Main]\r\nAutoPlay=0\r\n");
        EXPECT_EQ(doc.Get("Main", "AutoPlay"), "0");
        doc.Set("Main", "AutoPlay", "1");
        EXPECT_EQ(doc.Text(), bom + "[Main]\r\nAutoPlay=1\r\n");
    }
}

class IniFileTest : public ::testing::Test {
protected:
    pvtest::TempDir m_dir;
    // Initialised from m_dir, which is declared above it, so the folder already exists when this
    // initialiser runs.
    std::string m_file = m_dir.file("settings.ini");

    std::size_t FilesInFolder() const {
        // Counts the entries directly in the scratch folder, to prove no temporary files remain
        // beside the settings file.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_dir.path()), {}));
    }
};

TEST_F(IniFileTest, EachWriteLandsAtOnceAndCreatesTheFile) {
    // The file does not exist yet, so the default 7 comes back.
    EXPECT_EQ(ini::ReadProfileInt(m_file, "Main", "ScreenSize", 7), 7);
    ASSERT_TRUE(ini::WriteProfileString(m_file, "Main", "ScreenSize", "2"));
    // The write creates the file holding only the header and the key, with LF line ends.
    EXPECT_EQ(pvtest::ReadFileBytes(m_file), "[Main]\nScreenSize=2\n");
    EXPECT_EQ(ini::ReadProfileInt(m_file, "main", "screensize", 7), 2);
    ASSERT_TRUE(ini::WriteProfileString(m_file, "Video", "bitrate", "0x190"));
    // ReadProfileInt accepts hexadecimal: 0x190 is 1*256 + 9*16 = 400.
    EXPECT_EQ(ini::ReadProfileInt(m_file, "Video", "Bitrate", 0), 400);
    // Only the file itself is left in the folder: no temporary files.
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(IniFileTest, ReplacingKeepsThePermissionBits) {
    pvtest::WriteFileBytes(m_file, "[Main]\n");
    // Narrowed to owner read and write only; replacing the file must not reset these bits.
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(ini::WriteProfileString(m_file, "Main", "AutoPlay", "1"));
    EXPECT_EQ(fs::status(m_file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(IniFileTest, AFailedWriteLeavesTheFileAsItWas) {
    // A folder where the file should be: it can be neither read nor replaced, root or not.
    fs::create_directory(m_file);
    // Writing fails because a folder stands at the path, and the folder must still be there
    // afterwards.
    EXPECT_FALSE(ini::WriteProfileString(m_file, "Main", "AutoPlay", "1"));
    EXPECT_TRUE(fs::is_directory(m_file));

    // A folder that cannot exist, because its parent is a plain file.
    const std::string blocker = m_dir.file("plain");
    pvtest::WriteFileBytes(blocker, "x");
    // The parent of this path is a plain file, so no folder can be made there.
    EXPECT_FALSE(ini::WriteProfileString(blocker + "/settings.ini", "Main", "AutoPlay", "1"));
    // Two entries: the settings.ini folder and the plain file; nothing else was left behind.
    EXPECT_EQ(FilesInFolder(), 2u);
}

} // namespace
