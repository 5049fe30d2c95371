/*
 * Creates one QApplication for the whole gtest run through a global environment, and offers
 * helpers to show a widget and wait for it, grab its picture, and read pixels by logical position
 * whatever the device pixel ratio.
 */
#include "widget_test_support.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    // argc and argv are static because QApplication needs them to stay valid while it lives. The
    // application is made before the first test and destroyed after the last.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "widget_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// The environment is registered during static initialisation, and gtest takes ownership of it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace

namespace pvtest {

qreal ExpectedPixelRatio() {
    const QByteArray ratio = qgetenv("PV_EXPECT_PIXEL_RATIO");
    return ratio.isEmpty() ? 1.0 : ratio.toDouble();
}

QImage Snapshot(QWidget& widget) {
    return widget.grab().toImage();
}

QRgb LogicalPixel(const QImage& snapshot, int x, int y) {
    const qreal ratio = snapshot.devicePixelRatio();
    // The centre of the device pixels is sampled: at ratio 2, logical x = 3 gives 3 * 2 + 1 = 7.
    const int px = static_cast<int>(x * ratio + ratio / 2);
    const int py = static_cast<int>(y * ratio + ratio / 2);
    return snapshot.pixel(px, py) | 0xff000000u; // compared with qRgb(), which is opaque
}

void ShowAndWait(QWidget& widget) {
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

} // namespace pvtest
