#pragma once

// Small drawing helpers for the generated pictures: canvases, soft shadows, glossy fills and the
// conversion of an antialiased drawing into a face with a one-colour outside.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace gen {

// A canvas filled with one colour, ready for antialiased drawing.
QImage Canvas(QSize size, QColor fill);

// A painter with antialiasing and smooth text switched on.
void Smooth(QPainter& painter);

// Blurs the alpha channel of a premultiplied ARGB picture (three box passes).
void BlurAlpha(QImage& image, int radius);

// Draws the shape's shadow, offset and blurred, in black of the given opacity (0..255).
void SoftShadow(QPainter& painter, const QPainterPath& shape, QPointF offset, int blur, int alpha);

// A vertical gradient from `top` to `bottom` over the rectangle.
QLinearGradient Vertical(const QRectF& r, QColor top, QColor bottom);

// Turns every pixel that the shape covers less than half into the transparent key colour, so the
// antialiased edge keeps its blend with the window colour and the outside is cut away exactly.
QImage KeyOutside(const QImage& drawn, const QPainterPath& shape, QRgb key);

// A grey, flattened and etched version of a picture, as disabled controls show it. Pixels of the
// key colour stay as they are.
QImage Disabled(const QImage& face, const QImage& background, QRgb key);

// Text of the program's sans-serif face at a pixel size.
QFont Font(int pixelSize, bool bold);

} // namespace gen
