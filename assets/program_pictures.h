#pragma once

// The program's pictures, compiled into the program: phone skins (JPEG, decoded with libjpeg),
// button faces, the play/pause image list, speaker pictures, the program's picture and the slider
// parts. Names, sizes and the skins' screen rectangles are in picture_names.h.

#include "picture_names.h"

#include <QByteArray>
#include <QImage>
#include <array>

namespace pictures {

// The stored file as it is (empty when there is no such picture).
QByteArray FileBytes(std::string_view name);

// A stored picture, decoded (null when there is no such picture).
QImage Load(std::string_view name);

// The skin of a ScreenSize value; any value other than 1..3 gives the skin of 0.
QImage PhoneSkin(int screenSize);

// Normal, down and disabled pictures of a button; the outside has the key colour, which is
// also the colour of the bottom-left pixel.
struct ButtonFace {
    QImage normal;
    QImage down;
    QImage disabled;
};
ButtonFace ToolFace(Tool tool);
ButtonFace CaptionFace(Caption caption);

// The play/pause button's image list: pictures 0, 1, 2 are the Play face (normal, down,
// disabled), 3, 4, 5 the Pause face.
std::array<QImage, 6> ImageListPlay();

QImage SpeakerPicture();      // 15 x 21, transparent around the speaker
QImage MutedSpeakerPicture(); // 15 x 21
QImage ProgramPicture();      // 64 x 58, transparent around the picture

// The parts of the volume slider and the position bar. The corners and the thumb are drawn
// transparently in the colour of their top corner pixel (left corner and thumb: top-left; right
// corner: top-right), which is the key colour.
struct SliderPictures {
    QImage leftCorner;
    QImage rightCorner;
    QImage track;
    QImage selection;
    QImage thumb;
};
SliderPictures Slider();

} // namespace pictures
