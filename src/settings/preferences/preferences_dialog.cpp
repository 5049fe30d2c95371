/*
 * Builds the preferences dialog's controls by hand at fixed positions and wires their clicks, then
 * moves values between the controls and the settings values. FormShow fills the controls before
 * each modal run, StereoCheckBoxClick keeps the sound captions in step with the stereo box, and
 * OKBtnClick copies everything back. The Options button hands the chosen codec and bit rate to the
 * encoder's own configuration and shows any error it throws.
 */
#include "settings/preferences/preferences_dialog.h"

#include "controls/modal.h"
#include "platform/user_texts/tell_user.h"
#include "settings/codecs/encoder_options.h"
#include "settings/store/settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QMessageBox>

#include <algorithm>
#include <exception>
#include <type_traits>

namespace {

// Captions of the four screen size radio buttons; an item's index is the ScreenSize value it
// stands for.
const char* const kScreenItems[4] = {"208 x 176  (S60 2nd)", "416 x 352  (S60 3rd)", "320 x 240",
                                     "208 x 208  (Nokia 5500)"};

// Puts a control at its place. Check boxes and radio buttons grow to show their whole caption
// when the desktop's font is wider than the one the dialog was laid out for.
template <typename T> T* Place(T* widget, int left, int top, int width = -1, int height = -1) {
    // A missing width or height asks the widget for its natural size first, which then fills in
    // the missing side.
    if (width < 0 || height < 0) {
        widget->adjustSize();
    }
    // Chosen at compile time, so labels and group boxes keep exactly the width given; a check box
    // given 144 whose caption needs 160 gets 160.
    if constexpr (std::is_base_of_v<QAbstractButton, T>) {
        width = std::max(width, widget->sizeHint().width());
    }
    widget->setGeometry(left, top, width < 0 ? widget->width() : width,
                        height < 0 ? widget->height() : height);
    return widget;
}

TCSpinEdit* MakeSpinEdit(QWidget* parent, int low, int high, int step, int value) {
    auto* edit = new TCSpinEdit(parent);
    edit->SetMinValue(low);
    edit->SetMaxValue(high);
    edit->SetIncrement(step);
    edit->SetValue(value);
    return edit;
}

// An error out of a handler, shown as the program shows every such error: the application's
// title, an error icon, and the text with a full stop unless it ends in one already.
void ShowHandlerError(QWidget* parent, const std::exception& error) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    QString::fromStdString(ErrorDisplayText(error.what())), QMessageBox::Ok,
                    parent);
    ExecModal(box);
}

} // namespace

