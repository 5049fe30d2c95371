#pragma once

// TCodecNotFoundDlg: says that the chosen encoder is missing and links to the part of the help
// page that tells how to put the encoder libraries back.

#include "controls/url_label.h"
#include "settings/dialog_frame/fixed_dialog.h"

class TCodecNotFoundDlg : public TFixedDialog {
    Q_OBJECT

public:
    explicit TCodecNotFoundDlg(QWidget* parent = nullptr);

    // Runs the dialog modally (ExecModal).
    void Execute();

    TUrlLabel* Url() const { return m_Url; }
    TImageButton* OkBtn() const { return m_OkBtn; }

private:
    TUrlLabel* m_Url;
    TImageButton* m_OkBtn;
};
