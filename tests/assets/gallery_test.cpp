#include "picture_names.h"
#include "test_support.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// The gallery renders every control and picture into a PNG off screen, at 1x and at 2x.
TEST(Gallery, SavesItsPageAsAPicture) {
    pvtest::TempDir dir;
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const std::string path = dir.file("gallery_" + std::to_string(scale) + ".png");
        const auto run = pvtest::RunCommand(
            "QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=" + std::to_string(scale) + " " +
            pvtest::Quote(PV_GALLERY) + " --save " + pvtest::Quote(path));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const QImage page(QString::fromStdString(path));
        ASSERT_FALSE(page.isNull());
        // Two skins side by side, with margins.
        EXPECT_GE(page.width(), scale * 2 * pictures::kSkinSize.width());
        EXPECT_GE(page.height(), scale * 2 * pictures::kSkinSize.height());
        EXPECT_EQ(page.pixel(scale * 3, scale * 3) | 0xff000000u, pictures::kWindowColor);
    }
}

} // namespace
