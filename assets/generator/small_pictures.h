#pragma once

// The speaker pictures, the program's picture and the slider parts.

#include <QImage>

namespace gen {

QImage Speaker(bool muted);         // 15 x 21, transparent around the symbol
QImage ProgramIcon();               // 64 x 58, transparent around the picture
QImage ProgramIconSquare(int size); // the same picture centred on a square, for desktop icons
QImage SliderTrack(bool selection); // 1 x 7: the row colours of the groove or the selection
QImage SliderCorner(bool left);     // 5 x 7 rounded end of the groove, key colour outside
QImage SliderThumb();               // 8 x 16, key colour outside

} // namespace gen
