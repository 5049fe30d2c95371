#pragma once

// Pictures of the windows mark their outside with one colour (a "transparent colour"), as
// window-definition bitmaps do. These helpers turn that colour into real transparency.

#include <QColor>
#include <QImage>
#include <QPixmap>

// A copy of the picture in which every pixel of the given colour is fully transparent.
QImage WithTransparentColor(const QImage& picture, QRgb transparent);

// The same as a pixmap, ready to be drawn.
QPixmap TransparentPixmap(const QImage& picture, QRgb transparent);

// The colour of one pixel, ignoring alpha; black for an empty picture.
QRgb PixelColor(const QImage& picture, int x, int y);
