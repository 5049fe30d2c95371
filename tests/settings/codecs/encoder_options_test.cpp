// The encoder options flow of the preferences dialog, with the encoder's configuration dialog
// answered by a stand-in handler that plays the user.

#include "settings/codecs/encoder_options.h"

#include "platform/encoders/video_compressor.h"
#include "platform/registry/registry_store.h"
#include "platform/user_texts/tell_user.h"
#include "playback/devenum/sys_dev_enum.h"
#include "settings/store/settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// Each test gets its own XDG_CONFIG_HOME in a fresh temporary directory, a known AppDir and
// VideoBitRate, and a record of error boxes instead of shown ones.
class EncoderOptionsTest : public ::testing::Test {
protected:
    EncoderOptionsTest() {
        ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
        AppDir = dir.path().string() + "/";
        VideoBitRate = 400;
        // Error texts are only collected, so each test can assert that none was raised.
        SetErrorBoxHandler([this](const std::string& text) { errorBoxes.push_back(text); });
    }
    ~EncoderOptionsTest() override {
        // Both handlers capture `this`, so they are cleared before the fixture is destroyed; a
        // later call could otherwise reach a dead fixture.
        SetFilterDialogHandler({});
        SetErrorBoxHandler({});
        ::unsetenv("XDG_CONFIG_HOME");
    }

    // The encoder's dialog: records what the profile held when it opened, stores `typed` as the
    // bit rate when given, and answers `answer`.
    void UserAnswers(ResultCode answer, std::optional<std::uint32_t> typed) {
        // `answer` and `typed` are captured by value, so the handler stays valid after UserAnswers
        // returns. Each call replaces the previous handler.
        SetFilterDialogHandler([=, this](void* parent, VideoCompressor& filter) {
            ++dialogsShown;
            shownParent = parent;
            std::unique_ptr<registry::RegistryKey> key;
            // The handler opens the key the encoder itself names, so it reads what
            // ConfigureEncoder wrote there before opening the dialog.
            registry::RegistryStore::CurrentUser().OpenKey(filter.RegistryKeyPath(),
                                                           registry::Access::FullAccess, true, key);
            // This read happens before the write below. It therefore records the dialog's rate as
            // ConfigureEncoder stored it, not the typed value.
            key->ReadDWord("bitrate", bitRateWhenShown);
            if (typed) {
                // The write happens whatever `answer` is, so the cancel test can show that a
                // cancelled dialog's write is never read back.
                key->WriteDWord("bitrate", *typed);
            }
            return answer;
        });
    }

    pvtest::TempDir dir;
    std::vector<std::string> errorBoxes;
    int dialogsShown = 0;
    void* shownParent = nullptr;
    std::uint32_t bitRateWhenShown = 0;
};

TEST_F(EncoderOptionsTest, TheDialogsRateGoesInAndTheEncodersRateComesBack) {
    // DivX stores the rate times 1000 (500 gives 500000) and reads it back divided by 1000 (780000
    // gives 780). XviD keeps the number as it is (500 stays 500).
    struct Case {
        bool divx;
        std::int32_t dialogRate;
        std::uint32_t storedWhenShown; // in the profile's own unit
        std::uint32_t typedInEncoderDialog;
        std::int32_t readBack; // kbit/s
    };
    const Case cases[] = {
        {true, 500, 500000, 780000, 780},
        {true, 1200, 1200000, 99999, 99}, // integer division, as the box takes it
        {false, 500, 500, 650, 650},
    };
    // Only the address of `parent` matters: it must reach the dialog handler unchanged.
    int parent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divx ? "DivX" : "XviD");
        // An answer of 0 is the one this table expects to give Confirmed.
        UserAnswers(0, c.typedInEncoderDialog);
        const EncoderOptionsResult r = ConfigureEncoder(c.divx, c.dialogRate, &parent);
        EXPECT_EQ(bitRateWhenShown, c.storedWhenShown);
        EXPECT_EQ(shownParent, &parent);
        EXPECT_EQ(r.outcome, EncoderOptionsOutcome::Confirmed);
        EXPECT_EQ(r.bitRate, c.readBack);
    }
    EXPECT_EQ(VideoBitRate, 400) << "the settings value changes only with the preferences' OK";
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(EncoderOptionsTest, NoEncoderInstalledAsksForTheCodecNotFoundDialogAndDoesNothingElse) {
    // The empty list leaves no encoder installed for this scope.
    ScopedCompressorList none({});
    UserAnswers(0, 999);
    const EncoderOptionsResult r = ConfigureEncoder(false, 500, nullptr);
    EXPECT_EQ(r.outcome, EncoderOptionsOutcome::CodecNotFound);
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_TRUE(errorBoxes.empty());
    // The user's store file does not exist, so nothing was written to the registry.
    EXPECT_FALSE(std::filesystem::exists(registry::RegistryStore::CurrentUserFile()))
        << "no profile was imported and no bit rate written";
}

TEST_F(EncoderOptionsTest, ACancelledOrMissingEncoderDialogReadsNothingBack) {
    // result::False plays the user's Cancel. The 900000 written meanwhile must still give a
    // bitRate of 0.
    UserAnswers(result::False, 900000); // cancelled, though something was written meanwhile
    EncoderOptionsResult r = ConfigureEncoder(true, 500, nullptr);
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(r.outcome, EncoderOptionsOutcome::NotConfirmed);
    EXPECT_EQ(r.bitRate, 0);

    // With no handler registered, the outcome is still NotConfirmed and no error box appears.
    SetFilterDialogHandler({}); // nobody registered the dialogs
    r = ConfigureEncoder(false, 500, nullptr);
    EXPECT_EQ(r.outcome, EncoderOptionsOutcome::NotConfirmed);
    EXPECT_TRUE(errorBoxes.empty());
}

} // namespace
