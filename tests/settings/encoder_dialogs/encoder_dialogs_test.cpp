// The encoders' configuration dialogs and the codec-not-found dialog, answered through the modal
// seam as a user would answer them.

#include "settings/encoder_dialogs/codec_not_found_dialog.h"
#include "settings/encoder_dialogs/encoder_config_dialog.h"
#include "settings/encoder_dialogs/register_encoder_dialogs.h"

#include "controls/modal.h"
#include "controls/spin_edit.h"
#include "opened_urls.h"
#include "platform/encoders/encoder_profile.h"
#include "platform/registry/registry_store.h"
#include "playback/devenum/sys_dev_enum.h"
#include "settings/store/settings.h"
#include "test_support.h"
#include "widget_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class EncoderDialogTest : public ::testing::Test {
protected:
    // Points XDG_CONFIG_HOME at a fresh temporary directory, so each test starts with no user
    // store.
    EncoderDialogTest() { ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1); }
    ~EncoderDialogTest() override {
        SetFilterDialogHandler({});
        ::unsetenv("XDG_CONFIG_HOME");
    }

    pvtest::TempDir dir;
};

// A value other than `shown` that the editor accepts.
int OtherValue(const ProfileField& f, int shown) {
    switch (f.kind) {
    case ProfileField::Number:
        // For a number field, the value goes one step up unless it is already at the upper bound.
        // For example, with high 10, a shown 10 becomes 9.
        return shown < f.high ? shown + 1 : shown - 1;
    case ProfileField::Choice:
        // For a choice field, 0 becomes the last index and any other index becomes 0.
        return shown == 0 ? static_cast<int>(f.items.size()) - 1 : 0;
    case ProfileField::Check:
        break;
    }
    // A check box falls through to here and toggles between 0 and 1.
    return shown == 0 ? 1 : 0;
}

int Shown(QWidget* editor) {
    if (auto* edit = qobject_cast<TCSpinEdit*>(editor)) {
        return edit->Value();
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        return combo->currentIndex();
    }
    // Any editor that is neither a spin edit nor a combo box is taken to be a check box.
    return qobject_cast<QCheckBox*>(editor)->isChecked() ? 1 : 0;
}

void Enter(QWidget* editor, int value) {
    if (auto* edit = qobject_cast<TCSpinEdit*>(editor)) {
        // The value is set as text, so the dialog's own parsing and clamping run as they would on
        // typed input.
        edit->setText(QString::number(value)); // typed
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(value);
    } else {
        qobject_cast<QCheckBox*>(editor)->setChecked(value != 0);
    }
}

// Both encoders: the dialog shows the profile the encoder would use, and after the user changes
// every value and presses OK, the encoder reads exactly the new values at its next render.
TEST_F(EncoderDialogTest, OkStoresEveryChangedValueWhereTheEncoderReadsIt) {
    RegisterEncoderDialogs();
    for (EncoderKind kind : {EncoderKind::Xvid, EncoderKind::DivxCompatible}) {
        SCOPED_TRACE(ConfigurationCaption(kind));
        const auto encoder = std::make_shared<VideoCompressor>(kind, "encoder", Guid{});
        std::map<std::string, std::uint32_t> expected;
        ScopedModalAnswerer user([&](QDialog& dialog) {
            auto& config = dynamic_cast<TEncoderConfigDlg&>(dialog);
            // The profile is read inside the answer, after the dialog has loaded it, so the
            // comparison is against what the encoder would use.
            const EncoderProfile before(registry::RegistryStore::CurrentUser(), kind);
            for (const ProfileField& f : ProfileFields(kind)) {
                QWidget* editor = config.Editor(f.name);
                EXPECT_NE(editor, nullptr) << f.name;
                if (editor == nullptr) {
                    continue;
                }
                const int shown = Shown(editor);
                // f.unit converts the shown value into stored units; for example, 500 with a unit
                // of 1000 gives 500000. The value is widened to 64 bits first, so the product
                // cannot overflow int.
                EXPECT_EQ(static_cast<std::int64_t>(shown) * f.unit, before.Int(f.name))
                    << f.name << " shows the built-in profile's value";
                const int changed = OtherValue(f, shown);
                Enter(editor, changed);
                expected[f.name] = static_cast<std::uint32_t>(changed * f.unit);
            }
            // Clicking OK sets the dialog's result. Returning that result ends the modal call as
            // the button left it.
            config.findChild<TImageButton*>("OkBtn")->Click();
            return dialog.result();
        });
        ASSERT_EQ(ShowFilterPropertyPage(nullptr, encoder, ppVFWCompConfig), result::Ok);
        const EncoderProfile after(registry::RegistryStore::CurrentUser(), kind);
        for (const auto& [name, value] : expected) {
            EXPECT_EQ(after.DWord(name), value) << name;
        }
    }
}