TPreferencesDlg::TPreferencesDlg(std::function<void()> showCodecNotFound, QWidget* parent)
    : TFixedDialog(parent, QSize(418, 414), QStringLiteral("Preferences")),
      m_showCodecNotFound(std::move(showCodecNotFound)) {
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(4, 6, 410, 350);

    AutoPlayCheckBox =
        Place(new QCheckBox(QStringLiteral("Auto Play when open file"), this), 32, 27, 144, 17);

    ScreenSizeRadioGrp =
        Place(new QGroupBox(QStringLiteral("Phone Screen Size"), this), 246, 16, 158, 125);
    // Radio buttons sharing a parent are exclusive in Qt, so these four items, the two codec
    // buttons and the two sound buttons each form one choice; items sit 25 pixels apart, the last
    // at top 97.
    for (int i = 0; i < 4; ++i) {
        ScreenSizeItems[i] =
            Place(new QRadioButton(kScreenItems[i], ScreenSizeRadioGrp), 8, 22 + i * 25, 144, 20);
    }
    // One item is checked from the start, so ScreenSizeIndex finds a checked one even before
    // FormShow.
    ScreenSizeItems[0]->setChecked(true);

    GroupBox2 = Place(new QGroupBox(QStringLiteral("Video"), this), 15, 149, 223, 197);
    GroupBox1 = Place(new QGroupBox(QStringLiteral("Codec"), GroupBox2), 12, 24, 89, 78);
    XvidCodecRB = Place(new QRadioButton(QStringLiteral("XviD"), GroupBox1), 8, 24);
    DivxCodecRB = Place(new QRadioButton(QStringLiteral("DivX"), GroupBox1), 8, 51);
    XvidCodecRB->setChecked(true);
    Label2 = Place(new QLabel(QStringLiteral("KBits Rate"), GroupBox2), 139, 24);
    VideoBitRateEdit = Place(MakeSpinEdit(GroupBox2, 100, 2000, 10, 400), 137, 44, 56, 22);
    VideoCodecOptionsBtn = new TImageButton(GroupBox2);
    {
        const pictures::ButtonFace face = pictures::CaptionFace(pictures::Caption::Options);
        VideoCodecOptionsBtn->SetFaces(face.normal, face.down, face.disabled);
        VideoCodecOptionsBtn->setGeometry(115, 77, 96, 25);
    }
    Label3 = Place(
        new QLabel(QStringLiteral("Reduce frames to 1/2 if movie FPS is more than"), GroupBox2), 8,
        131, 125, 41);
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setWordWrap(true);
    ReduceFramesEdit = Place(MakeSpinEdit(GroupBox2, 10, 40, 1, 18), 137, 133, 56, 22);
    FrameRateLabel = Place(new QLabel(GroupBox2), 12, 174, 201, 15);

    GroupBox3 = Place(new QGroupBox(QStringLiteral("Audio"), this), 246, 149, 158, 197);
    GroupBox4 =
        Place(new QGroupBox(QStringLiteral("Sample / KBits  Rate"), GroupBox3), 12, 24, 133, 78);
    SoundRB_22_K =
        Place(new QRadioButton(QStringLiteral("22050 / 32 k"), GroupBox4), 8, 24, 117, 20);
    SoundRB_32_K =
        Place(new QRadioButton(QStringLiteral("32000 / 48 k"), GroupBox4), 8, 51, 117, 20);
    SoundRB_22_K->setChecked(true);
    StereoCheckBox = Place(new QCheckBox(QStringLiteral("Stereo"), GroupBox3), 21, 110);
    Label4 = Place(new QLabel(QStringLiteral("(this checkbox doesn't matter if source sound is "
                                             "mono)"),
                              GroupBox3),
                   20, 132, 113, 53);
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The modal result each button carries is what Execute compares against mrOk, so only OkBtn
    // counts as confirming.
    OkBtn = AddCaptionButton(pictures::Caption::Ok, QRect(106, 373, 96, 25), mrOk);
    OkBtn->SetDefault(true);
    CancelBtn = AddCaptionButton(pictures::Caption::Cancel, QRect(234, 373, 96, 25), mrCancel);
    CancelBtn->SetCancel(true);

    const std::pair<QObject*, const char*> names[] = {
        {AutoPlayCheckBox, "AutoPlayCheckBox"},
        {ScreenSizeRadioGrp, "ScreenSizeRadioGrp"},
        {GroupBox2, "GroupBox2"},
        {GroupBox1, "GroupBox1"},
        {XvidCodecRB, "XvidCodecRB"},
        {DivxCodecRB, "DivxCodecRB"},
        {Label2, "Label2"},
        {VideoBitRateEdit, "VideoBitRateEdit"},
        {VideoCodecOptionsBtn, "VideoCodecOptionsBtn"},
        {Label3, "Label3"},
        {ReduceFramesEdit, "ReduceFramesEdit"},
        {FrameRateLabel, "FrameRateLabel"},
        {GroupBox3, "GroupBox3"},
        {GroupBox4, "GroupBox4"},
        {SoundRB_22_K, "SoundRB_22_K"},
        {SoundRB_32_K, "SoundRB_32_K"},
        {StereoCheckBox, "StereoCheckBox"},
        {Label4, "Label4"},
        {OkBtn, "OkBtn"},
        {CancelBtn, "CancelBtn"},
    };
    // Each control's object name is the name of the member holding it, so a lookup by object name
    // finds the same control.
    for (const auto& [object, name] : names) {
        object->setObjectName(name);
    }

    // Both boxes' clicks set the sound captions from the stereo box.
    connect(StereoCheckBox, &QCheckBox::toggled, this, [this] { StereoCheckBoxClick(); });
    connect(AutoPlayCheckBox, &QCheckBox::clicked, this, [this] { StereoCheckBoxClick(); });
    // Only OK's click copies the controls into the settings values; Cancel has no handler here, so
    // cancelling leaves them untouched.
    connect(OkBtn, &TImageButton::OnClick, this, [this] { OKBtnClick(); });
    connect(VideoCodecOptionsBtn, &TImageButton::OnClick, this,
            [this] { VideoCodecOptionsBtnClick(); });
}

