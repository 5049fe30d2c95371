#pragma once

// TUrlLabel: a link label, blue and underlined with the hand cursor, whose hint holds the full
// address it opens. The hint is not shown as a tooltip; a click asks the desktop to open the
// address (QDesktopServices), and what the desktop does with it is not examined.

#include <QLabel>
#include <QUrl>

class TUrlLabel : public QLabel {
    Q_OBJECT

public:
    explicit TUrlLabel(QWidget* parent = nullptr);

    // The address a click opens.
    const QUrl& Hint() const { return m_Hint; }
    void SetHint(const QUrl& address) { m_Hint = address; }

    // Asks the desktop to open Hint (the label's click).
    void UrlClick();

signals:
    void OnClick();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QUrl m_Hint;
};
