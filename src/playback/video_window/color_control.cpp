/*
 * Holds the video window's picture settings with their ranges and maps them to libmpv's equaliser.
 * Every setter validates and stores its value, then calls the owner's function, which pushes
 * ToPictureAdjust to the renderer. Sharpness is stored but takes no part in the mapping.
 */
#include "playback/video_window/color_control.h"

#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <QString>

#include <cmath>
#include <stdexcept>

namespace {

// Linear in each of the two stretches around the default: low -> -100, default -> 0, high -> 100.
int ToEqualiser(int value, int low, int standard, int high) {
    // Brightness 375 lies below its default 750: (375 - 750) * 100 / 750 = -50. Brightness 5375
    // lies above it: (5375 - 750) * 100 / 9250 = 50.
    const double scaled = value < standard ? (value - standard) * 100.0 / (standard - low)
                                           : (value - standard) * 100.0 / (high - standard);
    return static_cast<int>(std::lround(scaled));
}

} // namespace

TColorControl::TColorControl(std::function<void()> changed) : m_changed(std::move(changed)) {}

void TColorControl::Set(int& field, int value, int low, int high, const char* message) {
    // The check comes before the store and the notification, so a refused value leaves both the
    // field and the picture unchanged.
    if (value < low || value > high) {
        throw std::out_of_range(FormatText(message, value));
    }
    field = value;
    if (m_changed) {
        m_changed();
    }
}

void TColorControl::SetBrightness(int value) {
    Set(m_brightness, value, 0, 10000, user_text::BrightnessOutOfRange);
}

void TColorControl::SetContrast(int value) {
    Set(m_contrast, value, 0, 20000, user_text::ContrastOutOfRange);
}

void TColorControl::SetHue(int value) {
    Set(m_hue, value, -180, 180, user_text::HueOutOfRange);
}

void TColorControl::SetSaturation(int value) {
    Set(m_saturation, value, 0, 20000, user_text::SaturationOutOfRange);
}

void TColorControl::SetSharpness(int value) {
    Set(m_sharpness, value, 0, 10, user_text::SharpnessOutOfRange);
}

void TColorControl::SetGamma(int value) {
    Set(m_gamma, value, 1, 500, user_text::GammaOutOfRange);
}

void TColorControl::SetColorEnable(bool value) {
    m_colorEnable = value;
    if (m_changed) {
        m_changed();
    }
}

player::PictureAdjust TColorControl::ToPictureAdjust() const {
    player::PictureAdjust adjust;
    adjust.brightness = ToEqualiser(m_brightness, 0, 750, 10000);
    adjust.contrast = ToEqualiser(m_contrast, 0, 10000, 20000);
    // With colour off, saturation is forced to -100 while the stored saturation is kept for when
    // colour returns.
    adjust.saturation = m_colorEnable ? ToEqualiser(m_saturation, 0, 10000, 20000) : -100;
    adjust.hue = ToEqualiser(m_hue, -180, 0, 180);
    // The default 1 is also the setter's minimum, so gamma only maps to 0..100: 500 gives 100 and
    // 250 gives round(49.9) = 50.
    adjust.gamma = ToEqualiser(m_gamma, 0, 1, 500);
    return adjust;
}
