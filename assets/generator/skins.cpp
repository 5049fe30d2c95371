/*
 * Paints the four phone skins. PhoneSkin fills a canvas with the window colour and passes the
 * screen rectangle for the chosen size to one layout routine. Each layout draws at fixed
 * coordinates in a set order: edge buttons first, so the body covers their inner part, then the
 * body and its shadow, the bezel with its opening exactly on the screen rectangle, and the keys,
 * pad, grille and lens on top. Each layout takes all its colours from one Style.
 */
#include "skins.h"

#include "drawing.h"
#include "picture_names.h"

#include <QString>
#include <cmath>

namespace gen {
namespace {

// Body gradient, rim pen, key gradient and label colour; the silver and champagne styles pair dark
// keys with light labels.
struct Style {
    QColor bodyTop;
    QColor bodyBottom;
    QColor rim;
    QColor keyTop;
    QColor keyBottom;
    QColor keyInk;
};

const Style kGraphite{{86, 90, 100},   {36, 38, 46},    {20, 21, 26},
                      {226, 228, 234}, {170, 174, 184}, {30, 32, 40}};
const Style kSilver{{226, 228, 234}, {150, 154, 166}, {92, 96, 106},
                    {80, 84, 96},    {40, 42, 50},    {236, 238, 244}};
const Style kNavy{{64, 74, 102},   {24, 28, 44},    {14, 16, 26},
                  {214, 220, 234}, {150, 160, 184}, {24, 30, 50}};
const Style kChampagne{{246, 242, 234}, {196, 186, 170}, {120, 110, 96},
                       {104, 96, 88},   {60, 54, 48},    {246, 240, 230}};

QPainterPath Rounded(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// A button on the handset's edge (volume, power): drawn before the body, so only its outer
// part shows.
void EdgeButton(QPainter& p, const QRectF& r, const Style& s) {
    p.setPen(QPen(s.rim, 1));
    p.setBrush(Vertical(r, s.bodyTop.lighter(115), s.bodyBottom));
    // A radius of half the shorter side gives rounded pill ends.
    p.drawPath(Rounded(r, std::min(r.width(), r.height()) / 2));
}

void Body(QPainter& p, const QRectF& r, qreal radius, const Style& s) {
    const QPainterPath shape = Rounded(r, radius);
    // The shadow goes under the body, offset down and right by 7, 10, blurred by 9, at alpha 130.
    SoftShadow(p, shape, QPointF(7, 10), 9, 130);
    p.setPen(QPen(s.rim, 1.5));
    p.setBrush(Vertical(r, s.bodyTop, s.bodyBottom));
    p.drawPath(shape);
    // A lit upper edge and a faint sheen across the upper half.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1.5));
    // The inset and the radius shrink by the same 2.5, so the highlight runs parallel to the rim.
    p.drawPath(Rounded(r.adjusted(2.5, 2.5, -2.5, -2.5), radius - 2.5));
    // The sheen fades from the top to the vertical centre; below that the gradient holds its last,
    // fully transparent stop.
    QLinearGradient sheen(r.topLeft(), QPointF(r.left(), r.center().y()));
    sheen.setColorAt(0, QColor(255, 255, 255, 46));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawPath(Rounded(r.adjusted(4, 4, -4, -4), radius - 4));
}

// Black glass around the screen, a thin grey frame at the opening and the dark screen itself.
void Bezel(QPainter& p, const QRect& screen, int margin, qreal radius) {
    const QRectF glass = QRectF(screen).adjusted(-margin, -margin, margin, margin);
    p.setPen(QPen(QColor(0, 0, 0, 160), 1.2));
    p.setBrush(Vertical(glass, QColor(34, 35, 42), QColor(8, 8, 11)));
    p.drawPath(Rounded(glass, radius));
    QPainterPath gloss;
    gloss.moveTo(glass.topLeft());
    gloss.lineTo(glass.left() + glass.width() * 0.55, glass.top());
    gloss.lineTo(glass.left() + glass.width() * 0.30, glass.bottom());
    gloss.lineTo(glass.left(), glass.bottom());
    gloss.closeSubpath();
    p.save();
    // The diagonal gloss is clipped to the rounded glass, so it does not spill past the corners.
    p.setClipPath(Rounded(glass, radius));
    p.fillPath(gloss, QColor(255, 255, 255, 14));
    p.restore();
    // With antialiasing off, the 3-pixel grey frame and the black screen fill whole pixels only;
    // antialiasing is switched back on for later drawing.
    p.setRenderHint(QPainter::Antialiasing, false); // the opening is pixel-exact
    p.fillRect(screen.adjusted(-3, -3, 3, 3), QColor(132, 134, 144));
    p.fillRect(screen, Qt::black);
    p.setRenderHint(QPainter::Antialiasing, true);
}

void Key(QPainter& p, const QRectF& r, const QString& label, const Style& s, qreal radius = 6) {
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    p.setBrush(Vertical(r, s.keyTop, s.keyBottom));
    p.drawPath(Rounded(r, radius));
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(r.left() + radius, r.top() + 1.5),
               QPointF(r.right() - radius, r.top() + 1.5));
    if (!label.isEmpty()) {
        // The label's pixel size is half the key's shorter side, rounded: a 22.8 x 30.66 key gets
        // 11.
        p.setFont(Font(std::lround(std::min(r.height(), r.width()) * 0.5), true));
        p.setPen(s.keyInk);
        p.drawText(r, Qt::AlignCenter, label);
    }
}

void Keypad(QPainter& p, const QRectF& area, const Style& s) {
    static const char* const labels[12] = {"1", "2", "3", "4", "5", "6",
                                           "7", "8", "9", "*", "0", "#"};
    // Three columns and four rows. For the 90 x 168 pad: gapX 10.8, gapY 15.12, key width (90 -
    // 21.6) / 3 = 22.8 and height (168 - 45.36) / 4 = 30.66.
    const qreal gapX = area.width() * 0.12;
    const qreal gapY = area.height() * 0.09;
    const qreal w = (area.width() - 2 * gapX) / 3;
    const qreal h = (area.height() - 3 * gapY) / 4;
    for (int i = 0; i < 12; ++i) {
        const QRectF r(area.left() + (i % 3) * (w + gapX), area.top() + (i / 3) * (h + gapY), w, h);
        // The corner radius is 0.3 of the key's shorter side.
        Key(p, r, QString::fromLatin1(labels[i]), s, std::min(w, h) * 0.3);
    }
}

void Triangle(QPainter& p, QPointF c, qreal size, qreal angleDegrees, const QColor& color) {
    // The triangle points along +x, tip at size and base at -0.6 size, so the rotation turns it to
    // face any direction.
    QPolygonF t{QPointF(size, 0), QPointF(-size * 0.6, size * 0.8),
                QPointF(-size * 0.6, -size * 0.8)};
    p.save();
    p.translate(c);
    p.rotate(angleDegrees);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(t);
    p.restore();
}

void DPad(QPainter& p, QPointF c, qreal r, const Style& s) {
    QRadialGradient ring(c - QPointF(r * 0.3, r * 0.4), r * 1.4);
    ring.setColorAt(0, s.keyTop);
    ring.setColorAt(1, s.keyBottom);
    p.setPen(QPen(QColor(0, 0, 0, 130), 1.2));
    p.setBrush(ring);
    p.drawEllipse(c, r, r);
    for (int i = 0; i < 4; ++i) {
        const qreal angle = i * 90.0;
        // Four arrows at 0, 90, 180 and 270 degrees, each placed 0.68 r from the centre and
        // rotated by its own angle so it points outward; with y growing down, 90 degrees faces
        // down.
        const qreal rad = angle * M_PI / 180.0;
        Triangle(p, c + QPointF(std::cos(rad), std::sin(rad)) * r * 0.68, r * 0.14, angle,
                 s.keyInk);
    }
    p.setPen(QPen(QColor(0, 0, 0, 110), 1));
    p.setBrush(Vertical(QRectF(c.x() - r * 0.38, c.y() - r * 0.38, r * 0.76, r * 0.76),
                        s.keyTop.lighter(108), s.keyBottom));
    p.drawEllipse(c, r * 0.36, r * 0.36);
}

void CallKey(QPainter& p, const QRectF& r, bool answer) {
    const QColor top = answer ? QColor(96, 200, 100) : QColor(236, 96, 86);
    const QColor bottom = answer ? QColor(34, 130, 46) : QColor(176, 30, 24);
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    p.setBrush(Vertical(r, top, bottom));
    p.drawPath(Rounded(r, std::min(r.width(), r.height()) / 2));
    // A small handset: a bar with raised ends, tilted down to hang up.
    p.save();
    p.translate(r.center());
    if (!answer) {
        // Turning the handset by 180 degrees flips its arch into the hang-up pose.
        p.rotate(180);
    }
    // Half-width of the handset: for a 40 x 18 key, min(40, 36) * 0.28 = 10.08.
    const qreal w = std::min(r.width(), r.height() * 2) * 0.28;
    QPainterPath handset;
    handset.moveTo(-w, 1.5);
    handset.quadTo(-w, -2.5, 0, -2.5);
    handset.quadTo(w, -2.5, w, 1.5);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(handset);
    p.restore();
}

void Grille(QPainter& p, const QRectF& area, qreal pitch) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    // Dots every pitch units, including the far edges when they fall on the grid.
    for (qreal y = area.top(); y <= area.bottom(); y += pitch) {
        for (qreal x = area.left(); x <= area.right(); x += pitch) {
            p.drawEllipse(QPointF(x, y), pitch * 0.28, pitch * 0.28);
        }
    }
}

void Lens(QPainter& p, QPointF c, qreal r) {
    p.setPen(QPen(QColor(90, 92, 100), 1.2));
    p.setBrush(QColor(16, 18, 26));
    p.drawEllipse(c, r, r);
    QRadialGradient glass(c - QPointF(r * 0.3, r * 0.3), r * 0.7);
    glass.setColorAt(0, QColor(90, 110, 170));
    glass.setColorAt(1, QColor(10, 12, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawEllipse(c, r * 0.55, r * 0.55);
}

void SoftKey(QPainter& p, const QRectF& r, const Style& s) {
    // A radius of half the shorter side gives a pill shape with no label.
    Key(p, r, QString(), s, std::min(r.width(), r.height()) / 2);
}

// 208 x 176: a gaming handset held sideways, pad on the left, number keys on the right.
void Skin208x176(QPainter& p, const QRect& screen) {
    const Style& s = kGraphite;
    // These buttons reach y 49.5 and the body starts at 44.5, so 5 pixels stick out above the
    // body.
    EdgeButton(p, QRectF(300, 39.5, 64, 10), s);
    EdgeButton(p, QRectF(380, 39.5, 30, 10), s);
    Body(p, QRectF(66.5, 44.5, 536, 262), 96, s);
    Bezel(p, screen, 15, 12);
    DPad(p, QPointF(156, 176), 44, s);
    Grille(p, QRectF(126, 86, 60, 8), 6);
    CallKey(p, QRectF(104, 248, 40, 18), true);
    CallKey(p, QRectF(170, 248, 40, 18), false);
    Keypad(p, QRectF(488, 92, 90, 168), s);
}

// 416 x 352: a pocket computer with a large screen, controls at the left end.
void Skin416x352(QPainter& p, const QRect& screen) {
    const Style& s = kSilver;
    Body(p, QRectF(16.5, 0.5, 600, 368), 34, s);
    Bezel(p, screen, 6, 6);
    Lens(p, QPointF(86, 34), 7);
    DPad(p, QPointF(86, 185), 46, s);
    for (const QPointF c :
         {QPointF(56, 96), QPointF(116, 96), QPointF(56, 276), QPointF(116, 276)}) {
        SoftKey(p, QRectF(c.x() - 17, c.y() - 9, 34, 18), s);
    }
    Grille(p, QRectF(592, 140, 8, 90), 6);
}

// 320 x 240: a wide handset with the number keys at the left and menu keys at the right.
void Skin320x240(QPainter& p, const QRect& screen) {
    const Style& s = kNavy;
    EdgeButton(p, QRectF(420, 19.5, 70, 10), s);
    EdgeButton(p, QRectF(600, 150, 10, 44), s);
    Body(p, QRectF(26.5, 24.5, 580, 310), 40, s);
    Bezel(p, screen, 13, 9);
    Keypad(p, QRectF(52, 70, 136, 222), s);
    SoftKey(p, QRectF(566, 72, 26, 30), s);
    SoftKey(p, QRectF(566, 118, 26, 30), s);
    CallKey(p, QRectF(566, 206, 26, 30), true);
    CallKey(p, QRectF(566, 252, 26, 30), false);
    Grille(p, QRectF(120, 42, 60, 6), 6);
    Lens(p, QPointF(578, 170), 6);
}

// 208 x 208: a square-screen handset, pad and number keys at the left, earpiece at the right.
void Skin208x208(QPainter& p, const QRect& screen) {
    const Style& s = kChampagne;
    EdgeButton(p, QRectF(330, 23.5, 60, 10), s);
    EdgeButton(p, QRectF(430, 23.5, 28, 10), s);
    Body(p, QRectF(32.5, 28.5, 566, 280), 44, s);
    Bezel(p, screen, 15, 11);
    DPad(p, QPointF(98, 167), 40, s);
    CallKey(p, QRectF(66, 238, 28, 40), true);
    CallKey(p, QRectF(104, 238, 28, 40), false);
    Keypad(p, QRectF(162, 70, 100, 196), s);
    Grille(p, QRectF(540, 118, 24, 96), 6);
    Lens(p, QPointF(552, 74), 7);
    SoftKey(p, QRectF(534, 236, 36, 18), s);
}

} // namespace

QImage PhoneSkin(int screenSize) {
    // The screen rectangle for this size sets where the bezel's opening goes.
    const QRect screen = pictures::kSkinScreens.at(static_cast<std::size_t>(screenSize));
    QImage image = Canvas(pictures::kSkinSize, QColor(pictures::kWindowColor));
    QPainter p(&image);
    Smooth(p);
    switch (screenSize) {
    case 0:
        Skin208x176(p, screen);
        break;
    case 1:
        Skin416x352(p, screen);
        break;
    case 2:
        Skin320x240(p, screen);
        break;
    // Covers index 3 and any other value that got past the lookup above.
    default:
        Skin208x208(p, screen);
        break;
    }
    return image;
}

} // namespace gen
