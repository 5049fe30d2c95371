/*
 * Checks StretchRect, which fits the picture's proportions into the container as large as they go
 * and centres them, dropping fractions.
 */
#include "playback/video_window/stretch_rect.h"

#include <gtest/gtest.h>

TEST(StretchRect, FitsAndCentresThePicture) {
    // Worked case: 4:3 in 320x100 gives width 100 × 4 / 3 = 133.33, kept as 133, and offset (320 −
    // 133) / 2 = 93.5, kept as 93. A 0x0 picture gets the whole container.
    const struct {
        QRect container;
        QSize picture;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 416, 352), QSize(4, 3), QRect(0, 20, 416, 312)},
        {QRect(0, 0, 160, 160), QSize(160, 90), QRect(0, 35, 160, 90)},
        {QRect(0, 0, 208, 176), QSize(720, 576), QRect(0, 5, 208, 166)},
        {QRect(0, 0, 320, 100), QSize(4, 3), QRect(93, 0, 133, 100)}, // 133.33, offset 93.5
        {QRect(0, 0, 208, 208), QSize(1, 1), QRect(0, 0, 208, 208)},
        {QRect(10, 20, 101, 50), QSize(1, 1), QRect(35, 20, 50, 50)}, // offset 25.5 -> 25
        {QRect(0, 0, 200, 100), QSize(0, 0), QRect(0, 0, 200, 100)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StretchRect(c.container, c.picture), c.expected)
            << c.picture.width() << "x" << c.picture.height();
    }
}
