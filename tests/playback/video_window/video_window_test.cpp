/*
 * Tests TDSVideoWindowEx2 attached to a filter graph in gmDVD mode. The tests grab the widget's
 * pixels and pump the event loop until the expected picture shows. The pixel helpers classify
 * colours as red or black with loose thresholds. The cases cover letterboxing and stretching, a
 * repaint after a paused seek, clicks, the renderer following the graph's activation, a sound-only
 * source with the window detached, and shared sample files played to their end.
 */
#include "playback/video_window/video_window.h"

#include "playback/errors/ds_error.h"
#include "playback/graph/filter_graph.h"
#include "playback_test_support.h"
#include "platform/player/player.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QThread>

#include <string>

namespace {

bool IsRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}
bool IsBlack(QRgb pixel) {
    return qRed(pixel) < 20 && qGreen(pixel) < 20 && qBlue(pixel) < 20;
}

// Used both to wait for a first picture, which is not all black, and to check that nothing is
// shown.
bool AllBlack(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!IsBlack(image.pixel(x, y))) {
                return false;
            }
        }
    }
    return true;
}

class VideoWindowTest : public pvtest::PlaybackSuite {
protected:
    void SetUp() override {
        graph.SetMode(gmDVD);
        window.setObjectName("VideoWindowEx");
        window.resize(160, 160);
        window.show();
        window.SetFilterGraph(&graph);
    }

    // grab() renders the widget into a pixmap, so the checks read what the window paints.
    QImage Grab() { return window.grab().toImage(); }

    // Runs the event loop until the grabbed picture satisfies the check.
    bool WaitForPicture(const std::function<bool(const QImage&)>& check) {
        return pvtest::WaitUntil([&] { return check(Grab()); }, 10000);
    }

    // 160x90 in the 160x160 window keeps scale 1, with offset (160 − 90) / 2 = 35, giving QRect(0,
    // 35, 160, 90).
    static std::string RedClip() {
        // 16:9, so that a square window letterboxes it.
        static const std::string clip =
            pvtest::MakeClip(*s_dir, "red.avi", 2.0, "color=c=red:size=160x90:rate=25");
        return clip;
    }
    static std::string PatternClip() {
        static const std::string clip = pvtest::MakeClip(*s_dir, "pattern.avi", 3.0);
        return clip;
    }

    TFilterGraph graph;
    TDSVideoWindowEx2 window;
};

TEST_F(VideoWindowTest, SolidColourClipFillsTheLetterboxRectangle) {
    bool paintedOffThread = false;
    // Records whether any paint ran on a thread other than the application's; the test ends by
    // requiring that none did.
    window.OnPaint = [&](QObject*) {
        paintedOffThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
    };
    graph.SetActive(true);
    ASSERT_EQ(graph.RenderFile(RedClip()), result::Ok);
    ASSERT_TRUE(WaitForPicture([](const QImage& image) { return IsRed(image.pixel(80, 80)); }));
    EXPECT_EQ(window.VideoRect(), QRect(0, 35, 160, 90));

    const QImage grabbed = Grab();
    // The picture spans rows 35 to 124. Rows 36 and 123 are just inside it, and rows 33 and 126
    // are just outside.
    for (int x : {1, 80, 158}) {
        EXPECT_TRUE(IsBlack(grabbed.pixel(x, 2))) << x;   // bar above
        EXPECT_TRUE(IsBlack(grabbed.pixel(x, 33))) << x;  // just above the picture
        EXPECT_TRUE(IsRed(grabbed.pixel(x, 36))) << x;    // the picture's first rows
        EXPECT_TRUE(IsRed(grabbed.pixel(x, 123))) << x;   // and last rows
        EXPECT_TRUE(IsBlack(grabbed.pixel(x, 126))) << x; // just below
        EXPECT_TRUE(IsBlack(grabbed.pixel(x, 157))) << x; // bar below
    }

    window.SetAspectMode(rmStretched);
    EXPECT_EQ(window.VideoRect(), window.rect());
    EXPECT_TRUE(WaitForPicture([](const QImage& image) {
        return IsRed(image.pixel(80, 2)) && IsRed(image.pixel(80, 157));
    }));

    window.SetAspectMode(rmLetterBox);
    // Resizing moves and scales the picture with the control.
    window.resize(320, 160);
    // 16:9 in 320x160 keeps height 160 and width 284.44, kept as 284, so the offset is (320 − 284)
    // / 2 = 18.
    EXPECT_EQ(window.VideoRect(), QRect(18, 0, 284, 160));
    EXPECT_TRUE(WaitForPicture([](const QImage& image) {
        return IsBlack(image.pixel(5, 80)) && IsRed(image.pixel(20, 80)) &&
               IsRed(image.pixel(300, 80)) && IsBlack(image.pixel(315, 80));
    }));
    EXPECT_FALSE(paintedOffThread);
}

