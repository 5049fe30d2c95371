/*
 * Builds the speaker, the program icons and the slider pieces. The speaker and program pictures
 * are vector drawings on transparent canvases; PaintProgramPicture is shared by the fixed-size
 * icon and the square desktop icons, which scale its 64-unit width to fit. The slider pieces are
 * set pixel by pixel in RGB32, with the key colour outside their shapes. The one-pixel track
 * column and the rounded end caps take their row colours from kGroove or kSelection, so each track
 * row matches the end caps' row at the same height.
 */
#include "small_pictures.h"

#include "drawing.h"
#include "picture_names.h"

#include <algorithm>
#include <array>

namespace gen {
namespace {

// One colour per track row, top to bottom, indexed by y, so the track and corner heights are
// expected to be at most 7.
constexpr std::array<QRgb, 7> kGroove = {0xff787476, 0xffa09c9e, 0xffc4c0c2, 0xffcecacc,
                                         0xffd2ced0, 0xffdedadb, 0xfff6f4f5};
constexpr std::array<QRgb, 7> kSelection = {0xff1f6e28, 0xff3c9a46, 0xff52b85c, 0xff5cc466,
                                            0xff52b85c, 0xff48a852, 0xff8ed496};

void SpeakerBody(QPainter& p) {
    const QColor ink(52, 56, 68);
    p.setPen(QPen(ink, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Vertical(QRectF(0, 7, 1, 7), QColor(150, 154, 166), QColor(96, 100, 112)));
    p.drawRect(QRectF(1.5, 7.5, 3, 6));
    // A trapezoid that widens to the right, from the box's edge at x 4.5.
    QPolygonF cone{QPointF(4.5, 7.5), QPointF(8.5, 3.5), QPointF(8.5, 17.5), QPointF(4.5, 13.5)};
    p.setBrush(Vertical(QRectF(0, 3, 1, 15), QColor(170, 174, 186), QColor(86, 90, 102)));
    p.drawPolygon(cone);
}

} // namespace

QImage Speaker(bool muted) {
    QImage image = Canvas(pictures::kSpeakerSize, Qt::transparent);
    QPainter p(&image);
    Smooth(p);
    SpeakerBody(p);
    if (muted) {
        p.setPen(QPen(QColor(200, 36, 30), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10.2, 8.2), QPointF(14.0, 12.8));
        p.drawLine(QPointF(14.0, 8.2), QPointF(10.2, 12.8));
    } else {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(52, 108, 196), 1.2, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree: the small wave spans -50..50 degrees around the
        // right-hand side, and the larger one -55..55.
        p.drawArc(QRectF(6.0, 7.5, 6, 6), -50 * 16, 100 * 16);
        p.drawArc(QRectF(4.0, 4.5, 10, 12), -55 * 16, 110 * 16);
    }
    return image;
}

namespace {

// The program's picture in its own 64 x 58 coordinates: a handset in front of a strip of film.
void PaintProgramPicture(QPainter& p) {
    // A strip of film running behind the handset.
    p.save();
    // The strip turns 18 degrees about the point 32, 32.
    p.translate(32, 32);
    p.rotate(-18);
    const QRectF strip(-34, -9, 68, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 44, 56));
    p.drawRoundedRect(strip, 2, 2);
    p.setBrush(QColor(236, 236, 240));
    // Holes every 5 units along both edges; below that, frames 11 wide every 13 units, leaving
    // 2-unit gaps.
    for (qreal x = strip.left() + 2; x < strip.right() - 2; x += 5) {
        p.drawRoundedRect(QRectF(x, strip.top() + 1.5, 2.6, 2.4), 0.6, 0.6);
        p.drawRoundedRect(QRectF(x, strip.bottom() - 3.9, 2.6, 2.4), 0.6, 0.6);
    }
    p.setBrush(QColor(96, 150, 226));
    for (qreal x = strip.left() + 3; x < strip.right() - 8; x += 13) {
        p.drawRect(QRectF(x, strip.top() + 5, 11, 8));
    }
    p.restore();

