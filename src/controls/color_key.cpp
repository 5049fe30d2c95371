/*
 * Makes one colour of a picture fully transparent, with the key colour read from a chosen pixel by
 * PixelColor. WithTransparentColor converts to ARGB32 and clears every matching pixel, and
 * TransparentPixmap wraps that result in a drawable pixmap.
 */
#include "controls/color_key.h"

QImage WithTransparentColor(const QImage& picture, QRgb transparent) {
    if (picture.isNull()) {
        return {};
    }
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    // Alpha is masked off on both sides of the comparison, so only red, green and blue must match;
    // matching pixels become 0, fully transparent.
    const QRgb key = transparent & RGB_MASK;
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if ((row[x] & RGB_MASK) == key) {
                row[x] = 0;
            }
        }
    }
    return result;
}

QPixmap TransparentPixmap(const QImage& picture, QRgb transparent) {
    if (picture.isNull()) {
        return {};
    }
    return QPixmap::fromImage(WithTransparentColor(picture, transparent));
}

QRgb PixelColor(const QImage& picture, int x, int y) {
    if (picture.isNull() || !picture.valid(x, y)) {
        // A null picture or a point outside it gives opaque black.
        return qRgb(0, 0, 0);
    }
    return picture.pixel(x, y) & RGB_MASK;
}