int TPreferencesDlg::ScreenSizeIndex() const {
    for (int i = 0; i < 4; ++i) {
        if (ScreenSizeItems[i]->isChecked()) {
            return i;
        }
    }
    return 0;
}

void TPreferencesDlg::SetScreenSizeIndex(int index) {
    // A stored value outside 0..3, say 7 or -1, checks item 0 instead of indexing past the array.
    ScreenSizeItems[index >= 0 && index < 4 ? index : 0]->setChecked(true);
}

void TPreferencesDlg::FormShow() {
    AutoPlayCheckBox->setChecked(AutoPlay);
    SetScreenSizeIndex(ScreenSize);
    (Codec == 1 ? DivxCodecRB : XvidCodecRB)->setChecked(true);
    // Limits go in before the value, so SetValue brings the stored number into range: a bit rate
    // of 5000 shows as 2000.
    VideoBitRateEdit->SetMinValue(100);
    VideoBitRateEdit->SetMaxValue(2000);
    VideoBitRateEdit->SetValue(VideoBitRate);
    ReduceFramesEdit->SetMinValue(10);
    ReduceFramesEdit->SetMaxValue(40);
    ReduceFramesEdit->SetValue(ReduceFramesThreshold);
    StereoCheckBox->setChecked(Stereo);
    StereoCheckBoxClick(); // also when the box kept its state from the last showing
    (Quality == 1 ? SoundRB_32_K : SoundRB_22_K)->setChecked(true);
    // Shown with two decimals, 25 as "25.00"; a rate of zero or below empties the label.
    FrameRateLabel->setText(
        MovieFrameRate > 0
            ? QString::asprintf("Current movie frame rate:  %4.2f  fps", MovieFrameRate)
            : QString());
}

// Only the captions change, doubling the mono rate for stereo (32 k becomes 64 k, 48 k becomes 96
// k); which button is checked stays as it was.
void TPreferencesDlg::StereoCheckBoxClick() {
    const bool stereo = StereoCheckBox->isChecked();
    SoundRB_22_K->setText(stereo ? QStringLiteral("22050 / 64 k") : QStringLiteral("22050 / 32 k"));
    SoundRB_32_K->setText(stereo ? QStringLiteral("32000 / 96 k") : QStringLiteral("32000 / 48 k"));
}

void TPreferencesDlg::OKBtnClick() {
    // What leaving the boxes does: a typed value comes into range, a bad text becomes the minimum.
    for (TCSpinEdit* edit : {VideoBitRateEdit, ReduceFramesEdit}) {
        // Done before the reads below, so the settings get the corrected numbers and not a typed
        // 5000.
        edit->SetValue(edit->Value());
    }
    AutoPlay = AutoPlayCheckBox->isChecked();
    ScreenSize = static_cast<std::uint8_t>(ScreenSizeIndex());
    Codec = DivxCodecRB->isChecked() ? 1 : 0;
    VideoBitRate = VideoBitRateEdit->Value();
    ReduceFramesThreshold = ReduceFramesEdit->Value();
    Stereo = StereoCheckBox->isChecked();
    // 0 for 22050, 1 for 32000, the same coding FormShow reads back.
    Quality = SoundRB_22_K->isChecked() ? 0 : 1;
    DeriveAudioFormat();
}

void TPreferencesDlg::VideoCodecOptionsBtnClick() {
    try {
        // Passes whether DivX is chosen and the bit rate currently in the edit.
        const EncoderOptionsResult r =
            ConfigureEncoder(DivxCodecRB->isChecked(), VideoBitRateEdit->Value(), this);
        // A missing codec goes to the caller's dialog; a confirmed run puts the encoder's bit rate
        // in the edit; any other outcome changes nothing.
        if (r.outcome == EncoderOptionsOutcome::CodecNotFound) {
            m_showCodecNotFound();
        } else if (r.outcome == EncoderOptionsOutcome::Confirmed) {
            VideoBitRateEdit->SetValue(r.bitRate);
        }
    } catch (const std::exception& e) {
        ShowHandlerError(this, e);
    }
}

bool TPreferencesDlg::Execute() {
    FormShow();
    return ExecModal(*this) == mrOk;
}
