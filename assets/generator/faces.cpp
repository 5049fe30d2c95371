#include "faces.h"

#include "drawing.h"
#include "icons.h"

#include <functional>

namespace gen {
namespace {

using DrawContent = std::function<void(QPainter&)>;

// The outer edge of the rim: the rim's pen is centred half a pixel inside it, so every pixel the
// rim touches stays inside the button.
QPainterPath ButtonShape(QSize size, qreal radius) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size.width(), size.height()), radius + 0.5, radius + 0.5);
    return shape;
}

// The button itself: a soft vertical gradient, a darker rim and a thin highlight inside it.
void DrawButton(QPainter& p, QSize size, qreal radius, bool down) {
    Smooth(p);
    const QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    const QColor top = down ? QColor(198, 193, 195) : QColor(253, 252, 252);
    const QColor bottom = down ? QColor(224, 220, 221) : QColor(218, 213, 215);
    p.setPen(QPen(down ? QColor(104, 98, 101) : QColor(142, 136, 139), 1));
    p.setBrush(Vertical(r, top, bottom));
    p.drawRoundedRect(r, radius, radius);
    p.setBrush(Qt::NoBrush);
    if (down) {
        p.setPen(QPen(QColor(0, 0, 0, 40), 1));
        p.drawLine(QPointF(radius, 1.5), QPointF(size.width() - radius, 1.5));
    } else {
        p.setPen(QPen(QColor(255, 255, 255, 190), 1));
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
}

QImage Render(QSize size, qreal radius, bool down, const DrawContent& content) {
    QImage image = Canvas(size, QColor(pictures::kWindowColor));
    {
        QPainter p(&image);
        DrawButton(p, size, radius, down);
        if (content) {
            if (down) {
                p.translate(1, 1); // the symbol sinks with the button
            }
            content(p);
        }
    }
    return KeyOutside(image, ButtonShape(size, radius), pictures::kTransparentKey);
}

Face MakeFace(QSize size, qreal radius, const DrawContent& content) {
    Face face;
    face.normal = Render(size, radius, false, content);
    face.down = Render(size, radius, true, content);
    face.disabled =
        Disabled(face.normal, Render(size, radius, false, nullptr), pictures::kTransparentKey);
    return face;
}

} // namespace

Face ToolFace(pictures::Tool tool) {
    return MakeFace(pictures::kToolSize, 4.0, [tool](QPainter& p) { DrawToolIcon(p, tool); });
}

Face CaptionFace(const QString& caption) {
    const QSize size = pictures::kCaptionSize;
    return MakeFace(size, 5.0, [caption, size](QPainter& p) {
        p.setFont(Font(12, true));
        p.setPen(QColor(255, 255, 255, 170)); // a faint light edge under the letters
        p.drawText(QRectF(0, 1, size.width(), size.height()), Qt::AlignCenter, caption);
        p.setPen(QColor(34, 38, 50));
        p.drawText(QRectF(0, 0, size.width(), size.height()), Qt::AlignCenter, caption);
    });
}

} // namespace gen
