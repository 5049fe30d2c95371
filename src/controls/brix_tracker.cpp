/*
 * Lays out and draws a slider as if it were horizontal, then turns the picture a quarter for a
 * vertical control and maps mouse points back into that same frame. Setters that move the track or
 * thumb call UpdatePosition, which rebuilds the thumb span, the track and hit rectangles and the
 * thumb rectangle from Position, then repaints. paintEvent and MouseDown redo the layout from the
 * current size first. Mouse drags and keys go the other way, from a thumb pixel or a target value
 * to Position, and only those paths emit OnChange.
 */
#include "controls/brix_tracker.h"

#include "controls/color_key.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace {

// Nearest whole number, halves going to the even neighbour (the default FPU rounding).
int RoundHalfEven(double value) {
    // For example, 30.5 gives 30 and 31.5 gives 32.
    return static_cast<int>(std::nearbyint(value));
}

QRect RectFromEdges(int left, int top, int right, int bottom) {
    // Right and bottom are exclusive here: edges 14 and 136 give a width of 122.
    return QRect(left, top, right - left, bottom - top);
}

// A one-pixel frame on the outermost pixels of r: `topLeft` on the top and left edges,
// `bottomRight` on the bottom and right edges. Filled, so it stays one logical pixel wide at
// every device pixel ratio.
void FrameRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    // QRect::bottom() and right() are the last pixels inside r, so the lower and right lines lie
    // on r's own last row and column, and, drawn last, they take the corners they share with the
    // top and left lines.
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

} // namespace

TbrixTracker::TbrixTracker(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted from the off-screen picture
    setFocusPolicy(Qt::StrongFocus);
    resize(150, 24);
    // Places the thumb for the default range and size; later resizes recompute it through
    // resizeEvent.
    UpdatePosition();
}

QSize TbrixTracker::sizeHint() const {
    return m_Orientation == trHorizontal ? QSize(150, 24) : QSize(24, 150);
}

int TbrixTracker::Along() const {
    return m_Orientation == trHorizontal ? width() : height();
}

int TbrixTracker::Across() const {
    return m_Orientation == trHorizontal ? height() : width();
}

// A vertical tracker is drawn as a horizontal one turned a quarter clockwise, Min at the top.
QPoint TbrixTracker::ToTrackFrame(QPointF widgetPoint) const {
    const int x = static_cast<int>(std::floor(widgetPoint.x()));
    const int y = static_cast<int>(std::floor(widgetPoint.y()));
    if (m_Orientation == trHorizontal) {
        return {x, y};
    }
    // This undoes the paint transform (translate by the width, rotate 90 degrees): the widget's y
    // runs along the track and its x, counted from the right edge, runs across it; with width 24,
    // widget x 0 becomes track y 23.
    return {y, width() - 1 - x};
}

// ---- value and range ---------------------------------------------------------------------

void TbrixTracker::SetValue(double x) {
    // A value outside the range leaves Position alone, but the layout is still redone and
    // repainted.
    if (x >= m_Min && x <= m_Max) {
        m_Position = x;
    }
    UpdatePosition();
}

void TbrixTracker::SetMinimum(int a) {
    // Refusing a >= Max keeps Max - Min positive, which UpdatePosition, SelectionRect and the key
    // paging divide by.
    if (a >= m_Max) {
        return;
    }
    m_Min = a;
    // Raising Min from 0 to 20 with Position 10 moves Position to 20; values already above 20
    // stay.
    m_Position = std::max<double>(m_Position, a);
    m_SelStart = std::max<double>(m_SelStart, a);
    m_SelEnd = std::max<double>(m_SelEnd, a);
    UpdatePosition();
}

void TbrixTracker::SetMaximum(int a) {
    if (a <= m_Min) {
        return;
    }
    m_Max = a;
    m_Position = std::min<double>(m_Position, a);
    m_SelStart = std::min<double>(m_SelStart, a);
    m_SelEnd = std::min<double>(m_SelEnd, a);
    UpdatePosition();
}

