// Encoder profiles in the registry store: the import of the built-in profile and the bit rate
// written into it.

#include "platform/registry/registry_store.h"
#include "platform/user_texts/tell_user.h"
#include "settings/codecs/codec_config.h"
#include "settings/store/settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

// Index 0 of ApplyEncoderSettings writes under XvidKey and index 1 under DivxKey, as the tests
// below use them.
const char* const XvidKey = "\\Software\\GNU\\XviD";
const char* const DivxKey = "\\Software\\DivXNetworks\\DivX4Windows";

// A private registry store and program folder; error boxes are collected.
class CodecConfigTest : public ::testing::Test {
protected:
    // The store's folder follows XDG_CONFIG_HOME, as the unwritable-store test relies on, so each
    // test gets its own store. AppDir is where temp.reg would appear, and the tests check that it
    // is gone after each call.
    CodecConfigTest() {
        ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
        AppDir = dir.path().string() + "/";
        SetErrorBoxHandler([this](const std::string& text) { errorBoxes.push_back(text); });
    }
    // The handler and the variable are cleared so that later tests see neither.
    ~CodecConfigTest() override {
        SetErrorBoxHandler({});
        ::unsetenv("XDG_CONFIG_HOME");
    }

    std::unique_ptr<registry::RegistryKey> Key(const char* path, bool create = false) {
        std::unique_ptr<registry::RegistryKey> key;
        registry::RegistryStore::CurrentUser().OpenKey(path, registry::Access::FullAccess, create,
                                                       key);
        return key;
    }
    std::uint32_t DWord(const char* path, const char* name) {
        // This distinctive value is returned when the key or value is missing, so a missing value
        // can't match a real setting.
        std::uint32_t v = 0xDEADBEEF;
        if (auto key = Key(path)) {
            key->ReadDWord(name, v);
        }
        return v;
    }

    pvtest::TempDir dir;
    std::vector<std::string> errorBoxes;
};

TEST_F(CodecConfigTest, FirstWriteImportsTheProfileThenOnlyWritesTheBitRate) {
    // The first call imports the whole built-in profile, then writes the rate: bitrate 400, the
    // two-pass switch 1, and the profile's other values such as motion_search 6.
    EXPECT_TRUE(ApplyEncoderSettings(0, 400));
    EXPECT_EQ(DWord(XvidKey, "bitrate"), 400u);
    EXPECT_EQ(DWord(XvidKey, "use_2pass_bitrate"), 1u);
    EXPECT_EQ(DWord(XvidKey, "motion_search"), 6u) << "the rest of the profile is in place";
    EXPECT_FALSE(std::filesystem::exists(AppDir + "temp.reg"));
    EXPECT_TRUE(errorBoxes.empty());

    // The user's own settings survive the next conversion.
    Key(XvidKey)->WriteDWord("motion_search", 3);
    EXPECT_TRUE(ApplyEncoderSettings(0, 85));
    EXPECT_EQ(DWord(XvidKey, "motion_search"), 3u);
    EXPECT_EQ(DWord(XvidKey, "bitrate"), 85u);
}

TEST_F(CodecConfigTest, IncompleteProfileIsImportedAgain) {
    auto key = Key(XvidKey, true);
    key->WriteDWord("bitrate", 900);
    key->WriteString("profile", "mine");
    key->WriteDWord("mode", 5);
    // A key without max_key_interval is imported again in full. That overwrites mode 5 with 0 and
    // adds max_key_interval 300, and only then is bitrate set to 400.
    ApplyEncoderSettings(0, 400); // no max_key_interval: counts as absent
    EXPECT_EQ(DWord(XvidKey, "mode"), 0u);
    EXPECT_EQ(DWord(XvidKey, "max_key_interval"), 300u);
    EXPECT_EQ(DWord(XvidKey, "bitrate"), 400u);
}

TEST_F(CodecConfigTest, TheDialogsDivxRate) {
    ApplyEncoderSettings(1, 500);
    // Index 1 stores the rate times 1000, so 500 becomes 500000 under the name Bitrate.
    // ReadRegistryInt finds it by "bitrate", so names match regardless of case. It returns the
    // given default for a missing value or key.
    EXPECT_EQ(DWord(DivxKey, "Bitrate"), 500000u) << "DivX counts bit/s";
    EXPECT_EQ(ReadRegistryInt(DivxKey, "bitrate", 7), 500000);
    std::vector<registry::Value> values;
    Key(DivxKey)->ReadAll(values);
    EXPECT_EQ(values.front().name, "Bitrate") << "the profile's own spelling is kept";
    EXPECT_EQ(ReadRegistryInt(DivxKey, "no such value", 7), 7);
    EXPECT_EQ(ReadRegistryInt("\\Software\\Nobody", "bitrate", -3), -3);
}

TEST_F(CodecConfigTest, TwoPassSwitchOfTheWrongTypeRaises) {
    ApplyEncoderSettings(0, 400);
    // A string where the switch's number is expected makes the next call throw ERegistryException
    // naming the value.
    Key(XvidKey)->WriteString("use_2pass_bitrate", "yes");
    try {
        ApplyEncoderSettings(0, 400);
        FAIL() << "no error raised";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'use_2pass_bitrate'");
    }
}

TEST_F(CodecConfigTest, UnwritableStoreShowsTheErrorBoxAndReturns) {
    // A store whose folder cannot exist: below a plain file.
    pvtest::WriteFileBytes(dir.file("plain"), "x");
    ::setenv("XDG_CONFIG_HOME", dir.file("plain").c_str(), 1);
    bool written = true;
    EXPECT_NO_THROW(written = ApplyEncoderSettings(0, 400));
    EXPECT_FALSE(written);
    EXPECT_EQ(errorBoxes,
              std::vector<std::string>{"Can't set video codec properties (no permissions?)"});
    EXPECT_FALSE(std::filesystem::exists(AppDir + "temp.reg"));
}

TEST_F(CodecConfigTest, ImportsSideBySideEachGetTheirWholeProfile) {
    std::vector<std::thread> converters;
    // Six threads alternate between the two profiles. Each key must end with its full value count,
    // 82 and 68, and no temp.reg may be left, so imports running side by side neither lose values
    // nor leave the shared file behind.
    for (int i = 0; i < 6; ++i) {
        converters.emplace_back([i] { ApplyEncoderSettings(i % 2, 300); });
    }
    for (auto& t : converters) {
        t.join();
    }
    for (const auto& [path, count] : {std::pair{XvidKey, 82u}, std::pair{DivxKey, 68u}}) {
        std::vector<registry::Value> values;
        ASSERT_TRUE(Key(path));
        Key(path)->ReadAll(values);
        EXPECT_EQ(values.size(), count) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(AppDir + "temp.reg"));
}

} // namespace
