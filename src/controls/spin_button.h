#pragma once

// The arrow pair of the spin edit: TCSpinButton holds an up and a down TTimerSpeedButton.
// A half clicks when pressed and, while it stays pressed under the mouse, again after 400 ms and
// then every 100 ms.

#include <QTimer>
#include <QWidget>

class TTimerSpeedButton : public QWidget {
    Q_OBJECT

public:
    enum TArrow { Up, Down };
    static constexpr int kInitRepeatPause = 400;
    static constexpr int kRepeatPause = 100;

    TTimerSpeedButton(TArrow arrow, QWidget* parent);

    TArrow Arrow() const { return m_Arrow; }
    bool Pressed() const { return m_Pressed; }
    bool Repeating() const { return m_RepeatTimer.isActive(); }
    int RepeatInterval() const { return m_RepeatTimer.interval(); }

    // One tick of the repeat timer: clicks again while held under the mouse.
    void TimerExpired();

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TArrow m_Arrow;
    bool m_Pressed = false;
    bool m_UnderMouse = false;
    QTimer m_RepeatTimer;
};

class TCSpinButton : public QWidget {
    Q_OBJECT

public:
    explicit TCSpinButton(QWidget* parent = nullptr);

    TTimerSpeedButton* UpButton() const { return m_UpButton; }
    TTimerSpeedButton* DownButton() const { return m_DownButton; }
    TTimerSpeedButton* FocusedButton() const { return m_FocusedButton; }

signals:
    void OnUpClick();
    void OnDownClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TTimerSpeedButton* m_UpButton;
    TTimerSpeedButton* m_DownButton;
    TTimerSpeedButton* m_FocusedButton;
};
