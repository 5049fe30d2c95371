#include "settings/dialog_frame/fixed_dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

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

void TFixedDialog::KeepCaptionVisible(QBoxLayout& outer) const {
    // The title bar is drawn by the window manager in its own font; the desktop's general font,
    // bold, stands in for it, with room for the icon and the close box beside the caption.
    constexpr int kTitleBarButtons = 96;
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    outer.addStrut(QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + kTitleBarButtons);
}

void TFixedDialog::showEvent(QShowEvent* event) {
    QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : this->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen != nullptr) {
        // The client area is centred, placed by its own geometry: the frame that the window
        // manager adds is known only after a first showing, and a position worked out from it
        // would move the dialog by the frame each time it is shown again.
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    }
    QDialog::showEvent(event);
}
