/*
 * Fits a picture into a container, keeping the picture's aspect ratio.
 */
#include "playback/video_window/stretch_rect.h"

#include <cmath>

QRect StretchRect(const QRect& container, const QSize& picture) {
    if (picture.width() <= 0 || picture.height() <= 0) {
        return container;
    }
    const double cw = container.width();
    const double ch = container.height();
    const double pw = picture.width();
    const double ph = picture.height();
    int width = container.width();
    int height = container.height();
    // Container 400x300 and picture 1600x900: 300/900 > 400/1600, so height = round(900 * 400 /
    // 1600) = 225 and the rectangle is 400x225, 37 pixels down.
    if (ch / ph > cw / pw) {
        height = static_cast<int>(std::lround(ph * cw / pw));
    } else {
        width = static_cast<int>(std::lround(pw * ch / ph));
    }
    return QRect(container.left() + (container.width() - width) / 2,
                 container.top() + (container.height() - height) / 2, width, height);
}
