/*
 * Tests loading text in the registry editor's export format into a RegistryStore that is kept in a
 * file in a temporary folder. The fixture's Read opens a key read-only and returns one value,
 * recording a failure if either step does not succeed. The first test imports a profile with CR LF
 * line ends, doubled backslashes and a byte list continued over two lines, then imports it again
 * with LF ends. The second imports text with another root, deletions and malformed lines and
 * checks which values and keys remain.
 */
#include "platform/registry/reg_import.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace registry;

namespace {

struct RegImportTest : ::testing::Test {
    pvtest::TempDir dir;
    // Declared after dir, so dir is built first and its path exists when the store is constructed.
    RegistryStore store{dir.file("registry.reg")};

    Value Read(const std::string& key, const std::string& name) {
        std::unique_ptr<RegistryKey> k;
        Value v;
        EXPECT_EQ(store.OpenKey(key, Access::ReadOnly, false, k), result::Ok);
        if (k) {
            EXPECT_EQ(k->ReadValue(name, v), result::Ok) << name;
        }
        // If the key cannot be opened, a default Value comes back after the failure is recorded.
        return v;
    }
};

// The shape of the encoder profiles: CR LF lines, doubled backslashes, byte lists continued.
const char* const kProfile =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\GNU\\XviD]\r\n"
    "\"mode\"=dword:00000000\r\n"
    "\"bitrate\"=dword:000002bc\r\n"
    "\"profile\"=\"AS @ L5\"\r\n"
    "\"stats\"=\"\\\\video.pass\"\r\n"
    "\"qmatrix_intra\"=hex:08,11,12,13,15,17,19,1b,11,12,13,15,17,19,1b,1c,14,15,16,17,\\\r\n"
    "  18,1a,1c,1e\r\n"
    "\"5.0 Preprocessing Mode\"=dword:ffffffff\r\n"
    "\r\n";

TEST_F(RegImportTest, ImportsTheProfileFormat) {
    std::string file = dir.file("temp.reg");
    pvtest::WriteFileBytes(file, kProfile);
    ASSERT_EQ(ImportRegFile(store, file), result::Ok);
    // A leading backslash on the key and a differently cased value name still find the value;
    // dword 000002bc is 700.
    EXPECT_EQ(Read("\\Software\\GNU\\XviD", "BITRATE").dword, 700u);
    EXPECT_EQ(Read("Software\\GNU\\XviD", "profile").text, "AS @ L5");
    // The doubled backslash in the file becomes one.
    EXPECT_EQ(Read("Software\\GNU\\XviD", "stats").text, "\\video.pass");
    Value matrix = Read("Software\\GNU\\XviD", "qmatrix_intra");
    EXPECT_EQ(matrix.type, ValueType::Binary);
    // Twenty bytes on the first line and four on the continuation line make 24.
    ASSERT_EQ(matrix.bytes.size(), 24u);
    EXPECT_EQ(matrix.bytes[0], 0x08);
    EXPECT_EQ(matrix.bytes[23], 0x1e);
    EXPECT_EQ(Read("Software\\GNU\\XviD", "5.0 Preprocessing Mode").dword, 0xffffffffu);

    // The same text with LF line ends imports the same, and values not named stay.
    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(store.OpenKey("Software\\GNU\\XviD", Access::FullAccess, false, key), result::Ok);
    // This value is absent from the profile, so the re-import must leave it in place.
    ASSERT_EQ(key->WriteDWord("use_2pass_bitrate", 1), result::Ok);
    std::string lf = kProfile;
    // Removing every CR leaves the same content with LF line ends.
    std::erase(lf, '\r');
    ASSERT_EQ(ImportRegText(store, lf), result::Ok);
    EXPECT_EQ(Read("Software\\GNU\\XviD", "use_2pass_bitrate").dword, 1u);
    EXPECT_EQ(Read("Software\\GNU\\XviD", "qmatrix_intra").bytes.size(), 24u);
}

TEST_F(RegImportTest, DeletesOtherRootsAndBadInput) {
    // Gives the baseline that the second import changes.
    ASSERT_EQ(ImportRegText(store, kProfile), result::Ok);
    const std::string text = "Windows Registry Editor Version 5.00\n\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\GNU\\XviD]\n"
                             "\"bitrate\"=dword:00000001\n\n"
                             "[HKEY_CURRENT_USER\\Software\\GNU\\XviD]\n"
                             "\"mode\"=-\n"
                             "\"broken\"=dword:zz\n"
                             "garbage line\n"
                             "@=\"default\"\n\n"
                             "[-HKEY_CURRENT_USER\\Software\\Other]\n";
    ASSERT_EQ(ImportRegText(store, text), result::Ok);
    // The HKEY_LOCAL_MACHINE section is skipped, so bitrate keeps the 700 from the profile.
    EXPECT_EQ(Read("Software\\GNU\\XviD", "bitrate").dword, 700u); // other root skipped
    // "@" sets the value with the empty name.
    EXPECT_EQ(Read("Software\\GNU\\XviD", "").text, "default");
    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(store.OpenKey("Software\\GNU\\XviD", Access::ReadOnly, false, key), result::Ok);
    // "=-" deletes mode; the dword with bad digits is not stored, and neither it nor the garbage
    // line fails the import.
    EXPECT_FALSE(key->HasValue("mode"));
    EXPECT_FALSE(key->HasValue("broken"));

    // Text without the header line is rejected as a whole.
    ASSERT_EQ(ImportRegText(store, "[HKEY_CURRENT_USER\\Software\\GNU]\n"),
              result::InvalidFileFormat);
    EXPECT_EQ(ImportRegFile(store, dir.file("missing.reg")), result::FileNotFound);
    // A bracketed key starting with "-" removes that key together with the keys beneath it.
    ASSERT_EQ(ImportRegText(store, "Windows Registry Editor Version 5.00\n\n"
                                   "[-HKEY_CURRENT_USER\\Software\\GNU]\n"),
              result::Ok);
    EXPECT_FALSE(store.KeyExists("Software\\GNU\\XviD"));
}

} // namespace
