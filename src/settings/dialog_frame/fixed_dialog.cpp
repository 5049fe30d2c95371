#include "settings/dialog_frame/fixed_dialog.h"

#include <QGuiApplication>
#include <QScreen>

TFixedDialog::TFixedDialog(QWidget* parent, QSize clientSize, const QString& caption)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(caption);
    // The windows are laid out for 8-point text; larger text would not fit their fixed places.
    QFont small = font();
    small.setPointSize(8);
    small.setStretch(QFont::SemiCondensed); // taken where the font has a narrower face
    setFont(small);
    if (clientSize.isValid()) {
        setFixedSize(clientSize);
    }
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(pictures::kWindowColor));
    setPalette(p);
    setAutoFillBackground(true);
}

TImageButton* TFixedDialog::AddCaptionButton(pictures::Caption caption, const QRect& bounds,
                                             int modalResult) {
    const pictures::ButtonFace face = pictures::CaptionFace(caption);
    auto* button = new TImageButton(this);
    button->setFixedSize(bounds.size());
    button->move(bounds.topLeft());
    button->SetFaces(face.normal, face.down, face.disabled);
    button->SetModalResult(modalResult);
    return button;
}

void TFixedDialog::showEvent(QShowEvent* event) {
    QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : this->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen != nullptr) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}
