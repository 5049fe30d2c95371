#pragma once

// TImageButton: the push button of every window, drawn from pictures. The base picture is drawn
// first, the down (or over) picture over it by state, the disabled picture over everything while
// disabled. Pixels of the transparent colour are outside the button: they are not drawn and the
// widget's mask leaves them out, so clicks there reach whatever lies behind.
//
// Buttons with the same GroupIndex under the same parent form a group in which at most one is
// down; without AllowAllUp exactly one stays down once one was put down.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

class TImageButton : public QWidget {
    Q_OBJECT

public:
    enum TTransparentMode { tmAuto, tmFixed };
    enum TDrawState { dsNone = 0, dsOver = 1, dsDown = 2 };

    explicit TImageButton(QWidget* parent = nullptr);

    // Pictures (copied).
    const QImage& NoneBitmap() const { return m_NoneBitmap; }
    const QImage& DownBitmap() const { return m_DownBitmap; }
    const QImage& OverBitmap() const { return m_OverBitmap; }
    const QImage& FocusedBitmap() const { return m_FocusedBitmap; }
    const QImage& DisabledBitmap() const { return m_DisabledBitmap; }
    void SetNoneBit(const QImage& picture);
    void SetDownBit(const QImage& picture);
    void SetOverBit(const QImage& picture);
    void SetFocusBit(const QImage& picture);
    void SetDisableBit(const QImage& picture);
    // The three pictures a face is made of, at once (as the play/pause button switches faces).
    void SetFaces(const QImage& none, const QImage& down, const QImage& disabled);

    int GroupIndex() const { return m_GroupIndex; }
    bool Down() const { return m_Down; }
    bool AllowAllUp() const { return m_AllowAllUp; }
    void SetGI(int groupIndex);
    void SetDown(bool down);
    void SetAAU(bool allowAllUp);

    // A click copies ModalResult into the dialog holding the button, which closes it.
    int ModalResult() const { return m_ModalResult; }
    void SetModalResult(int result) { m_ModalResult = result; }
    // Enter clicks a Default button, Escape a Cancel button, wherever the focus is in the window.
    bool Default() const { return m_Default; }
    bool Cancel() const { return m_Cancel; }
    void SetDefault(bool on) { m_Default = on; }
    void SetCancel(bool on) { m_Cancel = on; }

    TTransparentMode TransparentMode() const { return m_TransparentMode; }
    QColor TransparentColor() const { return QColor(m_TransparentColor); }
    void SetTraMode(TTransparentMode mode);
    void SetTraCol(const QColor& color); // also switches to tmFixed

    void SetEnabled(bool enabled) { setEnabled(enabled); }

    // A free number for the window's own use (the split buttons keep their part count in it).
    int Tag() const { return m_Tag; }
    void SetTag(int tag) { m_Tag = tag; }

    TDrawState DrawState() const { return m_DrawState; }
    bool MouseInside() const { return m_MouseInside; }
    bool Focused() const { return m_Focused; }
    // What the button shows now, before its outside is cut away (tests and the gallery read it).
    const QImage& WorkBitmap() const { return m_Work; }

    // The button's click: modal result, group toggling, focus, then OnClick.
    virtual void Click();

signals:
    void OnClick();
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kShapeUnknown = 10;

    void Ref(); // rebuilds the picture and, when the state changed, the window shape; repaints
    void ChangeRGN();
    void TakeAutoTransparentColor();
    void PicturesChanged();
    void UpdateExclusive();
    void CMButtonPressed(int groupIndex, TImageButton* sender);
    bool CMDialogKey(int key); // true when the key was used
    void WatchWindowKeys();

    QImage m_NoneBitmap;
    QImage m_DownBitmap;
    QImage m_OverBitmap;
    QImage m_FocusedBitmap;
    QImage m_DisabledBitmap;
    QImage m_Work;
    QImage m_Drawn; // m_Work with its transparent colour made transparent

    int m_GroupIndex = 0;
    bool m_Down = false;
    bool m_AllowAllUp = false;
    int m_ModalResult = 0;
    bool m_Default = false;
    bool m_Cancel = false;
    TTransparentMode m_TransparentMode = tmAuto;
    QRgb m_TransparentColor = qRgb(0, 0, 0);
    int m_Tag = 0;

    TDrawState m_DrawState = dsNone;
    int m_ShapedState = kShapeUnknown;
    bool m_MouseInside = false;
    bool m_Focused = false;
    bool m_KeyboardFocus = false; // the focus came by Tab: show a focus frame
    bool m_Pressed = false;       // the left mouse button went down on the button
    bool m_SpacePressed = false;
    QPointer<QWidget> m_KeyWindow; // the window whose Enter and Escape this button watches
};
