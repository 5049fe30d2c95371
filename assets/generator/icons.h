#pragma once

// The symbols on the 23 x 23 tool buttons, drawn in the button's own coordinates.

#include "picture_names.h"

#include <QPainter>

namespace gen {

void DrawToolIcon(QPainter& painter, pictures::Tool tool);

} // namespace gen
