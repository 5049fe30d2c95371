#pragma once

#include <QRect>
#include <QSize>

// The largest rectangle of the picture's aspect that fits the container, centred in it (offsets
// halved, fraction dropped). An empty picture gives the whole container.
QRect StretchRect(const QRect& container, const QSize& picture);
