/*
 * Tests TColorControl's ranges, their messages and their defaults, the mapping of those defaults
 * to player::PictureAdjust, and the video window's digital zoom range. A refused value throws
 * std::out_of_range, keeps the old value and does not call the change callback given to the
 * constructor.
 */
#include "playback/video_window/color_control.h"
#include "playback/video_window/video_window.h"

#include "playback_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

TEST(ColorControl, RefusesValuesOutsideTheirRangeWithTheirMessage) {
    int changes = 0;
    // changes counts callback calls. Each of the two accepted settings at the hue range's ends,
    // -180 and 180, adds one.
    TColorControl control([&] { ++changes; });
    using Setter = std::function<void(int)>;
    const struct {
        Setter set;
        int value;
        const char* message;
    } refused[] = {
        {[&](int v) { control.SetHue(v); }, 181,
         "Value 181 out of range. Value must bee between -180 -> 180"},
        {[&](int v) { control.SetHue(v); }, -181,
         "Value -181 out of range. Value must bee between -180 -> 180"},
        {[&](int v) { control.SetBrightness(v); }, -1,
         "Value -1 out of range. Value must bee between 0 -> 10.000"},
        {[&](int v) { control.SetContrast(v); }, 20001,
         "Value 20001 out of range. Value must bee between 0 -> 20.000"},
        {[&](int v) { control.SetSaturation(v); }, -5,
         "Value -5 out of range. Value must bee between 0 -> 20.000"},
        {[&](int v) { control.SetSharpness(v); }, 11,
         "Value 11 out of range. Value must bee between 0 -> 10"},
        {[&](int v) { control.SetGamma(v); }, 0,
         "Value 0 out of range. Value must bee between 1 -> 500"},
    };
    for (const auto& c : refused) {
        try {
            c.set(c.value);
            ADD_FAILURE() << "accepted " << c.message;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // None of the seven refusals called back or changed a value; the checks read the defaults
    // back.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(control.Hue(), 0);
    EXPECT_EQ(control.Brightness(), 750);
    EXPECT_EQ(control.Gamma(), 1);

    control.SetHue(-180);
    control.SetHue(180);
    EXPECT_EQ(control.Hue(), 180);
    EXPECT_EQ(changes, 2);
}

TEST(ColorControl, DefaultsLeaveThePictureUnchanged) {
    // ToPictureAdjust maps each setting onto a number where 0 leaves the picture unchanged. The
    // defaults give zeros. Brightness 10000 gives 100, contrast 0 gives -100, hue -90 gives -50
    // and gamma 500 gives 100. Turning colour off gives saturation -100.
    TColorControl control(nullptr);
    const player::PictureAdjust neutral = control.ToPictureAdjust();
    EXPECT_EQ(neutral.brightness, 0);
    EXPECT_EQ(neutral.contrast, 0);
    EXPECT_EQ(neutral.saturation, 0);
    EXPECT_EQ(neutral.gamma, 0);
    EXPECT_EQ(neutral.hue, 0);

    control.SetBrightness(10000);
    control.SetContrast(0);
    control.SetHue(-90);
    control.SetGamma(500);
    control.SetColorEnable(false);
    const player::PictureAdjust adjusted = control.ToPictureAdjust();
    EXPECT_EQ(adjusted.brightness, 100);
    EXPECT_EQ(adjusted.contrast, -100);
    EXPECT_EQ(adjusted.hue, -50);
    EXPECT_EQ(adjusted.gamma, 100);
    EXPECT_EQ(adjusted.saturation, -100);
}

TEST(ColorControl, DigitalZoomRange) {
    // The window is a widget, so the application must exist first. Zoom 99 is accepted, and both
    // refusals leave 99 in place.
    pvtest::EnsurePlaybackTestApp();
    TDSVideoWindowEx2 window;
    window.SetDigitalZoom(99);
    try {
        window.SetDigitalZoom(100);
        ADD_FAILURE() << "zoom 100 accepted";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "Value 100 out of range. Value must bee between 0 -> 99");
    }
    EXPECT_THROW(window.SetDigitalZoom(-1), std::out_of_range);
    EXPECT_EQ(window.DigitalZoom(), 99);
}