    // The handset.
    const QRectF body(19.5, 2.5, 25, 53);
    // The shadow goes down before the body so the body covers most of it.
    SoftShadow(
        p,
        [&] {
            QPainterPath path;
            path.addRoundedRect(body, 5, 5);
            return path;
        }(),
        QPointF(1.5, 2), 2, 110);
    p.setPen(QPen(QColor(30, 32, 40), 1));
    QLinearGradient metal(body.topLeft(), body.topRight());
    metal.setColorAt(0, QColor(150, 156, 170));
    metal.setColorAt(0.45, QColor(222, 226, 234));
    metal.setColorAt(1, QColor(120, 126, 140));
    p.setBrush(metal);
    p.drawRoundedRect(body, 5, 5);
    const QRectF screen(23.5, 9.5, 17, 21);
    p.setBrush(QColor(14, 16, 22));
    p.drawRoundedRect(screen.adjusted(-1, -1, 1, 1), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(screen, QColor(120, 180, 250), QColor(36, 84, 170)));
    p.drawRect(screen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawPolygon(QPolygonF{QPointF(29.5, 15.0), QPointF(36.5, 20.0), QPointF(29.5, 25.0)});
    p.setBrush(QColor(44, 48, 60));
    p.drawEllipse(QRectF(29.0, 5.0, 6, 1.6)); // earpiece
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            p.setBrush(QColor(70, 76, 90));
            p.drawRoundedRect(QRectF(24.0 + col * 6.0, 34.5 + row * 4.6, 4.4, 3.0), 1, 1);
        }
    }
}

} // namespace

QImage ProgramIcon() {
    QImage image = Canvas(pictures::kProgramIconSize, Qt::transparent);
    QPainter p(&image);
    Smooth(p);
    PaintProgramPicture(p);
    return image;
}

QImage ProgramIconSquare(int size) {
    QImage image = Canvas(QSize(size, size), Qt::transparent);
    QPainter p(&image);
    Smooth(p);
    // 64 units fill the width: a 48-pixel icon scales by 0.75.
    p.scale(size / 64.0, size / 64.0);
    // Centres the shorter picture vertically: with a height of 58, it moves down (64 - 58) / 2 = 3
    // units.
    p.translate(0, (64 - pictures::kProgramIconSize.height()) / 2.0);
    PaintProgramPicture(p);
    return image;
}

QImage SliderTrack(bool selection) {
    QImage image(1, pictures::kSliderTrackHeight, QImage::Format_RGB32);
    const auto& rows = selection ? kSelection : kGroove;
    for (int y = 0; y < image.height(); ++y) {
        image.setPixel(0, y, rows[y]);
    }
    return image;
}

QImage SliderCorner(bool left) {
    const QSize size = pictures::kSliderCornerSize;
    QImage image(size, QImage::Format_RGB32);
    image.fill(pictures::kTransparentKey);
    // Row 0 starts 3 pixels in, row 1 one pixel in and rows 2..4 at 0; on the right-hand corner x
    // is mirrored, so the rounding faces the other way.
    constexpr std::array<int, 7> inset = {3, 1, 0, 0, 0, 1, 3}; // a rounded end
    for (int y = 0; y < size.height(); ++y) {
        for (int x = inset[y]; x < size.width(); ++x) {
            image.setPixel(left ? x : size.width() - 1 - x, y, kGroove[y]);
        }
    }
    return image;
}

// Drawn pixel by pixel so that its outline stays crisp at this small size.
QImage SliderThumb() {
    const QSize size = pictures::kSliderThumbSize;
    QImage image(size, QImage::Format_RGB32);
    image.fill(pictures::kTransparentKey);
    const QColor edge(36, 66, 124);
    for (int y = 0; y < size.height(); ++y) {
        // The top and bottom rows lose one pixel at each end, which cuts the corners.
        const bool capRow = y == 0 || y == size.height() - 1;
        for (int x = capRow ? 1 : 0; x < size.width() - (capRow ? 1 : 0); ++x) {
            const bool border = capRow || x == 0 || x == size.width() - 1;
            if (border) {
                image.setPixel(x, y, edge.rgb());
                continue;
            }
            // Lit from the upper left: lighter towards the left edge and the top.
            const int shade = 236 - x * 16 - y * 3;
            image.setPixel(x, y,
                           qRgb(shade * 55 / 100, shade * 75 / 100, std::min(255, shade + 8)));
        }
    }
    // Light grip lines on rows 6, 8 and 10, two pixels inside each side, over the shading.
    for (int y : {6, 8, 10}) {
        for (int x = 2; x < size.width() - 2; ++x) {
            image.setPixel(x, y, qRgb(236, 242, 252));
        }
    }
    return image;
}

} // namespace gen
