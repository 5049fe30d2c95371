// The built-in encoder profiles: the registry editor's text format line for line, and what the
// importer makes of them.

#include "platform/registry/reg_import.h"
#include "settings/codecs/reg_templates.h"
#include "platform/registry/registry_store.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// lineCount is the template's whole length: 3 header lines, one line per value, 4 continuation
// lines and the closing empty line. For XviD that is 3 + 82 + 4 + 1 = 90.
struct TemplateCase {
    const std::vector<std::string>& (*lines)();
    const char* keyLine;
    const char* keyPath;
    size_t valueCount;
    size_t lineCount; // byte strings take three lines each
};

class RegTemplateTest : public ::testing::TestWithParam<TemplateCase> {};

// The hexadecimal part of a template line: the number of a 32-bit value, the bytes of a byte
// string, or the whole of a continuation line; empty for text values.
std::string HexDigitsOf(const std::string& line) {
    // A line that starts with two spaces continues a byte string, so everything after the indent
    // is hex.
    if (line.rfind("  ", 0) == 0) {
        return line.substr(2);
    }
    // Each marker is copied into a std::string so that size() gives the length to skip. "=dword:"
    // is tried before "=hex:". For example, "\"x\"=dword:0000000a" yields "0000000a".
    for (const std::string marker : {"=dword:", "=hex:"}) {
        if (const auto at = line.find(marker); at != std::string::npos) {
            return line.substr(at + marker.size());
        }
    }
    // A quoted text value yields an empty string, so the hex check below passes it trivially.
    return {};
}

TEST_P(RegTemplateTest, HasTheEditorsLayout) {
    const auto& lines = GetParam().lines();
    // ASSERT rather than EXPECT, because the indexing below needs at least three lines.
    ASSERT_EQ(lines.size(), GetParam().lineCount);
    EXPECT_EQ(lines[0], "Windows Registry Editor Version 5.00");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], GetParam().keyLine);
    EXPECT_EQ(lines.back(), "");
    // The loop skips the three header lines and the closing empty line.
    for (size_t i = 3; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_LE(line.size(), 80u) << line;
        if (line.rfind("  ", 0) == 0) {
            // A continuation is only valid when the line before ends in a backslash.
            EXPECT_EQ(lines[i - 1].back(), '\\') << "continuation without a backslash before";
        } else {
            EXPECT_EQ(line[0], '"') << line;
        }
        if (line.find("=dword:") != std::string::npos) {
            // "=dword:" is 7 characters; with 8 digits after it, the marker's position must lie
            // exactly 15 characters from the end.
            EXPECT_EQ(line.size() - line.find("=dword:"), 15u) << "eight hex digits: " << line;
        }
        // Commas separate the bytes of a byte string and a backslash ends a continued line, so
        // both are allowed beside lower-case hex digits.
        EXPECT_EQ(HexDigitsOf(line).find_first_not_of("0123456789abcdef,\\"), std::string::npos)
            << "lower-case hexadecimal: " << line;
    }
}

TEST_P(RegTemplateTest, ImportsIntoTheStoreWithEveryValue) {
    pvtest::TempDir dir;
    const std::string regFile = dir.file("profile.reg");
    // WriteRegFile ends every line with CRLF. The 36-character header plus CRLF makes the 38 bytes
    // checked next.
    ASSERT_TRUE(WriteRegFile(regFile, GetParam().lines()));
    const std::string bytes = pvtest::ReadFileBytes(regFile);
    EXPECT_EQ(bytes.substr(0, 38), "Windows Registry Editor Version 5.00\r\n");
    // The last template line is empty, so the file ends with two CRLFs in a row.
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\n\r\n") << "the final empty line";

    registry::RegistryStore store(dir.file("registry.reg"));
    // A return value of 0 means success, here and in the store calls below.
    ASSERT_EQ(registry::ImportRegFile(store, regFile), 0);
    std::unique_ptr<registry::RegistryKey> key;
    ASSERT_EQ(store.OpenKey(GetParam().keyPath, registry::Access::ReadOnly, false, key), 0);
    std::vector<registry::Value> values;
    ASSERT_EQ(key->ReadAll(values), 0);
    EXPECT_EQ(values.size(), GetParam().valueCount);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, RegTemplateTest,
    ::testing::Values(TemplateCase{XvidRegMemo, "[HKEY_CURRENT_USER\\Software\\GNU\\XviD]",
                                   "\\Software\\GNU\\XviD", 82, 3 + 82 + 4 + 1},
                      TemplateCase{DivxRegMemo,
                                   "[HKEY_CURRENT_USER\\Software\\DivXNetworks\\DivX4Windows]",
                                   "\\Software\\DivXNetworks\\DivX4Windows", 68, 3 + 68 + 4 + 1}),
    [](const ::testing::TestParamInfo<TemplateCase>& testInfo) {
        // The suite is named by value count, since 82 belongs only to the XviD case and 68 to the
        // DivX one.
        return std::string(testInfo.param.valueCount == 82 ? "Xvid" : "Divx");
    });

