/*
 * Draws a push button from pictures and keeps its look, shape and state in step. Every setter and
 * every mouse, key, focus or enable event updates the state fields and then calls Ref. Ref
 * composes the pictures into m_Work and makes the transparent colour see-through in m_Drawn. It
 * rebuilds the widget mask through ChangeRGN only when m_DrawState differs from m_ShapedState, so
 * handlers force a reshape by setting m_ShapedState to kShapeUnknown. Buttons under one parent
 * with the same non-zero group index release each other through UpdateExclusive and
 * CMButtonPressed. Each button also filters its top-level window's key presses so that Enter and
 * Escape can reach it.
 */
#include "controls/image_button.h"

#include "controls/color_key.h"

#include <QBitmap>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// StrongFocus lets both Tab and clicks give focus. PicturesChanged builds the first, empty picture
// at the 35 by 35 default size.
TImageButton::TImageButton(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    resize(35, 35);
    PicturesChanged();
}

// ---- pictures and transparency ------------------------------------------------------------

void TImageButton::TakeAutoTransparentColor() {
    // In automatic mode the colour is the bottom-left pixel of the base picture. In fixed mode, or
    // without a base picture, the previous colour stays.
    if (m_TransparentMode == tmAuto && !m_NoneBitmap.isNull()) {
        m_TransparentColor = PixelColor(m_NoneBitmap, 0, m_NoneBitmap.height() - 1);
    }
}

// A new picture can have a new outline, whatever the state: the shape is computed again.
void TImageButton::PicturesChanged() {
    // kShapeUnknown is 10 and matches no draw state (0 to 2), so the Ref that follows always
    // rebuilds the mask.
    m_ShapedState = kShapeUnknown;
    Ref();
}

// Only the base picture decides the automatic colour, so only this setter, SetFaces and SetTraMode
// read it again here.
void TImageButton::SetNoneBit(const QImage& picture) {
    m_NoneBitmap = picture;
    TakeAutoTransparentColor();
    PicturesChanged();
}

void TImageButton::SetDownBit(const QImage& picture) {
    m_DownBitmap = picture;
    PicturesChanged();
}

void TImageButton::SetOverBit(const QImage& picture) {
    m_OverBitmap = picture;
    PicturesChanged();
}

void TImageButton::SetFocusBit(const QImage& picture) {
    m_FocusedBitmap = picture;
    PicturesChanged();
}

void TImageButton::SetDisableBit(const QImage& picture) {
    m_DisabledBitmap = picture;
    PicturesChanged();
}

// Replacing three pictures at once costs one rebuild and one reshape instead of three.
void TImageButton::SetFaces(const QImage& none, const QImage& down, const QImage& disabled) {
    m_NoneBitmap = none;
    m_DownBitmap = down;
    m_DisabledBitmap = disabled;
    TakeAutoTransparentColor();
    PicturesChanged();
}

void TImageButton::SetTraMode(TTransparentMode mode) {
    m_TransparentMode = mode;
    TakeAutoTransparentColor();
    PicturesChanged();
}

void TImageButton::SetTraCol(const QColor& color) {
    // Alpha is dropped so the stored colour is plain RGB. ChangeRGN adds full alpha back when
    // matching it against m_Work.
    m_TransparentColor = color.rgb() & RGB_MASK;
    // Fixed mode stops later base pictures from overwriting the chosen colour.
    m_TransparentMode = tmFixed;
    PicturesChanged();
}

// ---- drawing and shape --------------------------------------------------------------------

void TImageButton::Ref() {
    TakeAutoTransparentColor();
    // The work image has no alpha and starts in the transparent colour, so any area no picture
    // covers counts as outside. For example, a 30 by 30 picture on a 35 by 35 button leaves a
    // 5-pixel band that is neither drawn nor clickable.
    QImage work(size(), QImage::Format_RGB32);
    work.fill(m_TransparentColor);
    {
        QPainter p(&work);
        // The over and down pictures are drawn as they are, so their own transparent-colour pixels
        // replace the base and can change the outline. The disabled and focused overlays have that
        // colour removed first, so they only add to what lies below.
        p.drawImage(0, 0, m_NoneBitmap);
        if (m_DrawState == dsOver) {
            p.drawImage(0, 0, m_OverBitmap);
        } else if (m_DrawState == dsDown) {
            p.drawImage(0, 0, m_DownBitmap);
        }
        if (!isEnabled()) {
            p.drawImage(0, 0, WithTransparentColor(m_DisabledBitmap, m_TransparentColor));
        }
        if (m_Focused) {
            p.drawImage(0, 0, WithTransparentColor(m_FocusedBitmap, m_TransparentColor));
        }
    }
    // m_Work keeps the colour opaque for the mask and WorkBitmap; m_Drawn is what paintEvent
    // draws.
    m_Work = work;
    m_Drawn = WithTransparentColor(m_Work, m_TransparentColor);
    // The mask is rebuilt only when the draw state changed since the last shape, so repeated Refs
    // in one state skip it. Focus and enable changes leave the draw state alone, so their handlers
    // reset m_ShapedState themselves.
    if (m_DrawState != m_ShapedState) {
        m_ShapedState = m_DrawState;
        ChangeRGN();
    }
    update();
}

