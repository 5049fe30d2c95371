#pragma once

// TCSpinEdit: a one-line integer field with up and down arrows inside its right edge. The text is
// the value; a text that is not a whole number reads as MinValue (and is replaced by it). Values
// written by the program or the arrows are limited to MinValue..MaxValue unless the two are
// equal; a typed value is pulled into range when the focus leaves the field.

#include "controls/spin_button.h"

#include <QLineEdit>

class TCSpinEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TCSpinEdit(QWidget* parent = nullptr);

    int Value();              // may replace a bad text by MinValue
    void SetValue(int value); // limited by CheckValue
    int CheckValue(int value) const;

    int MinValue() const { return m_MinValue; }
    int MaxValue() const { return m_MaxValue; }
    int Increment() const { return m_Increment; }
    bool EditorEnabled() const { return m_EditorEnabled; }
    void SetMinValue(int value) { m_MinValue = value; }
    void SetMaxValue(int value) { m_MaxValue = value; }
    void SetIncrement(int value) { m_Increment = value; }
    void SetEditorEnabled(bool on) { m_EditorEnabled = on; }

    void UpClick();
    void DownClick();

    TCSpinButton* Button() const { return m_Button; }

    // Characters that typing may put into the field.
    bool IsValidChar(QChar key) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Step(long long delta);
    void SetEditRect();
    void UpdateMinHeight();
    bool MayChangeText() const { return m_EditorEnabled && !isReadOnly(); }

    int m_MinValue = 0;
    int m_MaxValue = 0;
    int m_Increment = 1;
    bool m_EditorEnabled = true;
    TCSpinButton* m_Button;
};