// Both templates are imported as text into one store. Each is rebuilt by joining its lines with
// CRLF, as WriteRegFile would write them.
TEST(RegTemplates, ValuesReadBackAsTheProfilesGiveThem) {
    pvtest::TempDir dir;
    registry::RegistryStore store(dir.file("registry.reg"));
    for (const auto* lines : {&XvidRegMemo(), &DivxRegMemo()}) {
        std::string text;
        for (const std::string& line : *lines) {
            text += line + "\r\n";
        }
        ASSERT_EQ(registry::ImportRegText(store, text), 0);
    }
    std::unique_ptr<registry::RegistryKey> xvid, divx;
    // These paths have no leading backslash, unlike the parameterised cases; both forms are
    // expected to open the same key.
    ASSERT_EQ(store.OpenKey("Software\\GNU\\XviD", registry::Access::ReadOnly, false, xvid), 0);
    ASSERT_EQ(store.OpenKey("Software\\DivXNetworks\\DivX4Windows", registry::Access::ReadOnly,
                            false, divx),
              0);
    std::vector<registry::Value> all;
    ASSERT_EQ(xvid->ReadAll(all), 0);
    // ReadAll keeps the template's order, so the positions 53 and 70 pin where those values sit.
    EXPECT_EQ(all.front().name, "mode");
    EXPECT_EQ(all[53].name, "max_key_interval");
    EXPECT_EQ(all[70].name, "profile");
    EXPECT_EQ(all.back().name, "zone0_bvop_threshold");

    registry::Value v;
    ASSERT_EQ(xvid->ReadValue("stats", v), 0);
    // The literal holds a single backslash, so this checks the string after the importer has
    // unescaped it.
    EXPECT_EQ(v.text, "\\video.pass");
    ASSERT_EQ(xvid->ReadValue("profile", v), 0);
    EXPECT_EQ(v.text, "AS @ L5");
    ASSERT_EQ(xvid->ReadValue("qmatrix_intra", v), 0);
    // This byte string runs over continuation lines and must come back joined as 64 bytes. Its
    // first, middle and last bytes are checked.
    ASSERT_EQ(v.bytes.size(), 64u);
    EXPECT_EQ(v.bytes.front(), 0x08);
    EXPECT_EQ(v.bytes[24], 0x15);
    EXPECT_EQ(v.bytes.back(), 0x2d);
    ASSERT_EQ(xvid->ReadValue("qmatrix_inter", v), 0);
    EXPECT_EQ(v.bytes.back(), 0x21);
    std::uint32_t n = 0;
    ASSERT_EQ(xvid->ReadDWord("target_size", n), 0);
    EXPECT_EQ(n, 665600u);

    ASSERT_EQ(divx->ReadDWord("5.0 Preprocessing Mode", n), 0);
    // A DWord with every bit set must survive import as an unsigned value.
    EXPECT_EQ(n, 0xffffffffu);
    ASSERT_EQ(divx->ReadDWord("VBV Channel Bitrate", n), 0);
    EXPECT_EQ(n, 6951200u);
    ASSERT_EQ(divx->ReadValue("Nth Pass debug file name", v), 0);
    EXPECT_EQ(v.text, "c:\\newrc.txt");
    ASSERT_EQ(divx->ReadValue("Psychovisual Strength - Macroblock level", v), 0);
    EXPECT_EQ(v.text, "0.200000");
    ASSERT_EQ(divx->ReadValue("Inter quant matrix", v), 0);
    // The whole byte string is compared: 64 zero bytes.
    EXPECT_EQ(v.bytes, std::vector<std::uint8_t>(64, 0));
}

} // namespace