TEST_F(VideoWindowTest, SeekWhilePausedChangesThePicture) {
    graph.SetActive(true);
    ASSERT_EQ(graph.RenderFile(PatternClip()), result::Ok);
    ASSERT_TRUE(graph.Pause());
    ASSERT_TRUE(WaitForPicture([](const QImage& image) { return !AllBlack(image); }));
    // The extra wait lets the paused picture settle, so a later difference comes from the seek.
    pvtest::SpinEventLoop(200);
    const QImage before = Grab();

    graph.SetPosition(2000);
    // The frame must change while the graph stays paused, so a seek while paused repaints the
    // window.
    EXPECT_TRUE(WaitForPicture([&](const QImage& image) { return image != before; }));
    EXPECT_EQ(graph.GetState(), gsPaused);
    pvtest::SpinEventLoop(200);
    EXPECT_NEAR(graph.GetPosition(), 2000, 100);
}

TEST_F(VideoWindowTest, ClickOnThePictureIsTheControlsClick) {
    int clicks = 0;
    window.OnClick = [&](QObject* sender) {
        EXPECT_EQ(sender, &window);
        ++clicks;
    };
    graph.SetActive(true);
    graph.RenderFile(RedClip());
    // A left click reaches OnClick with the window as sender; a right click does not.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(80, 80));
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(80, 80));
    EXPECT_EQ(clicks, 1);
}

TEST_F(VideoWindowTest, RendererFollowsActivationAndSurvivesClearGraph) {
    EXPECT_EQ(window.GetFilter(), nullptr);
    graph.SetActive(true);
    // The renderer exists only while the graph is active. ClearGraph keeps it, while
    // SetActive(false) removes it and the window turns black.
    ASSERT_NE(window.GetFilter(), nullptr);
    graph.RenderFile(RedClip());
    ASSERT_TRUE(WaitForPicture([](const QImage& image) { return IsRed(image.pixel(80, 80)); }));

    graph.Stop();
    graph.ClearGraph();
    ASSERT_NE(window.GetFilter(), nullptr); // still in the graph, ready for the next file
    graph.RenderFile(PatternClip());
    graph.Play();
    EXPECT_TRUE(WaitForPicture(
        [](const QImage& image) { return !AllBlack(image) && !IsRed(image.pixel(80, 80)); }));

    graph.SetActive(false);
    EXPECT_EQ(window.GetFilter(), nullptr);
    EXPECT_TRUE(WaitForPicture(AllBlack));
}

TEST_F(VideoWindowTest, SoundOnlySourceWithTheWindowDetached) {
    // What the main window does for a sound-only source: unbind while the graph is inactive.
    window.SetFilterGraph(nullptr);
    const std::string tone = pvtest::MakeSoundClip(*s_dir, "tone.mp3", 1.0);
    int completions = 0;
    graph.OnGraphComplete = [&](QObject*, ResultCode, player::Filter*) { ++completions; };
    graph.SetActive(true);
    EXPECT_EQ(window.GetFilter(), nullptr);
    ASSERT_EQ(graph.RenderFile(tone), result::Ok);
    graph.Play();
    EXPECT_TRUE(pvtest::WaitUntil([&] { return completions == 1; }));
    EXPECT_TRUE(AllBlack(Grab()));
}

TEST_F(VideoWindowTest, SharedMediaFilesPlayAndEndCleanly) {
    const struct {
        const char* name;
        bool video;
    } files[] = {{"movie-hello.avi", true}, {"movie-hello.mpeg", true}, {"base_pal.mpg", true},
                 {"mjpeg-pcm8.avi", true},  {"house_lo.wav", false},    {"debian.mp3", false}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        PV_SKIP_WITHOUT_SHARED_MEDIA(file.name);
        TFilterGraph source;
        source.SetMode(gmDVD);
        int completions = 0;
        int errors = 0;
        source.OnGraphComplete = [&](QObject*, ResultCode, player::Filter*) { ++completions; };
        source.OnGraphErrorAbort = [&](QObject*, ResultCode) { ++errors; };
        // Sound-only files play without the window, so no renderer is bound for them.
        window.SetFilterGraph(file.video ? &source : nullptr);
        source.SetActive(true);
        ASSERT_EQ(source.RenderFile(pvtest::SharedMedia(file.name).string()), result::Ok);
        const int duration = source.GetDuration();
        EXPECT_GT(duration, 500);
        ASSERT_TRUE(source.Play());
        if (file.video) {
            // Every sample is wider than tall, so its picture is letterboxed (one is all black).
            EXPECT_TRUE(pvtest::WaitUntil([&] { return window.VideoRect().top() > 0; }));
        }
        EXPECT_TRUE(pvtest::WaitUntil([&] { return source.GetPosition() > 0; }));
        // The seek goes to 700 ms before the end so that the end comes quickly. std::max keeps it
        // at 0 for a file shorter than that, such as 600 ms, which would otherwise give -100.
        source.SetPosition(std::max(0, duration - 700));
        // Waiting on either count lets an error end the wait early, and the next checks tell which
        // of the two it was.
        EXPECT_TRUE(pvtest::WaitUntil([&] { return completions + errors > 0; }));
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(errors, 0);
        // The window is detached before source goes out of scope at the end of the iteration, so
        // it no longer refers to that graph.
        source.Stop();
        source.ClearGraph();
        source.SetActive(false);
        window.SetFilterGraph(nullptr);
    }
}

} // namespace
