/*
 * Vector symbols for the tool buttons, drawn on a painter in the button's coordinates.
 * DrawToolIcon switches smoothing on and picks one case per tool, combining shared pieces: a
 * folder, a film frame with sprocket holes, single and beamed notes, a filled triangle, a
 * segmented timeline and a bold digit. Many coordinates end in .5 so that 1-pixel pens fall on
 * pixel centres and stay sharp. Pieces set their own pen and brush, and later pieces paint over
 * earlier ones.
 */
#include "icons.h"

#include "drawing.h"

namespace gen {
namespace {

const QColor kInk(38, 44, 58);
const QColor kBlue(52, 108, 196);
const QColor kBlueLight(118, 170, 236);

// A back panel with a tab, then a slanted front flap drawn over it; the front keeps the back's
// edge pen.
void Folder(QPainter& p) {
    const QColor edge(146, 100, 18);
    QPainterPath back;
    back.moveTo(2.5, 6.5);
    back.lineTo(7.5, 6.5);
    back.lineTo(9.0, 8.0);
    back.lineTo(15.5, 8.0);
    back.lineTo(15.5, 17.5);
    back.lineTo(2.5, 17.5);
    back.closeSubpath();
    p.setPen(QPen(edge, 1));
    p.setBrush(Vertical(QRectF(2, 6, 14, 12), QColor(236, 186, 74), QColor(214, 150, 40)));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(4.5, 10.5);
    front.lineTo(17.5, 10.5);
    front.lineTo(15.5, 17.5);
    front.lineTo(2.5, 17.5);
    front.closeSubpath();
    p.setBrush(Vertical(QRectF(2, 10, 16, 8), QColor(255, 226, 128), QColor(240, 190, 70)));
    p.drawPath(front);
}

void FilmFrame(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRoundedRect(r, 1, 1);
    p.setBrush(QColor(235, 235, 240));
    // One row of holes 0.8 below the top and one 2.0 above the bottom, so both rows, 1.2 tall, sit
    // 0.8 from their edge.
    const qreal holeY[2] = {r.top() + 0.8, r.bottom() - 2.0};
    for (qreal y : holeY) {
        // Holes every 2.5 units, from 1 unit inside the left edge up to 1 unit short of the right
        // edge.
        for (qreal x = r.left() + 1.0; x < r.right() - 1.0; x += 2.5) {
            p.drawRect(QRectF(x, y, 1.2, 1.2));
        }
    }
    p.setBrush(Vertical(r, kBlueLight, kBlue));
    // The picture is inset 1 unit at the sides and 2.6 at top and bottom, clearing the holes (0.8
    // + 1.2) with 0.6 to spare.
    p.drawRect(QRectF(r.left() + 1.0, r.top() + 2.6, r.width() - 2.0, r.height() - 5.2));
}

void Note(QPainter& p, QPointF head, qreal stem, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.save();
    p.translate(head);
    // Only the head is tilted; restore() brings the painter back upright before the stem is drawn.
    p.rotate(-20);
    p.drawEllipse(QRectF(-2.4, -1.7, 4.8, 3.4));
    p.restore();
    p.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::FlatCap));
    // The stem stands at x + 2.0, inside the head's 2.4 half-width, so the two join, and rises
    // stem units above the head.
    p.drawLine(QPointF(head.x() + 2.0, head.y() - 0.5), QPointF(head.x() + 2.0, head.y() - stem));
}

void BeamedNotes(QPainter& p, QPointF left, QPointF right, qreal stem, const QColor& color) {
    Note(p, left, stem, color);
    Note(p, right, stem, color);
    QPainterPath beam;
    // The beam runs from the left stem's left edge (2.0 - 0.65) to the right stem's right edge
    // (2.0 + 0.65), is 2.4 thick and follows the slope between the heads.
    beam.moveTo(left.x() + 1.4, left.y() - stem);
    beam.lineTo(right.x() + 2.65, right.y() - stem);
    beam.lineTo(right.x() + 2.65, right.y() - stem + 2.4);
    beam.lineTo(left.x() + 1.4, left.y() - stem + 2.4);
    beam.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(beam, color);
}

void Triangle(QPainter& p, QPolygonF points, QColor fill, QColor edge) {
    p.setPen(QPen(edge, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPolygon(points);
}

void Timeline(QPainter& p, const QRectF& bar, int parts) {
    p.setPen(QPen(QColor(90, 96, 110), 1));
    p.setBrush(QColor(250, 250, 252));
    p.drawRect(bar);
    // With one part there is no gap. For a bar 18 wide with 3 parts: inner 17, each = (17 - 2) / 3
    // = 5, so pieces start at left + 0.5, 6.5 and 12.5.
    const qreal gap = parts > 1 ? 1.0 : 0.0;
    const qreal inner = bar.width() - 1.0;
    const qreal each = (inner - gap * (parts - 1)) / parts;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < parts; ++i) {
        const QRectF piece(bar.left() + 0.5 + i * (each + gap), bar.top() + 0.5, each,
                           bar.height() - 1.0);
        // Alternating blues keep neighbouring pieces apart.
        p.setBrush(i % 2 == 0 ? kBlue : QColor(92, 150, 226));
        p.drawRect(piece);
    }
}

void Digit(QPainter& p, int n) {
    p.setFont(Font(11, true));
    p.setPen(kInk);
    // The digit sits above the timeline, which SplitTo* draws from y 13.5.
    p.drawText(QRectF(3, 1, 17, 12), Qt::AlignCenter, QString::number(n));
}

} // namespace

