/*
 * Raster helpers shared by the picture generators: a filled premultiplied canvas, smoothing hints
 * for a painter, an alpha-only box blur, soft shadows built on that blur, a vertical gradient,
 * keying of pixels outside a path, a greyed copy of a face and a font at a pixel size. SoftShadow
 * paints the shape into a scratch layer and calls BlurAlpha, which runs BoxPass over rows and then
 * columns, three times. KeyOutside and Disabled both return RGB32 images, so Disabled can pick out
 * the key pixels that KeyOutside wrote.
 */
#include "drawing.h"

#include <algorithm>
#include <vector>

namespace gen {

QImage Canvas(QSize size, QColor fill) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

void Smooth(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

namespace {

// One running-sum box filter over every row (horizontal) or every column of a row-major width x
// height grid. Indices past either end are clamped to the end sample, so the border value is
// repeated rather than faded out. Each output is the integer mean of 2*radius+1 samples: with
// radius 1 and samples 0, 90, 180, the middle one becomes 270/3 = 90. The result replaces a
// through swap.
void BoxPass(std::vector<int>& a, int width, int height, int radius, bool horizontal) {
    std::vector<int> out(a.size());
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> int& {
            i = std::clamp(i, 0, length - 1);
            return horizontal ? a[line * width + i] : a[i * width + line];
        };
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            sum += at(i);
        }
        for (int i = 0; i < length; ++i) {
            (horizontal ? out[line * width + i] : out[i * width + line]) = sum / (2 * radius + 1);
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
    a.swap(out);
}

} // namespace

void BlurAlpha(QImage& image, int radius) {
    const int w = image.width();
    const int h = image.height();
    std::vector<int> alpha(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            alpha[y * w + x] = qAlpha(row[x]);
        }
    }
    // Three box passes in each direction give a smoother, nearly Gaussian falloff than a single
    // pass would.
    for (int pass = 0; pass < 3; ++pass) {
        BoxPass(alpha, w, h, radius, true);
        BoxPass(alpha, w, h, radius, false);
    }
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // All colour channels are zero, so each pixel is black at the blurred alpha, which is
            // valid premultiplied data.
            row[x] = qRgba(0, 0, 0, alpha[y * w + x]); // black, premultiplied
        }
    }
}

void SoftShadow(QPainter& painter, const QPainterPath& shape, QPointF offset, int blur, int alpha) {
    // Three box passes of radius blur spread alpha at most 3*blur pixels, so this padding keeps
    // the whole blur inside the layer.
    const QRectF bounds =
        shape.boundingRect().translated(offset).adjusted(-3 * blur, -3 * blur, 3 * blur, 3 * blur);
    // The extra pixel covers the part lost when a fractional size is truncated.
    QImage layer(bounds.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        Smooth(p);
        // Moves the layer's origin to bounds.topLeft() and adds the offset, so the shifted shape
        // lands inside the padded layer.
        p.translate(-bounds.topLeft() + offset);
        p.fillPath(shape, QColor(0, 0, 0, alpha));
    }
    // The painter on the layer is closed at the end of the block above, before its pixels are read
    // and rewritten.
    BlurAlpha(layer, blur);
    painter.drawImage(bounds.topLeft(), layer);
}

QLinearGradient Vertical(const QRectF& r, QColor top, QColor bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

QImage KeyOutside(const QImage& drawn, const QPainterPath& shape, QRgb key) {
    QImage coverage(drawn.size(), QImage::Format_Grayscale8);
    coverage.fill(0);
    {
        QPainter p(&coverage);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, Qt::white);
    }
    QImage result = drawn.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        const uchar* cover = coverage.constScanLine(y);
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            // Coverage below 128 means the path covers less than half of the pixel.
            if (cover[x] < 128) {
                row[x] = key;
            }
        }
    }
    return result;
}

QImage Disabled(const QImage& face, const QImage& background, QRgb key) {
    QImage result = face.convertToFormat(QImage::Format_RGB32);
    const QImage base = background.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        const auto* under = reinterpret_cast<const QRgb*>(base.constScanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            // The alpha byte is forced to 0xff before comparing, so the key test ignores the
            // pixel's alpha byte.
            if ((row[x] | 0xff000000u) == key) {
                continue;
            }
            // Keep a faint trace of the drawing over the plain button: grey, low contrast.
            const int grey = qGray(row[x]);
            const int flat = qGray(under[x]);
            // Moves the drawing's grey 45% of the way from the plain button's grey, then lifts it
            // by 12: drawing 200 over button 180 gives 180 + 9 + 12 = 201.
            const int value = std::clamp(flat + (grey - flat) * 45 / 100 + 12, 0, 255);
            row[x] = qRgb(value, value, std::min(255, value + 2));
        }
    }
    return result;
}

QFont Font(int pixelSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace gen