void TImageButton::ChangeRGN() {
    // The mask image has index 1 (white, "clear" for a bitmap) on pixels of the transparent
    // colour, so the bitmap's set pixels are the inside of the button.
    const QImage outside =
        m_Work.createMaskFromColor(m_TransparentColor | 0xff000000u, Qt::MaskInColor);
    // setMask with this region limits both painting and mouse input to the button's inside.
    const QRegion shape(QBitmap::fromImage(outside));
    if (shape.isEmpty()) {
        clearMask(); // nothing drawn at all: the whole rectangle
    } else {
        setMask(shape);
    }
}

void TImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_Drawn);
    // A button reached by Tab shows where the focus is, unless its picture does it already.
    if (m_Focused && m_KeyboardFocus && m_FocusedBitmap.isNull() && width() > 6 && height() > 6) {
        QPen pen(QColor(40, 40, 40));
        pen.setStyle(Qt::DotLine);
        pen.setCosmetic(true);
        p.setPen(pen);
        // With a cosmetic one-pixel pen, the half-pixel offsets put the dotted line on whole
        // pixels. For a 35-pixel width it runs from 2.5 to 32.5. The size test keeps it for
        // buttons of at least 7 pixels.
        p.drawRect(QRectF(2.5, 2.5, width() - 5, height() - 5));
    }
}

void TImageButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new size means a new work image size, so picture and mask are rebuilt.
    PicturesChanged();
}

// ---- state changes ------------------------------------------------------------------------

void TImageButton::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_MouseInside = true;
    // A button held down in its group keeps showing down while hovered.
    m_DrawState = m_Down ? dsDown : dsOver;
    Ref();
    emit OnMouseEnter();
}

void TImageButton::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_MouseInside = false;
    m_DrawState = m_Down ? dsDown : dsNone;
    Ref();
    emit OnMouseLeave();
}

void TImageButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // m_Pressed records that the press started here, so a release after a press elsewhere is
    // passed on instead of clicking.
    m_Pressed = true;
    m_DrawState = dsDown;
    Ref();
}

void TImageButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_Pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_Pressed = false;
    // The release counts as a click only inside the rectangle; the test uses the whole rectangle,
    // not the mask.
    const bool over = rect().contains(event->position().toPoint());
    m_MouseInside = over;
    if (over) {
        Click();
    }
    // Click may have changed m_Down through SetDown; a down group button keeps its down picture.
    if (!m_Down) {
        m_DrawState = m_MouseInside ? dsOver : dsNone;
    }
    Ref();
}

void TImageButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
        // Auto-repeat is ignored, so holding space shows the press once; the click comes on
        // release.
        if (!event->isAutoRepeat()) {
            m_SpacePressed = true;
            m_DrawState = dsDown;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Click(); // Enter clicks the focused button
        break;
    default:
        QWidget::keyPressEvent(event); // Escape and the rest go on to the window
        break;
    }
    // Ref runs for every key, including forwarded ones; an unchanged state skips the reshape.
    Ref();
}

void TImageButton::keyReleaseEvent(QKeyEvent* event) {
    // The click needs the press to have been seen here, so a space released after the focus
    // arrived does nothing.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_SpacePressed) {
        m_SpacePressed = false;
        Click();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void TImageButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    m_Focused = true;
    // Only Tab, Backtab and shortcut focus count as keyboard focus. Mouse focus and the
    // OtherFocusReason used by Click give no dotted frame.
    m_KeyboardFocus = event->reason() == Qt::TabFocusReason ||
                      event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    // The focused overlay changes m_Work and can fill in outside pixels, so the mask must be
    // rebuilt.
    m_ShapedState = kShapeUnknown;
    Ref();
}

void TImageButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    m_Focused = false;
    m_KeyboardFocus = false;
    if (m_SpacePressed) { // the focus left while space was held: no click follows
        m_SpacePressed = false;
        if (!m_Down) {
            m_DrawState = dsNone;
        }
    }
    m_ShapedState = kShapeUnknown;
    Ref();
}

void TImageButton::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // The disabled overlay appears or disappears, so the mask is rebuilt; isEnabled already
        // holds the new state here.
        m_ShapedState = kShapeUnknown;
        Ref();
    } else if (event->type() == QEvent::ParentChange) {
        // A new parent can mean a new top-level window, so the key filter is moved.
        WatchWindowKeys();
    }
}

void TImageButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing can follow a move into another window, so the filter is checked again.
    WatchWindowKeys();
}

// ---- click and groups ---------------------------------------------------------------------

void TImageButton::Click() {
    // A non-zero modal result finishes the enclosing QDialog before OnClick is emitted. This
    // happens only for a child widget whose top-level window is a QDialog.
    if (m_ModalResult != 0 && parentWidget() != nullptr) {
        if (auto* dialog = qobject_cast<QDialog*>(window())) {
            dialog->done(m_ModalResult);
        }
    }
    if (m_GroupIndex != 0) {
        // A group button toggles with AllowAllUp, otherwise it only goes down; SetDown refuses to
        // raise it.
        SetDown(m_AllowAllUp ? !m_Down : true);
    } else {
        // A plain button returns to its base picture; a mouse release then sets the over picture
        // itself.
        m_DrawState = dsNone;
    }
    setFocus(Qt::OtherFocusReason);
    Ref();
    // OnClick comes last, after state, focus and repaint are settled.
    emit OnClick();
}

void TImageButton::SetDown(bool down) {
    if (m_GroupIndex == 0) {
        // Ungrouped buttons can never be down.
        down = false;
    }
    if (down != m_Down) {
        // Example: in group 1 without AllowAllUp, with A down, A.SetDown(false) changes nothing.
        // B.SetDown(true) reaches A through UpdateExclusive and raises it.
        if (m_Down && !m_AllowAllUp) {
            return; // released only by another button of its group
        }
        m_Down = down;
        UpdateExclusive();
    }
    // The draw state is reset even when m_Down did not change, so a refused raise still shows
    // down.
    m_DrawState = m_Down ? dsDown : dsNone;
    Ref();
}

void TImageButton::SetGI(int groupIndex) {
    if (groupIndex == m_GroupIndex) {
        return;
    }
    // The old group is told first. The new group is told after the index change, so a down button
    // moving in raises the one down there.
    UpdateExclusive();
    m_GroupIndex = groupIndex;
    if (groupIndex == 0) {
        // Leaving every group raises the button, as an ungrouped button cannot be down.
        m_Down = false;
        m_ShapedState = kShapeUnknown;
        Ref();
    }
    UpdateExclusive();
}

void TImageButton::SetAAU(bool allowAllUp) {
    if (allowAllUp == m_AllowAllUp) {
        return;
    }
    m_AllowAllUp = allowAllUp;
    UpdateExclusive();
}

void TImageButton::UpdateExclusive() {
    // Only direct children of the same parent form a group; this button is among them and skips
    // itself.
    if (m_GroupIndex == 0 || parentWidget() == nullptr) {
        return;
    }
    const auto siblings = parentWidget()->findChildren<TImageButton*>(Qt::FindDirectChildrenOnly);
    for (TImageButton* sibling : siblings) {
        sibling->CMButtonPressed(m_GroupIndex, this);
    }
}

void TImageButton::CMButtonPressed(int groupIndex, TImageButton* sender) {
    if (sender == this || groupIndex != m_GroupIndex) {
        return;
    }
    // Nothing is raised unless the sender is down.
    if (sender->m_Down && m_Down) {
        m_Down = false;
        m_DrawState = dsNone;
        Ref();
    }
    // Every member takes the sender's AllowAllUp, so a group shares one setting even when nothing
    // was raised.
    m_AllowAllUp = sender->m_AllowAllUp;
}

// ---- Enter and Escape anywhere in the window ----------------------------------------------

void TImageButton::WatchWindowKeys() {
    QWidget* top = window();
    if (top == m_KeyWindow) {
        return;
    }
    if (m_KeyWindow) {
        m_KeyWindow->removeEventFilter(this);
    }
    // A top-level button watches no window; QPointer clears itself if the watched window is
    // destroyed.
    m_KeyWindow = top != this ? top : nullptr;
    if (m_KeyWindow) {
        m_KeyWindow->installEventFilter(this);
    }
}

// Keys that no control of the window used arrive at the window itself; the default and cancel
// buttons take Enter and Escape from there, before the window's own handling.
bool TImageButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_KeyWindow && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is allowed so keypad Enter counts; Ctrl or Shift combinations pass
        // through.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (CMDialogKey(key->key())) {
                event->accept();
                // Returning true stops the event here, so neither the window nor later filters
                // handle it again.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TImageButton::CMDialogKey(int key) {
    const bool canFocus = isVisible() && isEnabled();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A focused button takes Enter even when not Default. A Default button takes it only while
        // visible and enabled.
        if (m_Focused || (canFocus && m_Default)) {
            Click();
            return true;
        }
    } else if (key == Qt::Key_Escape) {
        if (canFocus && m_Cancel) {
            Click();
            return true;
        }
    }
    // False leaves the key to the other buttons' filters and the window.
    return false;
}
