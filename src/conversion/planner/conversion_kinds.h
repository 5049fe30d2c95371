#pragma once

// Which conversions the open source allows: video for a source with pictures, sound for one
// with sound. The menu items follow their buttons.

#include <cstdint>

struct ConversionKinds {
    bool ConvertVideoBtn = false;
    bool ConvertAudioBtn = false;
    bool MenuConvertToVideo = false;
    bool MenuConvertToAudio = false;
};

void EnableConversionKinds(std::uint8_t sourceKind, ConversionKinds& kinds);
