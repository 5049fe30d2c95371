// Encoder profiles in the registry store and the encoder lookup by name.

#include "settings/codecs/codec_config.h"
#include "settings/codecs/error_box.h"
#include "conversion/planner/plan.h"
#include "platform/registry/registry_store.h"
#include "settings/store/settings.h"
#include "test_support.h"
#include "platform/encoders/video_compressor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

const char* const XvidKey = "\\Software\\GNU\\XviD";
const char* const DivxKey = "\\Software\\DivXNetworks\\DivX4Windows";

// A private registry store and program folder; error boxes are collected.
class CodecConfigTest : public ::testing::Test {
protected:
    CodecConfigTest() {
        ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
        AppDir = dir.path().string() + "/";
        MaxFileSize = 250;
        VideoBitRate = 400;
        AudioBitRate = 48;
        Codec = 0;
        ReduceFramesThreshold = 18;
        MovieFrameRate = 25; // output 12.5 fps: 4 kbit/s of chunk headers and indexes
        SetErrorBoxHandler([this](const std::string& text) { errorBoxes.push_back(text); });
    }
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
        std::uint32_t v = 0xDEADBEEF;
        if (auto key = Key(path)) {
            key->ReadDWord(name, v);
        }
        return v;
    }

    pvtest::TempDir dir;
    std::vector<std::string> errorBoxes;
};

TEST_F(CodecConfigTest, FirstConversionImportsTheProfileThenOnlyWritesTheBitRate) {
    ApplyEncoderSettings(600, false);
    EXPECT_EQ(DWord(XvidKey, "bitrate"), 400u) << "min(FitBitRate(600) = 3366, VideoBitRate)";
    EXPECT_EQ(DWord(XvidKey, "use_2pass_bitrate"), 1u);
    EXPECT_EQ(DWord(XvidKey, "motion_search"), 6u) << "the rest of the profile is in place";
    EXPECT_FALSE(std::filesystem::exists(AppDir + "temp.reg"));
    EXPECT_TRUE(errorBoxes.empty());

    // The user's own settings survive the next conversion.
    Key(XvidKey)->WriteDWord("motion_search", 3);
    MaxFileSize = 60;
    ApplyEncoderSettings(3600, false);
    EXPECT_EQ(DWord(XvidKey, "motion_search"), 3u);
    EXPECT_EQ(DWord(XvidKey, "bitrate"), 89u - 4) << "(491520 - 168750) / 3600 less the container";

    MovieFrameRate = 15; // kept: 15 picture and 1 sound chunk a second, 4.1 kbit/s
    ApplyEncoderSettings(3600, false);
    EXPECT_EQ(DWord(XvidKey, "bitrate"), 89u - 5);
}

TEST_F(CodecConfigTest, IncompleteProfileIsImportedAgain) {
    auto key = Key(XvidKey, true);
    key->WriteDWord("bitrate", 900);
    key->WriteString("profile", "mine");
    key->WriteDWord("mode", 5);
    ApplyEncoderSettings(100, false); // no max_key_interval: counts as absent
    EXPECT_EQ(DWord(XvidKey, "mode"), 0u);
    EXPECT_EQ(DWord(XvidKey, "max_key_interval"), 300u);
    EXPECT_EQ(DWord(XvidKey, "bitrate"), 400u);
}

TEST_F(CodecConfigTest, FloorOfTheFittedRateAndTheDialogsDivxRate) {
    MaxFileSize = 1;
    AudioBitRate = 96;
    ApplyEncoderSettings(100, false);
    EXPECT_EQ(DWord(XvidKey, "bitrate"), 10u);

    ApplyEncoderSettings(0, true, EncoderDialogChoice{true, 500});
    EXPECT_EQ(DWord(DivxKey, "Bitrate"), 500000u) << "DivX counts bit/s";
    EXPECT_EQ(ReadRegistryInt(DivxKey, "bitrate", 7), 500000);
    std::vector<registry::Value> values;
    Key(DivxKey)->ReadAll(values);
    EXPECT_EQ(values.front().name, "Bitrate") << "the profile's own spelling is kept";
    EXPECT_EQ(ReadRegistryInt(DivxKey, "no such value", 7), 7);
    EXPECT_EQ(ReadRegistryInt("\\Software\\Nobody", "bitrate", -3), -3);

    Codec = 1;
    MaxFileSize = 250;
    AudioBitRate = 48;
    ApplyEncoderSettings(3600, false);
    EXPECT_EQ(DWord(DivxKey, "bitrate"), 400000u);
}

TEST_F(CodecConfigTest, TwoPassSwitchOfTheWrongTypeRaises) {
    ApplyEncoderSettings(600, false);
    Key(XvidKey)->WriteString("use_2pass_bitrate", "yes");
    try {
        ApplyEncoderSettings(600, false);
        FAIL() << "no error raised";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'use_2pass_bitrate'");
    }
}

TEST_F(CodecConfigTest, UnwritableStoreShowsTheErrorBoxAndReturns) {
    // A store whose folder cannot exist: below a plain file.
    pvtest::WriteFileBytes(dir.file("plain"), "x");
    ::setenv("XDG_CONFIG_HOME", dir.file("plain").c_str(), 1);
    EXPECT_NO_THROW(ApplyEncoderSettings(600, false));
    EXPECT_EQ(errorBoxes,
              std::vector<std::string>{"Can't set video codec properties (no permissions?)"});
    EXPECT_FALSE(std::filesystem::exists(AppDir + "temp.reg"));
}

TEST_F(CodecConfigTest, ImportsSideBySideEachGetTheirWholeProfile) {
    std::vector<std::thread> converters;
    for (int i = 0; i < 6; ++i) {
        converters.emplace_back([i] { ApplyEncoderSettings(0, true, {i % 2 == 1, 300}); });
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

TEST(FindEncoder, MatchesBothNameWordsAndTakesTheFirst) {
    auto listing = [](const char* name, EncoderKind kind) {
        return CompressorListing{
            name, {}, [=] { return std::make_shared<VideoCompressor>(kind, name, Guid{}); }};
    };
    ScopedCompressorList list({listing("XviD", EncoderKind::Xvid),
                               listing("DivX Pro 5.x Codec", EncoderKind::DivxCompatible),
                               listing("XviD MPEG-4 Codec", EncoderKind::Xvid),
                               listing("Another xvid mpeg-4 codec", EncoderKind::Xvid)});
    TBaseFilter filter;
    EXPECT_EQ(FindEncoder(false, filter), "");
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->FriendlyName(), "XviD MPEG-4 Codec");
    filter.reset();
    EXPECT_EQ(FindEncoder(true, filter), "");
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->FriendlyName(), "DivX Pro 5.x Codec");
}

TEST(FindEncoder, NoMatchGivesTheTextAndNoFilter) {
    ScopedCompressorList list({CompressorListing{"XviD", {}, {}}});
    TBaseFilter filter;
    EXPECT_EQ(FindEncoder(false, filter), "Can't found xvid codec");
    EXPECT_EQ(FindEncoder(true, filter), "Can't found divx codec");
    EXPECT_FALSE(filter);
}

TEST(FindEncoder, TheInstalledEncodersAreFound) {
    TBaseFilter xvid, divx;
    EXPECT_EQ(FindEncoder(false, xvid), "");
    EXPECT_EQ(FindEncoder(true, divx), "");
    ASSERT_TRUE(xvid && divx);
    EXPECT_EQ(xvid->Kind(), EncoderKind::Xvid);
    EXPECT_EQ(divx->Kind(), EncoderKind::DivxCompatible);
}

} // namespace
