/*
 * Gives a TbrixTracker the program's slider look. It loads the five slider pictures through
 * Slider() and hands each one to the tracker. It then sets the colours and takes the thumb and
 * track sizes from picture_names.h, so the tracker's geometry matches the pictures.
 */
#include "slider_dressing.h"

#include "controls/brix_tracker.h"
#include "program_pictures.h"

namespace pictures {

void DressSlider(TbrixTracker& tracker) {
    const SliderPictures parts = Slider();
    tracker.SetTrackLCornerBmp(parts.leftCorner);
    tracker.SetTrackRCornerBmp(parts.rightCorner);
    tracker.SetTrackBitmap(parts.track);
    tracker.SetSelectionBitmap(parts.selection);
    tracker.SetThumbBitmap(parts.thumb);
    tracker.SetBackColor(QColor(kWindowColor));
    tracker.SetSelectionColor(Qt::green);
    tracker.SetThumbWidth(kSliderThumbSize.width());
    tracker.SetThumbHeight(kSliderThumbSize.height());
    tracker.SetTrackHeight(kSliderTrackHeight);
    tracker.SetTrackBorder(false);
    tracker.SetThumbBorder(false);
    tracker.SetShowCaption(false);
}

} // namespace pictures
