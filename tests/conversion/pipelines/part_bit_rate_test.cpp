// The bit rate a conversion part writes into its encoder's profile: the size budget of the
// part less the output file's own cost per second, between 10 and VideoBitRate.

#include "conversion/pipelines/part_bit_rate.h"
#include "platform/registry/registry_store.h"
#include "platform/user_texts/tell_user.h"
#include "settings/codecs/codec_config.h"
#include "settings/store/settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

const char* const XvidKey = "\\Software\\GNU\\XviD";
const char* const DivxKey = "\\Software\\DivXNetworks\\DivX4Windows";

class PartBitRateTest : public ::testing::Test {
protected:
    PartBitRateTest() {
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
    ~PartBitRateTest() override {
        SetErrorBoxHandler({});
        ::unsetenv("XDG_CONFIG_HOME");
    }

    // What the video pipeline does for a part of that many seconds.
    void WritePartRate(std::int32_t seconds) {
        ApplyEncoderSettings(Codec, PartVideoBitRate(seconds));
    }

    std::uint32_t DWord(const char* path, const char* name) {
        std::uint32_t v = 0xDEADBEEF;
        std::unique_ptr<registry::RegistryKey> key;
        registry::RegistryStore::CurrentUser().OpenKey(path, registry::Access::ReadOnly, false,
                                                       key);
        if (key) {
            key->ReadDWord(name, v);
        }
        return v;
    }

    pvtest::TempDir dir;
    std::vector<std::string> errorBoxes;
};

TEST_F(PartBitRateTest, TheFittedRateLessTheContainerCapsTheUsersRate) {
    WritePartRate(600);
    EXPECT_EQ(DWord(XvidKey, "bitrate"), 400u) << "min(FitBitRate(600) = 3366, VideoBitRate)";
    EXPECT_TRUE(errorBoxes.empty());

    MaxFileSize = 60;
    WritePartRate(3600);
    EXPECT_EQ(DWord(XvidKey, "bitrate"), 89u - 4) << "(491520 - 168750) / 3600 less the container";

    MovieFrameRate = 15; // kept: 15 picture and 1 sound chunk a second, 4.1 kbit/s
    WritePartRate(3600);
    EXPECT_EQ(DWord(XvidKey, "bitrate"), 89u - 5);
}

TEST_F(PartBitRateTest, FloorOfTheFittedRateAndDivxInBitsPerSecond) {
    MaxFileSize = 1;
    AudioBitRate = 96;
    WritePartRate(100);
    EXPECT_EQ(DWord(XvidKey, "bitrate"), 10u);

    Codec = 1;
    MaxFileSize = 250;
    AudioBitRate = 48;
    WritePartRate(3600);
    EXPECT_EQ(DWord(DivxKey, "bitrate"), 400000u);
}

} // namespace
