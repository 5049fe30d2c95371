#pragma once

// TAboutBox: the product, its version, who makes it and two links the desktop opens.

#include "controls/url_label.h"
#include "settings/dialog_frame/fixed_dialog.h"

#include <QFrame>
#include <QLabel>

class TAboutBox : public TFixedDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Runs the box modally (ExecModal); nothing happens when it closes.
    void Execute();

    QFrame* Panel;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Comments;
    QLabel* Label3;
    QLabel* Label1;
    TUrlLabel* Label4;
    QLabel* Label2;
    TUrlLabel* Label5;
    TImageButton* OkBtn;
};