void TbrixTracker::SetSelStart(double x) {
    // Clamping and pushing SelEnd along keeps Min <= SelStart <= SelEnd <= Max, so the band stays
    // on the track.
    x = std::clamp<double>(x, m_Min, m_Max);
    m_SelStart = x;
    if (x > m_SelEnd) {
        m_SelEnd = x;
    }
    update();
}

void TbrixTracker::SetSelEnd(double x) {
    x = std::clamp<double>(x, m_Min, m_Max);
    m_SelEnd = x;
    if (x < m_SelStart) {
        m_SelStart = x;
    }
    update();
}

void TbrixTracker::SetOrientation(TOrientation orientation) {
    if (orientation == m_Orientation) {
        return;
    }
    m_Orientation = orientation;
    UpdatePosition();
}

// ---- pictures, colours, flags, sizes ------------------------------------------------------

void TbrixTracker::SetBackBitmap(const QImage& picture) {
    m_BackBitmap = picture;
    update();
}

void TbrixTracker::SetTrackLCornerBmp(const QImage& picture) {
    m_TrackLCornerBmp = picture;
    // A null picture gives a null pixmap, so paintEvent draws no corner and SetThumbMinMax falls
    // back to the thumb size.
    m_LCornerDrawn = TransparentPixmap(picture, PixelColor(picture, 0, 0));
    UpdatePosition(); // the corner's width moves the start of the track
}

void TbrixTracker::SetTrackRCornerBmp(const QImage& picture) {
    m_TrackRCornerBmp = picture;
    // The key is the top-right pixel; for a null picture x is -1, but PixelColor checks for null
    // before reading.
    m_RCornerDrawn = TransparentPixmap(picture, PixelColor(picture, picture.width() - 1, 0));
    UpdatePosition();
}

void TbrixTracker::SetTrackBitmap(const QImage& picture) {
    m_TrackBitmap = picture;
    update();
}

void TbrixTracker::SetSelectionBitmap(const QImage& picture) {
    m_SelectionBitmap = picture;
    update();
}

void TbrixTracker::SetThumbBitmap(const QImage& picture) {
    m_ThumbBitmap = picture;
    m_ThumbDrawn = TransparentPixmap(picture, PixelColor(picture, 0, 0));
    UpdatePosition();
}

void TbrixTracker::SetBackColor(const QColor& color) {
    m_BackColor = color;
    update();
}

void TbrixTracker::SetBorderColor(const QColor& color) {
    m_BorderColor = color;
}

void TbrixTracker::SetTrackColor(const QColor& color) {
    m_TrackColor = color;
    update();
}

void TbrixTracker::SetSelectionColor(const QColor& color) {
    m_SelectionColor = color;
    update();
}

void TbrixTracker::SetThumbColor(const QColor& color) {
    m_ThumbColor = color;
    update();
}

void TbrixTracker::SetCaptionColor(const QColor& color) {
    m_CaptionColor = color;
    update();
}

void TbrixTracker::SetBackBorder(bool on) {
    m_BackBorder = on;
    update();
}

void TbrixTracker::SetTrackPositionColor(bool on) {
    m_TrackPositionColor = on;
    update();
}

void TbrixTracker::SetTrackBorder(bool on) {
    m_TrackBorder = on;
    update();
}

void TbrixTracker::SetThumbBorder(bool on) {
    m_ThumbBorder = on;
    update();
}

void TbrixTracker::SetShowCaption(bool on) {
    m_ShowCaption = on;
    update();
}

void TbrixTracker::SetCaptionBold(bool on) {
    m_CaptionBold = on;
    update();
}

void TbrixTracker::SetThumbWidth(int width) {
    m_ThumbWidth = width;
    UpdatePosition();
}

void TbrixTracker::SetThumbHeight(int height) {
    // Measured against the thickness in the current orientation, so the limit changes when the
    // control is turned.
    if (height >= Across()) {
        return;
    }
    m_ThumbHeight = height;
    UpdatePosition();
}

void TbrixTracker::SetTrackHeight(int height) {
    if (height >= Across()) {
        return;
    }
    m_TrackHeight = height;
    // Only the track and hit rectangles depend on the track height, so the thumb pixel is not
    // recomputed.
    SetTrackRect();
    update();
}

// ---- geometry -----------------------------------------------------------------------------

