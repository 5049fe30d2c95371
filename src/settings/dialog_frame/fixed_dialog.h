#pragma once

// The frame the program's small dialogs share: a fixed client size, a dialog border with only the
// close box, the windows' background colour, centred on the screen each time it is shown, and
// buttons drawn from the caption button faces.

#include "controls/image_button.h"
#include "program_pictures.h"

#include <QDialog>

class QBoxLayout;
#include <QRect>
#include <QSize>

class TFixedDialog : public QDialog {
    Q_OBJECT

public:
    // Closing results of the picture buttons; Esc and the close box give QDialog::Rejected.
    static constexpr int mrOk = QDialog::Accepted;
    static constexpr int mrCancel = 2;

    // An invalid clientSize leaves the size to the dialog's layout.
    TFixedDialog(QWidget* parent, QSize clientSize, const QString& caption);

    // A caption button (96 x 25) at `bounds` (or placed by a layout) that closes the dialog with
    // `modalResult`.
    TImageButton* AddCaptionButton(pictures::Caption caption, const QRect& bounds, int modalResult);

protected:
    // For a dialog sized by its layout: makes it wide enough that its caption fits the title bar.
    void KeepCaptionVisible(QBoxLayout& outer) const;

    void showEvent(QShowEvent* event) override;
};
