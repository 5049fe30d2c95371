#pragma once

// TPreferencesDlg: the modal dialog in which the user edits the remembered settings. It copies
// the settings values into its controls each time it is shown (FormShow) and back only when the
// user confirms (OKBtnClick); the caller saves them and applies the screen size.

#include "controls/image_button.h"
#include "controls/spin_edit.h"
#include "settings/dialog_frame/fixed_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <array>
#include <functional>

class TPreferencesDlg : public TFixedDialog {
    Q_OBJECT

public:
    // showCodecNotFound shows the program's codec-not-found dialog, when the Options button finds
    // no encoder.
    explicit TPreferencesDlg(std::function<void()> showCodecNotFound, QWidget* parent = nullptr);

    // FormShow, then runs the dialog modally (ExecModal). True when it closed with OK, in which
    // case OKBtnClick has copied the controls into the settings values; nothing is saved here.
    bool Execute();

    void FormShow();
    void StereoCheckBoxClick();
    void OKBtnClick();
    void VideoCodecOptionsBtnClick();

    // The index of the checked ScreenSizeRadioGrp item (0..3).
    int ScreenSizeIndex() const;
    void SetScreenSizeIndex(int index);

    QCheckBox* AutoPlayCheckBox;
    QGroupBox* ScreenSizeRadioGrp;
    std::array<QRadioButton*, 4> ScreenSizeItems;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox1;
    QRadioButton* XvidCodecRB;
    QRadioButton* DivxCodecRB;
    QLabel* Label2;
    TCSpinEdit* VideoBitRateEdit;
    TImageButton* VideoCodecOptionsBtn;
    QLabel* Label3;
    TCSpinEdit* ReduceFramesEdit;
    QLabel* FrameRateLabel;
    QGroupBox* GroupBox3;
    QGroupBox* GroupBox4;
    QRadioButton* SoundRB_22_K;
    QRadioButton* SoundRB_32_K;
    QCheckBox* StereoCheckBox;
    QLabel* Label4;
    TImageButton* OkBtn;
    TImageButton* CancelBtn;

private:
    std::function<void()> m_showCodecNotFound;
};