void TbrixTracker::SetThumbMinMax() {
    // The thumb's centre travels between the corner pictures when there are any; otherwise half
    // the thumb plus 4 pixels stays clear at each end. With no pictures, thumb width 20 and length
    // 150: ThumbMin 14, ThumbMax 136.
    if (!m_TrackLCornerBmp.isNull()) {
        m_ThumbMin = m_TrackLCornerBmp.width();
    } else if (!m_ThumbBitmap.isNull()) {
        m_ThumbMin = m_ThumbBitmap.width() / 2 + 4;
    } else {
        m_ThumbMin = m_ThumbWidth / 2 + 4;
    }
    if (!m_TrackRCornerBmp.isNull()) {
        m_ThumbMax = Along() - m_TrackRCornerBmp.width();
    } else {
        m_ThumbMax = Along() - m_ThumbMin;
    }
}

void TbrixTracker::SetTrackRect() {
    // Centred across: thickness 24 and track height 6 give y 9, so the track covers rows 9 to 14
    // and spans 14..136 along.
    const int y = (Across() - m_TrackHeight) / 2;
    m_TrackRect = RectFromEdges(m_ThumbMin, y, m_ThumbMax, y + m_TrackHeight);
    // The hit rectangle widens the track to the thumb height, (16 - 6) / 2 = 5 rows each side, so
    // presses above or below the thin track still start a drag; it uses ThumbHeight even when a
    // thumb picture sets the drawn size.
    const int grow = (m_ThumbHeight - m_TrackHeight) / 2;
    m_HitRect = m_TrackRect.adjusted(0, -grow, 0, grow);
}

void TbrixTracker::SetThumbRect() {
    const bool picture = !m_ThumbBitmap.isNull();
    const int h = picture ? m_ThumbBitmap.height() : m_ThumbHeight;
    const int w = picture ? m_ThumbBitmap.width() : m_ThumbWidth;
    const int y = (Across() - h) / 2;
    // Centred on ThumbPos with w / 2 on each side, so an odd width loses a pixel: 21 gives a
    // rectangle 20 wide.
    m_ThumbRect = RectFromEdges(m_ThumbPos - w / 2, y, m_ThumbPos + w / 2, y + h);
}

void TbrixTracker::Relayout() {
    // Unlike UpdatePosition it keeps ThumbPos as it is, so a dragged thumb stays on the pointer's
    // pixel instead of being rounded back from Position.
    SetThumbMinMax();
    SetTrackRect();
    SetThumbRect();
}

void TbrixTracker::UpdatePosition() {
    SetThumbMinMax();
    SetTrackRect();
    // Min 0, Max 100, Position 25, ThumbMin 14, ThumbMax 136: 0.25 * 122 = 30.5, rounded to 30, so
    // ThumbPos is 44.
    const double share = (m_Position - m_Min) / (m_Max - m_Min);
    m_ThumbPos = RoundHalfEven(share * (m_ThumbMax - m_ThumbMin)) + m_ThumbMin;
    SetThumbRect();
    update();
}

void TbrixTracker::UpdateValue() {
    const int span = m_ThumbMax - m_ThumbMin;
    if (span <= 0) { // a control too small to have a track
        m_Position = m_Min;
        return;
    }
    // Inverse of UpdatePosition: ThumbPos 75 gives 61 / 122 * 100 + 0 = 50. Nothing is rounded, so
    // a drag can leave Position fractional.
    m_Position = static_cast<double>(m_ThumbPos - m_ThumbMin) / span * (m_Max - m_Min) + m_Min;
}

QRect TbrixTracker::SelectionRect() const {
    const double range = m_Max - m_Min;
    const int trackWidth = m_TrackRect.width();
    // floor(v + 0.5) rounds each end half up to a pixel: SelStart 25 on a 122-pixel track starting
    // at 14 gives 30.5 + 14 + 0.5, so 45.
    const int left = static_cast<int>(
        std::floor((m_SelStart - m_Min) / range * trackWidth + m_TrackRect.left() + 0.5));
    int right = static_cast<int>(
        std::floor((m_SelEnd - m_Min) / range * trackWidth + m_TrackRect.left() + 0.5));
    // Holds the band's right end at the track's right edge.
    right = std::min(right, m_TrackRect.left() + trackWidth);
    return RectFromEdges(left, m_TrackRect.top(), right, m_TrackRect.top() + m_TrackRect.height());
}

