/*
 * An integer line edit with its arrow pair inside the right frame. Arrow clicks, Up and Down keys
 * and SetValue go through Value, Step and CheckValue. The text is parsed, stepped with a 64-bit
 * sum clamped to int range, then limited to MinValue..MaxValue. Typed text is filtered only
 * character by character and brought into range when the focus leaves. Cut, paste and the context
 * menu honour EditorEnabled and read-only.
 */
#include "controls/spin_edit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <algorithm>
#include <limits>
#include <memory>

namespace {
constexpr int kButtonWidth = 15;
// Character codes compared against the first character a key types.
constexpr char16_t kEnter = 13;
constexpr char16_t kBackspace = 8;
constexpr char16_t kDelete = 127; // what the Delete key types on X11
} // namespace

TCSpinEdit::TCSpinEdit(QWidget* parent) : QLineEdit(parent), m_Button(new TCSpinButton(this)) {
    setText(QStringLiteral("0"));
    connect(m_Button, &TCSpinButton::OnUpClick, this, [this] {
        // Clicking an arrow focuses the field, so the range check on focus loss still runs.
        setFocus(Qt::MouseFocusReason);
        UpClick();
    });
    connect(m_Button, &TCSpinButton::OnDownClick, this, [this] {
        setFocus(Qt::MouseFocusReason);
        DownClick();
    });
    resize(121, 22);
    UpdateMinHeight();
    SetEditRect();
}

int TCSpinEdit::Value() {
    bool ok = false;
    // Empty text, a lone sign, a decimal or a number beyond int range all fail here. The text is
    // then replaced by MinValue.
    const int value = text().toInt(&ok, 10);
    if (!ok) {
        setText(QString::number(m_MinValue));
        return m_MinValue;
    }
    return value;
}

void TCSpinEdit::SetValue(int value) {
    setText(QString::number(CheckValue(value)));
}

int TCSpinEdit::CheckValue(int value) const {
    // Equal limits mean no limits; both default to 0, so a new field is unlimited.
    if (m_MinValue == m_MaxValue) {
        return value;
    }
    if (value < m_MinValue) {
        return m_MinValue;
    }
    if (value > m_MaxValue) {
        return m_MaxValue;
    }
    return value;
}

// The sum is formed wide so that a step beyond the 32-bit range stops at its end.
void TCSpinEdit::Step(long long delta) {
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    // Example: 2147483640 plus 10 is 2147483650 in 64 bits and clamps to 2147483647 before
    // CheckValue.
    const long long target =
        std::clamp<long long>(static_cast<long long>(Value()) + delta,
                              std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    SetValue(static_cast<int>(target));
}

void TCSpinEdit::UpClick() {
    Step(m_Increment);
}

void TCSpinEdit::DownClick() {
    // Negating in 64 bits keeps an increment of the int minimum from overflowing.
    Step(-static_cast<long long>(m_Increment));
}

bool TCSpinEdit::IsValidChar(QChar key) const {
    const char16_t c = key.unicode();
    // Control characters other than carriage return count as editing keys. With the editor
    // disabled only these remain, and Backspace is refused too.
    const bool control = c < 32 && c != kEnter;
    if (!m_EditorEnabled) {
        return control && c != kBackspace;
    }
    const QString separator = QLocale().decimalPoint();
    // Only the first character of the locale's decimal point is accepted.
    return control || key.isDigit() || c == u'+' || c == u'-' ||
           (!separator.isEmpty() && key == separator.front());
}

void TCSpinEdit::keyPressEvent(QKeyEvent* event) {
    // After stepping, the event continues through the checks below.
    if (event->key() == Qt::Key_Up) {
        UpClick();
    } else if (event->key() == Qt::Key_Down) {
        DownClick();
    }
    if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste)) {
        if (!MayChangeText()) {
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter, Ctrl combinations and keys that type nothing reach QLineEdit unfiltered.
    if (!typed.isEmpty() && !enter && !(event->modifiers() & Qt::ControlModifier)) {
        const QChar key = typed.front();
        // Delete types 127, which is not below 32, so it is judged by EditorEnabled alone.
        const bool refused = key.unicode() == kDelete ? !m_EditorEnabled : !IsValidChar(key);
        if (refused) {
            QApplication::beep();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TCSpinEdit::contextMenuEvent(QContextMenuEvent* event) {
    // unique_ptr deletes the menu once exec returns.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    if (!MayChangeText()) {
        for (QAction* action : menu->actions()) {
            const QString name = action->objectName();
            // These object names are those of QLineEdit's standard menu actions.
            if (name == QLatin1String("edit-cut") || name == QLatin1String("edit-paste") ||
                name == QLatin1String("edit-delete")) {
                action->setEnabled(false);
            }
        }
    }
    menu->exec(event->globalPos());
}

void TCSpinEdit::focusOutEvent(QFocusEvent* event) {
    const int value = Value();
    // The text is rewritten only when out of range; Value has already replaced text that was not a
    // number.
    if (CheckValue(value) != value) {
        SetValue(value);
    }
    QLineEdit::focusOutEvent(event);
}

void TCSpinEdit::SetEditRect() {
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // Example: width 121 with a 1-pixel frame puts the button at x 105, 20 high. The right text
    // margin keeps typing out from under it.
    m_Button->setGeometry(width() - frame - kButtonWidth, frame, kButtonWidth,
                          height() - 2 * frame);
    setTextMargins(0, 0, kButtonWidth, 0);
}

// Never lower than four border widths, a line of text and a quarter of the smaller of the
// system's and the field's character heights, plus two pixels.
void TCSpinEdit::UpdateMinHeight() {
    const int own = QFontMetrics(font()).height();
    const int system = QFontMetrics(QApplication::font()).height();
    // Example: a field font 16 high and a system font 13 high give 4 + 16 + 3 + 2 = 25.
    setMinimumHeight(4 * 1 + own + std::min(own, system) / 4 + 2);
}

void TCSpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    SetEditRect();
}

void TCSpinEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateMinHeight();
    }
}
