/*
 * Implements the two arrow halves of a spin control and the pair that holds them. Each
 * TTimerSpeedButton emits Clicked at once on a left press and starts its timer. TimerExpired
 * clicks again at each tick while the press lasts under the mouse. Ticks while the mouse is off
 * the half are skipped, but the timer keeps running until release. TCSpinButton stacks the halves,
 * forwards their clicks and remembers the last used half for the space key.
 */
#include "controls/spin_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

TTimerSpeedButton::TTimerSpeedButton(TArrow arrow, QWidget* parent)
    : QWidget(parent), m_Arrow(arrow) {
    // NoFocus keeps a click on an arrow from taking the focus.
    setFocusPolicy(Qt::NoFocus);
    connect(&m_RepeatTimer, &QTimer::timeout, this, &TTimerSpeedButton::TimerExpired);
}

void TTimerSpeedButton::TimerExpired() {
    // The first tick switches the interval from 400 to 100 ms; later ticks set the same value
    // again.
    m_RepeatTimer.setInterval(kRepeatPause);
    if (m_Pressed && m_UnderMouse) {
        emit Clicked();
    }
}

void TTimerSpeedButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_Pressed = true;
    m_UnderMouse = true;
    // The timer starts before the immediate click, so the first repeat comes 400 ms after the
    // press.
    m_RepeatTimer.start(kInitRepeatPause);
    update();
    emit Clicked();
}

void TTimerSpeedButton::mouseMoveEvent(QMouseEvent* event) {
    // Moves only matter during a press, to track whether the half should look sunken.
    if (!m_Pressed) {
        return;
    }
    const bool under = rect().contains(event->position().toPoint());
    if (under != m_UnderMouse) {
        m_UnderMouse = under;
        update();
    }
}

void TTimerSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_Pressed = false;
    m_UnderMouse = false;
    // Stopping here means the next press starts again with the 400 ms pause.
    m_RepeatTimer.stop();
    update();
}

void TTimerSpeedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    const bool sunken = m_Pressed && m_UnderMouse;
    p.fillRect(r, pal.color(QPalette::Button));
    const QColor topLeft = sunken ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
    const QColor bottomRight = sunken ? pal.color(QPalette::Light) : pal.color(QPalette::Dark);
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);

    // Example: a 15 by 10 half gives a half-width of 2.8 pixels, 28% of the smaller side, never
    // below 2.
    const qreal half = std::max(2.0, std::min(r.width(), r.height()) * 0.28);
    // A sunken half shifts its arrow half a pixel down and right.
    const QPointF c = QRectF(r).center() + (sunken ? QPointF(0.5, 0.5) : QPointF());
    // Up puts the tip above the centre and the base below, each half/2 away. With half 2.8 that is
    // 1.4 pixels; Down mirrors it.
    const qreal lift = m_Arrow == Up ? -half / 2 : half / 2;
    const qreal tipY = c.y() + lift;
    const qreal baseY = c.y() - lift;
    const QPolygonF arrow{QPointF(c.x() - half, baseY), QPointF(c.x() + half, baseY),
                          QPointF(c.x(), tipY)};
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? pal.color(QPalette::ButtonText)
                           : pal.color(QPalette::Disabled, QPalette::ButtonText));
    p.drawPolygon(arrow);
}

TCSpinButton::TCSpinButton(QWidget* parent)
    : QWidget(parent), m_UpButton(new TTimerSpeedButton(TTimerSpeedButton::Up, this)),
      m_DownButton(new TTimerSpeedButton(TTimerSpeedButton::Down, this)),
      m_FocusedButton(m_UpButton) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    connect(m_UpButton, &TTimerSpeedButton::Clicked, this, [this] {
        m_FocusedButton = m_UpButton;
        emit OnUpClick();
    });
    connect(m_DownButton, &TTimerSpeedButton::Clicked, this, [this] {
        m_FocusedButton = m_DownButton;
        emit OnDownClick();
    });
    resize(15, 20);
}

void TCSpinButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The down half takes the odd pixel: height 20 splits 10 and 10, height 21 splits 10 and 11.
    const int upHeight = height() / 2;
    m_UpButton->setGeometry(0, 0, width(), upHeight);
    m_DownButton->setGeometry(0, upHeight, width(), height() - upHeight);
}

// With the focus on the arrows themselves, space clicks the focused half and Up/Down pick and
// click their half.
void TCSpinButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        m_FocusedButton = m_UpButton;
        emit OnUpClick();
        break;
    case Qt::Key_Down:
        m_FocusedButton = m_DownButton;
        emit OnDownClick();
        break;
    case Qt::Key_Space:
        if (m_FocusedButton == m_UpButton) {
            emit OnUpClick();
        } else {
            emit OnDownClick();
        }
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
