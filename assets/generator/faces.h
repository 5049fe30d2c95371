#pragma once

// Button faces: a rounded, lightly raised button in the window's colours with a symbol or a
// caption, as three pictures (normal, down, disabled) with the key colour outside the rounding.

#include "picture_names.h"

#include <QImage>
#include <QString>

namespace gen {

struct Face {
    QImage normal;
    QImage down;
    QImage disabled;
};

Face ToolFace(pictures::Tool tool);
Face CaptionFace(const QString& caption);

} // namespace gen