// The dialog is built and run directly, so no registration is needed.
TEST_F(EncoderDialogTest, TypedValuesOutOfRangeAreStoredAtTheBound) {
    TEncoderConfigDlg dialog(nullptr, EncoderKind::DivxCompatible,
                             "\\Software\\DivXNetworks\\DivX4Windows");
    ScopedModalAnswerer user([&](QDialog&) {
        qobject_cast<TCSpinEdit*>(dialog.Editor("Bitrate"))->setText("99999");
        qobject_cast<TCSpinEdit*>(dialog.Editor("Max Keyframe Interval"))->setText("");
        return TFixedDialog::mrOk;
    });
    ASSERT_EQ(dialog.Execute(), result::Ok);
    const EncoderProfile profile(registry::RegistryStore::CurrentUser(),
                                 EncoderKind::DivxCompatible);
    // 99999 is clamped to 10000 in the box and stored in the profile's unit as 10000 * 1000.
    EXPECT_EQ(profile.DWord("Bitrate"), 10000u * 1000);
    EXPECT_EQ(profile.DWord("Max Keyframe Interval"), 1u) << "an empty box is the minimum";
}

TEST_F(EncoderDialogTest, CancelWritesNothingAndIsNoSuccess) {
    RegisterEncoderDialogs();
    const auto xvid = std::make_shared<VideoCompressor>(EncoderKind::Xvid, "XviD", Guid{});
    // Both the Cancel button's mrCancel and a plain Rejected must give result::False.
    for (int closing : {int(TFixedDialog::mrCancel), int(QDialog::Rejected)}) {
        ScopedModalAnswerer user([&](QDialog& dialog) {
            Enter(dynamic_cast<TEncoderConfigDlg&>(dialog).Editor("bitrate"), 1234);
            return closing; // the Cancel button, or Esc and the close box
        });
        EXPECT_EQ(ShowFilterPropertyPage(nullptr, xvid, ppVFWCompConfig), result::False);
    }
    // A bit rate was entered before cancelling, yet no user store file was created.
    EXPECT_FALSE(std::filesystem::exists(registry::RegistryStore::CurrentUserFile()));
}

TEST_F(EncoderDialogTest, EnterConfirmsAndEscCancels) {
    for (auto [key, expected] : {std::pair{Qt::Key_Return, int(QDialog::Accepted)},
                                 std::pair{Qt::Key_Escape, int(TFixedDialog::mrCancel)}}) {
        TEncoderConfigDlg dialog(nullptr, EncoderKind::Xvid, "\\Software\\GNU\\XviD");
        // The profile is loaded before showing, so the editors hold values when the key arrives.
        dialog.LoadProfile();
        pvtest::ShowAndWait(dialog);
        // The key goes to the bit rate editor, so Return and Esc must reach the dialog from inside
        // a field.
        QTest::keyClick(dialog.Editor("bitrate"), key);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), expected);
    }
}

// The dialogs size themselves to their fields; the caption must still fit their title bar.
TEST_F(EncoderDialogTest, TheDialogIsWideEnoughForItsCaption) {
    for (const EncoderKind kind : {EncoderKind::Xvid, EncoderKind::DivxCompatible}) {
        TEncoderConfigDlg dialog(nullptr, kind, "Software\\Test");
        pvtest::ShowAndWait(dialog);
        QFont title = QApplication::font();
        title.setBold(true);
        // The width must exceed the bold caption's width by more than 48 pixels.
        EXPECT_GT(dialog.width(), QFontMetrics(title).horizontalAdvance(dialog.windowTitle()) + 48)
            << dialog.windowTitle().toStdString();
        dialog.hide();
    }
}

TEST(CodecNotFoundDlg, LayoutLinkToTheHelpPageAndEnterCloses) {
    pvtest::TempDir dir;
    // The help page is resolved next to the program's file, here in the temporary directory.
    SetProgramFilePath(dir.file("portavid"));
    // While `desktop` lives, any URL the dialog opens is recorded instead of launched.
    pvtest::OpenedUrls desktop;
    TCodecNotFoundDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Error");
    EXPECT_EQ(dialog.size(), QSize(270, 159));
    EXPECT_EQ(dialog.OkBtn()->geometry(), QRect(90, 122, 96, 25));
    EXPECT_EQ(dialog.Url()->geometry(), QRect(44, 73, 181, 16));
    EXPECT_EQ(dialog.Url()->toolTip(), "") << "the address is not shown as a tooltip";

    pvtest::ShowAndWait(dialog);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A manhattan distance of at most 2 pixels from the screen centre counts as centred.
    EXPECT_LE((dialog.frameGeometry().center() - screen.center()).manhattanLength(), 2);
    QTest::mouseClick(dialog.Url(), Qt::LeftButton);
    ASSERT_EQ(desktop.Urls().size(), 1u);
    EXPECT_EQ(desktop.Urls()[0].toLocalFile(),
              QString::fromStdString(dir.file("Help_Converter.htm")));
    EXPECT_EQ(desktop.Urls()[0].fragment(), "encoder-not-found");

    // Return closes the dialog with Accepted.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Resets the program path so later tests do not resolve files in a deleted directory.
    SetProgramFilePath({});
}

} // namespace