QString TbrixTracker::CaptionText() const {
    // Position 2.5 shows "3" and 2.4 shows "2".
    return QString::number(static_cast<long long>(std::floor(m_Position + 0.5)));
}

void TbrixTracker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The thumb span depends on the length, so the thumb pixel is recomputed from Position after
    // every resize.
    UpdatePosition();
}

// ---- painting -----------------------------------------------------------------------------

void TbrixTracker::DrawRows(QPainter& painter, const QRect& area, const QImage& rows,
                            const QColor& fill) {
    // Without a picture the area is filled flat; with one, only its first column is read, each
    // pixel row painting one row across the whole width of area.
    if (rows.isNull()) {
        painter.fillRect(area, fill);
        return;
    }
    // At most TrackHeight rows are painted from area's top; rows past the picture's height keep
    // what lies beneath.
    const int count = std::min(rows.height(), m_TrackHeight);
    for (int r = 0; r < count; ++r) {
        painter.fillRect(QRect(area.left(), area.top() + r, area.width(), 1),
                         QColor(PixelColor(rows, 0, r)));
    }
}

void TbrixTracker::PaintTrackFrame(QPainter& painter) {
    // Around the track, sunken: dark above and left, light below and right.
    const QRect frame = m_TrackRect.adjusted(-1, -1, 1, 1);
    FrameRect(painter, frame, Qt::black, palette().color(QPalette::Light));
}

void TbrixTracker::paintEvent(QPaintEvent*) {
    const int along = Along();
    const int across = Across();
    // The canvas has the device pixels of the on-screen area and carries the same ratio, so
    // logical coordinates paint sharply at any scale; it is sized along by across, before any
    // turning.
    const qreal ratio = devicePixelRatioF();
    QPixmap canvas(QSize(along, across) * ratio);
    canvas.setDevicePixelRatio(ratio);
    Relayout();

    {
        QPainter p(&canvas);
        const QRect all(0, 0, along, across);
        // A background picture is tiled over the whole canvas, and then neither BackColor nor the
        // border is drawn.
        if (!m_BackBitmap.isNull()) {
            p.drawTiledPixmap(all, QPixmap::fromImage(m_BackBitmap));
        } else {
            p.fillRect(all, m_BackColor);
            if (m_BackBorder) { // one logical pixel wide at every device pixel ratio
                FrameRect(p, all, m_BorderColor, m_BorderColor);
            }
        }

        if (!m_LCornerDrawn.isNull()) {
            // The left corner starts at 0 and ends where ThumbMin begins the track; the right one
            // starts at ThumbMax, which is Along minus its width, so it ends at the far edge.
            p.drawPixmap(0, (across - m_LCornerDrawn.height()) / 2, m_LCornerDrawn);
        }
        if (!m_RCornerDrawn.isNull()) {
            p.drawPixmap(m_ThumbMax, (across - m_RCornerDrawn.height()) / 2, m_RCornerDrawn);
        }

        QColor trackFill = m_TrackColor;
        if (m_TrackPositionColor) {
            const double share = m_Position / (m_Max - m_Min);
            auto scaled = [share](int channel) {
                return std::clamp(static_cast<int>(channel * share), 0, 255);
            };
            trackFill = QColor(scaled(m_TrackColor.red()), scaled(m_TrackColor.green()),
                               scaled(m_TrackColor.blue()));
        }
        DrawRows(p, m_TrackRect, m_TrackBitmap, trackFill);

        // An empty selection draws no band.
        if (m_SelStart != m_SelEnd) {
            DrawRows(p, SelectionRect(), m_SelectionBitmap, m_SelectionColor);
        }
        if (m_TrackBorder) {
            PaintTrackFrame(p);
        }

        // A thumb picture is drawn at its own size from the rectangle's top-left; SetThumbRect
        // sized that rectangle from the same picture.
        if (!m_ThumbDrawn.isNull()) {
            p.drawPixmap(m_ThumbRect.topLeft(), m_ThumbDrawn);
        } else {
            p.fillRect(m_ThumbRect, m_ThumbColor);
            if (m_ThumbBorder) { // raised
                FrameRect(p, m_ThumbRect, palette().color(QPalette::Light), Qt::black);
            }
        }

        if (m_ShowCaption) {
            QFont captionFont = font();
            captionFont.setBold(m_CaptionBold);
            p.setFont(captionFont);
            p.setPen(m_CaptionColor);
            // Text too wide for the thumb is cut with an ellipsis, then centred in the thumb
            // rectangle.
            const QString text =
                QFontMetrics(captionFont)
                    .elidedText(CaptionText(), Qt::ElideRight, m_ThumbRect.width());
            p.drawText(m_ThumbRect, Qt::AlignCenter | Qt::TextSingleLine, text);
        }
    }

    QPainter screen(this);
    // Translating by the width then rotating 90 degrees maps canvas point (cx, cy) to widget
    // (width - cy, cx), which ToTrackFrame undoes for the mouse.
    if (m_Orientation == trVertical) {
        screen.translate(width(), 0);
        screen.rotate(90);
    }
    screen.drawPixmap(0, 0, canvas);
}