void DrawToolIcon(QPainter& p, pictures::Tool tool) {
    using pictures::Tool;
    Smooth(p);
    switch (tool) {
    case Tool::OpenVideo:
        Folder(p);
        FilmFrame(p, QRectF(11.0, 10.0, 9.5, 9.0));
        break;
    case Tool::OpenAudio:
        Folder(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        // A light disc behind the note keeps it readable over the folder.
        p.drawEllipse(QRectF(10.5, 9.5, 10, 10));
        Note(p, QPointF(14.3, 16.6), 6.8, kBlue.darker(130));
        // The flag sits at the top of the stem: x 14.3 + 2.0 = 16.3, y 16.6 - 6.8 = 9.8.
        p.fillRect(QRectF(16.3, 9.8, 2.6, 1.6), kBlue.darker(130));
        break;
    case Tool::VideoMode:
        FilmFrame(p, QRectF(3.5, 4.5, 16, 14));
        break;
    case Tool::AudioMode:
        BeamedNotes(p, QPointF(7.0, 16.5), QPointF(14.5, 15.0), 10.0, kBlue.darker(125));
        break;
    case Tool::AdvancedInterface: {
        const qreal rows[3] = {6.5, 11.5, 16.5};
        const qreal knobs[3] = {13.5, 7.5, 11.5};
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(QColor(96, 100, 112), 1.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4.5, rows[i]), QPointF(18.5, rows[i]));
            p.setPen(QPen(kBlue.darker(140), 1));
            // Vertical() reads only the rectangle's top and bottom, so a 1-unit width is enough;
            // the knob shades over its own 5-unit height.
            p.setBrush(Vertical(QRectF(0, rows[i] - 2.5, 1, 5), kBlueLight, kBlue));
            p.drawRoundedRect(QRectF(knobs[i] - 1.75, rows[i] - 2.5, 3.5, 5), 1, 1);
        }
        break;
    }
    case Tool::Play:
        Triangle(p, {QPointF(7.5, 5.0), QPointF(17.5, 11.5), QPointF(7.5, 18.0)},
                 QColor(58, 170, 72), QColor(26, 112, 40));
        break;
    case Tool::Pause:
        p.setPen(QPen(kBlue.darker(150), 1));
        p.setBrush(Vertical(QRectF(0, 5, 1, 13), kBlueLight, kBlue));
        p.drawRoundedRect(QRectF(6.5, 5.5, 3.5, 12), 0.8, 0.8);
        p.drawRoundedRect(QRectF(13.0, 5.5, 3.5, 12), 0.8, 0.8);
        break;
    case Tool::Stop:
        p.setPen(QPen(kBlue.darker(150), 1));
        p.setBrush(Vertical(QRectF(0, 6, 1, 11), kBlueLight, kBlue));
        p.drawRoundedRect(QRectF(6.5, 6.5, 10, 10), 1, 1);
        break;
    case Tool::CancelConversion:
        p.setPen(QPen(QColor(140, 24, 20), 1));
        p.setBrush(Vertical(QRectF(4, 4, 15, 15), QColor(236, 90, 76), QColor(196, 36, 28)));
        p.drawEllipse(QPointF(11.5, 11.5), 7.0, 7.0);
        p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8.5, 8.5), QPointF(14.5, 14.5));
        p.drawLine(QPointF(14.5, 8.5), QPointF(8.5, 14.5));
        break;
    case Tool::SelectAll: {
        Timeline(p, QRectF(4.5, 9.5, 14, 5), 1);
        p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::FlatCap));
        for (qreal x : {2.5, 20.5}) {
            // Each bracket's short arms point inward, towards the timeline.
            const qreal in = x < 10 ? 2.0 : -2.0;
            p.drawLine(QPointF(x, 6.0), QPointF(x, 18.0));
            p.drawLine(QPointF(x, 6.6), QPointF(x + in, 6.6));
            p.drawLine(QPointF(x, 17.4), QPointF(x + in, 17.4));
        }
        break;
    }
    case Tool::SplitTo2:
    case Tool::SplitTo3:
    case Tool::SplitTo4: {
        // Relies on SplitTo2, SplitTo3 and SplitTo4 having consecutive values: SplitTo3 gives 2 +
        // 1 = 3 parts.
        const int parts = 2 + static_cast<int>(tool) - static_cast<int>(Tool::SplitTo2);
        Digit(p, parts);
        Timeline(p, QRectF(2.5, 13.5, 18, 5), parts);
        break;
    }
    }
}

} // namespace gen
