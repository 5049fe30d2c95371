/*
 * A link-styled label that acts on a left release inside its rectangle: it emits OnClick, then
 * hands the Hint address to QDesktopServices.
 */
#include "controls/url_label.h"

#include <QDesktopServices>
#include <QMouseEvent>

TUrlLabel::TUrlLabel(QWidget* parent) : QLabel(parent) {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
    setCursor(Qt::PointingHandCursor);
}

void TUrlLabel::UrlClick() {
    // An empty or invalid address opens nothing, though OnClick was already emitted.
    if (m_Hint.isValid()) {
        QDesktopServices::openUrl(m_Hint);
    }
}

void TUrlLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit OnClick();
        UrlClick();
    }
}
