// The preferences dialog, offscreen, answered through the modal seam.

#include "settings/preferences/preferences_dialog.h"

#include "controls/modal.h"
#include "platform/encoders/video_compressor.h"
#include "platform/registry/registry_store.h"
#include "playback/devenum/sys_dev_enum.h"
#include "settings/encoder_dialogs/codec_not_found_dialog.h"
#include "settings/encoder_dialogs/encoder_config_dialog.h"
#include "settings/encoder_dialogs/register_encoder_dialogs.h"
#include "settings/store/settings.h"
#include "test_support.h"
#include "widget_test_support.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    // Members, the dialog included, are built before this body runs, so LoadSettings fills the
    // settings after the dialog already exists.
    PreferencesTest() {
        ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
        // The program's path lies in the temporary directory, so anything found beside it stays
        // per test.
        SetProgramFilePath(dir.file("portavid"));
        LoadSettings();
    }
    ~PreferencesTest() override {
        // The handler and program path are global, so they are cleared before the next test.
        SetFilterDialogHandler({});
        SetProgramFilePath({});
        ::unsetenv("XDG_CONFIG_HOME");
    }

    // Runs the dialog; `user` fills it in and closes it with a button.
    bool Run(const std::function<void(TPreferencesDlg&)>& user) {
        // The answerer runs while Execute has the dialog open. `user` fills it in and presses a
        // button, and the returned result is the one that button set.
        ScopedModalAnswerer answer([&](QDialog& d) {
            user(dynamic_cast<TPreferencesDlg&>(d));
            return d.result();
        });
        // Returns true only when the dialog closed with OK.
        return dialog.Execute();
    }

    pvtest::TempDir dir;
    TCodecNotFoundDlg codecNotFound;
    // `dialog` is declared after `codecNotFound`, so the dialog it calls exists before it and is
    // destroyed after it.
    TPreferencesDlg dialog{[this] { codecNotFound.Execute(); }};
};

