#pragma once

// TColorControl: the picture controls of the video window on the overlay's scales, with their
// permitted ranges. A value outside its range is refused (std::out_of_range with the control's
// message) before anything is stored. Every accepted change calls the owner's apply function.

#include "platform/player/frame_renderer.h"

#include <functional>

class TColorControl {
public:
    explicit TColorControl(std::function<void()> changed);

    int Brightness() const { return m_brightness; } // 0..10000, 750
    int Contrast() const { return m_contrast; }     // 0..20000, 10000
    int Hue() const { return m_hue; }               // -180..180, 0
    int Saturation() const { return m_saturation; } // 0..20000, 10000
    int Sharpness() const { return m_sharpness; }   // 0..10, 5
    int Gamma() const { return m_gamma; }           // 1..500, 1
    bool ColorEnable() const { return m_colorEnable; }

    void SetBrightness(int value);
    void SetContrast(int value);
    void SetHue(int value);
    void SetSaturation(int value);
    void SetSharpness(int value);
    void SetGamma(int value);
    void SetColorEnable(bool value);

    // The values on libmpv's equaliser scale; each default maps to 0 (the picture unchanged).
    // libmpv has no sharpness control, so Sharpness is kept but not applied; ColorEnable off
    // takes the colour out (saturation at its minimum).
    player::PictureAdjust ToPictureAdjust() const;

private:
    void Set(int& field, int value, int low, int high, const char* message);

    std::function<void()> m_changed;
    int m_brightness = 750;
    int m_contrast = 10000;
    int m_hue = 0;
    int m_saturation = 10000;
    int m_sharpness = 5;
    int m_gamma = 1;
    bool m_colorEnable = true;
};
