#pragma once

// The program's look for its sliders (the volume slider and the position bar): the slider
// pictures, the window colour behind them, the green selection band, the thumb and track sizes.

class TbrixTracker;

namespace pictures {

void DressSlider(TbrixTracker& tracker);

} // namespace pictures