TEST_F(PreferencesTest, LayoutAndCaptions) {
    EXPECT_EQ(dialog.windowTitle(), "Preferences");
    EXPECT_EQ(dialog.size(), QSize(418, 414));
    struct Placed {
        QWidget* widget;
        QRect bounds; // within its parent
        QString caption;
    };
    const Placed table[] = {
        {dialog.AutoPlayCheckBox, {32, 27, 144, 17}, "Auto Play when open file"},
        {dialog.ScreenSizeRadioGrp, {246, 16, 158, 125}, "Phone Screen Size"},
        {dialog.GroupBox2, {15, 149, 223, 197}, "Video"},
        {dialog.GroupBox1, {12, 24, 89, 78}, "Codec"},
        {dialog.VideoBitRateEdit, {137, 44, 56, 22}, "400"},
        {dialog.VideoCodecOptionsBtn, {115, 77, 96, 25}, ""},
        {dialog.Label3, {8, 131, 125, 41}, "Reduce frames to 1/2 if movie FPS is more than"},
        {dialog.ReduceFramesEdit, {137, 133, 56, 22}, "18"},
        {dialog.GroupBox3, {246, 149, 158, 197}, "Audio"},
        {dialog.GroupBox4, {12, 24, 133, 78}, "Sample / KBits  Rate"},
        {dialog.Label4,
         {20, 132, 113, 53},
         "(this checkbox doesn't matter if source sound is mono)"},
        {dialog.OkBtn, {106, 373, 96, 25}, ""},
        {dialog.CancelBtn, {234, 373, 96, 25}, ""},
    };
    for (const Placed& p : table) {
        SCOPED_TRACE(p.widget->objectName().toStdString());
        // The height is raised to the widget's minimum height, so a larger font does not fail the
        // check.
        QRect bounds = p.bounds;
        // A spin edit grows to the height its font needs (a font larger than the one it was
        // laid out for).
        bounds.setHeight(std::max(bounds.height(), p.widget->minimumHeight()));
        // Buttons keep their position and height but may be wider.
        if (qobject_cast<QAbstractButton*>(p.widget) != nullptr) {
            // Check boxes may grow to show their caption in a wider font.
            EXPECT_EQ(p.widget->pos(), bounds.topLeft());
            EXPECT_EQ(p.widget->height(), bounds.height());
            EXPECT_GE(p.widget->width(), bounds.width());
        } else {
            EXPECT_EQ(p.widget->geometry(), bounds);
        }
        // Group boxes carry a title and other widgets carry text. Joining the two takes whichever
        // one the widget has.
        QString text =
            p.widget->property("title").toString() + p.widget->property("text").toString();
        EXPECT_EQ(text, p.caption);
    }
    const QString items[] = {"208 x 176  (S60 2nd)", "416 x 352  (S60 3rd)", "320 x 240",
                             "208 x 208  (Nokia 5500)"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dialog.ScreenSizeItems[i]->text(), items[i]);
    }
    EXPECT_EQ(dialog.XvidCodecRB->pos(), QPoint(8, 24));
    EXPECT_EQ(dialog.DivxCodecRB->pos(), QPoint(8, 51));
    EXPECT_EQ(dialog.SoundRB_22_K->pos(), QPoint(8, 24));
    EXPECT_EQ(dialog.SoundRB_32_K->pos(), QPoint(8, 51));
    EXPECT_EQ(dialog.StereoCheckBox->pos(), QPoint(21, 110));
    EXPECT_EQ(dialog.Label2->text(), "KBits Rate");
    EXPECT_TRUE(dialog.OkBtn->Default());
    EXPECT_TRUE(dialog.CancelBtn->Cancel());
    EXPECT_EQ(dialog.VideoBitRateEdit->MinValue(), 100);
    EXPECT_EQ(dialog.VideoBitRateEdit->MaxValue(), 2000);
    EXPECT_EQ(dialog.VideoBitRateEdit->Increment(), 10);
    EXPECT_EQ(dialog.ReduceFramesEdit->MinValue(), 10);
    EXPECT_EQ(dialog.ReduceFramesEdit->MaxValue(), 40);
}

TEST_F(PreferencesTest, SoundCaptionsFollowTheStereoBoxBeforeOk) {
    // With Stereo set before FormShow, the captions show the stereo rates, 64 k and 96 k. Clicking
    // the box then unchecks it and gives the mono rates, 32 k and 48 k.
    Stereo = true;
    dialog.FormShow();
    pvtest::ShowAndWait(dialog);
    EXPECT_EQ(dialog.SoundRB_22_K->text(), "22050 / 64 k");
    EXPECT_EQ(dialog.SoundRB_32_K->text(), "32000 / 96 k");
    QTest::mouseClick(dialog.StereoCheckBox, Qt::LeftButton);
    EXPECT_EQ(dialog.SoundRB_22_K->text(), "22050 / 32 k");
    EXPECT_EQ(dialog.SoundRB_32_K->text(), "32000 / 48 k");
    // The AutoPlay box shares the handler. The stereo box is still unchecked, so the captions stay
    // mono.
    QTest::mouseClick(dialog.AutoPlayCheckBox, Qt::LeftButton); // the same handler
    EXPECT_EQ(dialog.SoundRB_32_K->text(), "32000 / 48 k");
    EXPECT_TRUE(Stereo) << "nothing is stored before OK";
    dialog.hide();
}

