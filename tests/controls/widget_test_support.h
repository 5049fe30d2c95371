#pragma once

// A QApplication for widget suites (created once, before the first test) and small helpers to
// read what a widget painted.

#include <QImage>
#include <QPoint>
#include <QWidget>

namespace pvtest {

// The device pixel ratio the suite runs at (1, or 2 in the high-density run).
qreal ExpectedPixelRatio();

// What the widget shows now, rendered at the screen's device pixel ratio.
QImage Snapshot(QWidget& widget);

// The colour of the logical pixel (x, y) of a snapshot, whatever its device pixel ratio.
QRgb LogicalPixel(const QImage& snapshot, int x, int y);

// Shows a top-level widget and waits until the offscreen platform has exposed it.
void ShowAndWait(QWidget& widget);

} // namespace pvtest
