#pragma once

// The four phone skins: a handset lying on the window, its screen opening exactly at the video
// window's bounds.

#include <QImage>

namespace gen {

QImage PhoneSkin(int screenSize); // 0..3, as the ScreenSize setting

} // namespace gen