TEST_F(PreferencesTest, CancelChangesNoValueAndNotTheFile) {
    ScreenSize = 2;
    Codec = 1;
    VideoBitRate = 700;
    // The settings are saved first, so the file's bytes can be compared after each cancel.
    SaveSettings();
    const std::string before = pvtest::ReadFileBytes(SettingsFileName());
    // Each run closes once by the Cancel button and once by reject, which Esc also triggers.
    for (bool escape : {false, true}) {
        EXPECT_FALSE(Run([&](TPreferencesDlg& d) {
            d.AutoPlayCheckBox->setChecked(true);
            d.SetScreenSizeIndex(0);
            d.XvidCodecRB->setChecked(true);
            d.VideoBitRateEdit->setText("1500");
            d.ReduceFramesEdit->setText("30");
            d.StereoCheckBox->setChecked(true);
            d.SoundRB_22_K->setChecked(true);
            if (escape) {
                d.reject();
            } else {
                d.CancelBtn->Click();
            }
        }));
        EXPECT_FALSE(AutoPlay);
        EXPECT_EQ(ScreenSize, 2);
        EXPECT_EQ(Codec, 1);
        EXPECT_EQ(VideoBitRate, 700);
        EXPECT_EQ(ReduceFramesThreshold, 18);
        EXPECT_FALSE(Stereo);
        EXPECT_EQ(Quality, 1);
        EXPECT_EQ(pvtest::ReadFileBytes(SettingsFileName()), before);
    }
    // The next showing shows the old values.
    dialog.FormShow();
    EXPECT_EQ(dialog.ScreenSizeIndex(), 2);
    EXPECT_TRUE(dialog.DivxCodecRB->isChecked());
    EXPECT_EQ(dialog.VideoBitRateEdit->text(), "700");
    EXPECT_FALSE(dialog.StereoCheckBox->isChecked());
    // Stereo is off, so the 22 k caption shows the mono rate.
    EXPECT_EQ(dialog.SoundRB_22_K->text(), "22050 / 32 k");
}

TEST_F(PreferencesTest, OkStoresWhatTheBoxesHold) {
    struct Case {
        const char* bitRateText;
        const char* framesText;
        bool quality32k;
        std::int32_t bitRate, threshold, sampleRate, mp3Rate;
    };
    const Case cases[] = {
        {"5000", "18", true, 2000, 18, 32000, 48}, // pulled to the upper bound
        {"", "5", false, 100, 10, 22050, 32},      // empty: the minimum; 5: the lower bound
        {"-", "99", true, 100, 40, 32000, 48},     // a lone sign reads as the minimum
        {"1230", "25", true, 1230, 25, 32000, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitRateText);
        EXPECT_TRUE(Run([&](TPreferencesDlg& d) {
            // Stereo is forced off, so each case expects the mono MP3 rate: 32 for 22050 and 48
            // for 32000.
            d.StereoCheckBox->setChecked(false);
            (c.quality32k ? d.SoundRB_32_K : d.SoundRB_22_K)->setChecked(true);
            d.VideoBitRateEdit->setText(c.bitRateText);
            d.ReduceFramesEdit->setText(c.framesText);
            d.OkBtn->Click();
        }));
        EXPECT_EQ(VideoBitRate, c.bitRate);
        EXPECT_EQ(ReduceFramesThreshold, c.threshold);
        EXPECT_EQ(Quality, c.quality32k ? 1 : 0);
        EXPECT_EQ(AudioSampleRate, c.sampleRate);
        EXPECT_EQ(AudioBitRate, c.mp3Rate);
        // On OK, the box is rewritten with the clamped value, for example "5000" becomes 2000.
        EXPECT_EQ(dialog.VideoBitRateEdit->text().toInt(), c.bitRate) << "the box shows it too";
    }
    // OK only changes the values in memory; no settings file is written.
    EXPECT_FALSE(std::filesystem::exists(SettingsFileName())) << "the dialog saves nothing";
}

TEST_F(PreferencesTest, OkStoresTheChoices) {
    EXPECT_TRUE(Run([](TPreferencesDlg& d) {
        d.AutoPlayCheckBox->setChecked(true);
        d.SetScreenSizeIndex(3);
        d.DivxCodecRB->setChecked(true);
        d.StereoCheckBox->setChecked(true);
        d.SoundRB_22_K->setChecked(true);
        d.OkBtn->Click();
    }));
    EXPECT_TRUE(AutoPlay);
    EXPECT_EQ(ScreenSize, 3);
    EXPECT_EQ(Codec, 1);
    EXPECT_TRUE(Stereo);
    EXPECT_EQ(Quality, 0);
    // Stereo with the 22 k choice gives 64.
    EXPECT_EQ(AudioBitRate, 64);
}