// ---- mouse and keyboard -------------------------------------------------------------------

void TbrixTracker::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    // Layout first, so the hit test uses the current size.
    Relayout();
    if (button != Qt::LeftButton || !m_HitRect.contains(x, y)) {
        return;
    }
    // A press inside the hit rectangle jumps the thumb to the pointer and starts a drag; the hit
    // rectangle spans the track's pixels along, so x lies within ThumbMin..ThumbMax.
    m_Dragging = true;
    m_ThumbPos = x;
    UpdateValue();
    SetThumbRect();
    update();
    doChangedValue();
}

void TbrixTracker::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int) {
    // Moves count only during a drag begun in MouseDown and only while the left button is still
    // held.
    if (!m_Dragging || !(buttons & Qt::LeftButton)) {
        return;
    }
    Relayout();
    // The pointer may leave the control while dragging; clamping to ThumbMin..ThumbMax keeps
    // Position within Min..Max.
    m_ThumbPos = std::clamp(x, m_TrackRect.left(), m_TrackRect.left() + m_TrackRect.width());
    UpdateValue();
    SetThumbRect();
    update();
    doChangedValue();
}

void TbrixTracker::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    // Releasing any button ends the drag.
    m_Dragging = false;
}

void TbrixTracker::doChangedValue() {
    emit OnChange();
}

void TbrixTracker::mousePressEvent(QMouseEvent* event) {
    // Each Qt mouse event is converted to the horizontal track frame before the virtual hooks see
    // it, so subclasses never deal with the turned layout.
    const QPoint p = ToTrackFrame(event->position());
    MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TbrixTracker::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = ToTrackFrame(event->position());
    MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void TbrixTracker::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = ToTrackFrame(event->position());
    MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TbrixTracker::MoveByUser(double target) {
    target = std::clamp<double>(target, m_Min, m_Max);
    // No signal when nothing moves, for example Right at Max.
    if (target == m_Position) {
        return;
    }
    SetValue(target);
    doChangedValue();
}

// The keyboard moves the thumb like the mouse does: arrows by one unit, Page Up/Down by a tenth
// of the range, Home/End to the ends (Right, Up and Page Up towards Max, as other sliders do).
void TbrixTracker::keyPressEvent(QKeyEvent* event) {
    // Integer division of the range, with a floor of 1: a range of 100 pages by 10, a range of 5
    // by 1.
    const double page = std::max(1, (m_Max - m_Min) / 10);
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        MoveByUser(m_Position + 1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        MoveByUser(m_Position - 1);
        break;
    case Qt::Key_PageUp:
        MoveByUser(m_Position + page);
        break;
    case Qt::Key_PageDown:
        MoveByUser(m_Position - page);
        break;
    case Qt::Key_Home:
        MoveByUser(m_Min);
        break;
    case Qt::Key_End:
        MoveByUser(m_Max);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