TEST_F(PreferencesTest, FrameRateLineOnlyWhenARateIsKnown) {
    // A rate of 0.0 counts as unknown and leaves the label empty. A known rate is shown with two
    // decimals.
    for (auto [rate, text] :
         {std::pair{0.0, ""}, std::pair{25.0, "Current movie frame rate:  25.00  fps"},
          std::pair{29.97, "Current movie frame rate:  29.97  fps"}}) {
        MovieFrameRate = rate;
        dialog.FormShow();
        EXPECT_EQ(dialog.FrameRateLabel->text(), text);
    }
}

TEST_F(PreferencesTest, EnterIsOkAndEscIsCancel) {
    for (auto [key, ok] : {std::pair{Qt::Key_Return, true}, std::pair{Qt::Key_Escape, false}}) {
        // Reset on every pass, since the Return pass clamps 5000 and stores 2000.
        VideoBitRate = 400;
        dialog.FormShow();
        pvtest::ShowAndWait(dialog);
        dialog.VideoBitRateEdit->setText("5000");
        // The key goes to a field that was not edited, so it must act on the whole dialog and on
        // the bit rate edit as well.
        QTest::keyClick(dialog.ReduceFramesEdit, key);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result() == TFixedDialog::mrOk, ok);
        EXPECT_EQ(VideoBitRate, ok ? 2000 : 400);
    }
}

TEST_F(PreferencesTest, OptionsWithoutEncoderShowsOnlyTheProgramsCodecNotFoundDialog) {
    // No encoder is installed, and every modal dialog is recorded and accepted.
    ScopedCompressorList none({});
    std::vector<QDialog*> shown;
    ScopedModalAnswerer answer([&](QDialog& d) {
        shown.push_back(&d);
        return int(QDialog::Accepted);
    });
    dialog.FormShow();
    dialog.VideoCodecOptionsBtn->Click();
    // Only the program's own codec-not-found dialog appears, and the box keeps its value.
    EXPECT_EQ(shown, std::vector<QDialog*>{&codecNotFound});
    EXPECT_EQ(dialog.VideoBitRateEdit->text(), "400");
}

TEST_F(PreferencesTest, OptionsBringTheEncodersBitRateBackIntoTheBox) {
    // Registers the real configuration dialogs, so the DivX one opens and its Bitrate editor can
    // be read.
    RegisterEncoderDialogs();
    std::uint32_t whenShown = 0;
    ScopedModalAnswerer answer([&](QDialog& d) {
        auto& config = dynamic_cast<TEncoderConfigDlg&>(d);
        auto* rate = qobject_cast<TCSpinEdit*>(config.Editor("Bitrate"));
        whenShown = static_cast<std::uint32_t>(rate->Value());
        rate->setText("780");
        return int(TFixedDialog::mrOk);
    });
    dialog.FormShow();
    dialog.DivxCodecRB->setChecked(true);
    dialog.VideoBitRateEdit->SetValue(500);
    dialog.VideoCodecOptionsBtn->Click();
    // The 500 in the preferences box was written to the profile before the encoder's dialog
    // opened, and that dialog shows it in kbit/s.
    EXPECT_EQ(whenShown, 500u) << "the dialog's rate was written before the encoder's dialog";
    // The 780 typed in the encoder's dialog is stored, read back and placed in the preferences
    // box.
    EXPECT_EQ(dialog.VideoBitRateEdit->text(), "780");
    EXPECT_EQ(VideoBitRate, 400) << "reaches the settings only with the preferences' OK";
}

} // namespace
