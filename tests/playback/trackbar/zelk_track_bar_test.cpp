/*
 * Tests the track bar bound to a filter graph. Its timer follows playback and calls OnTimer with
 * the current and stop positions in milliseconds. A left-button press pauses a playing graph, and
 * the release seeks in proportion to the stop position; keys that move the thumb seek the same
 * way. A refused or failing timer is reported. TestBar exposes the mouse hooks and can make
 * StartTimer return 0. Most tests render a 3-second clip that is made once and reused.
 */
#include "playback/trackbar/zelk_track_bar.h"

#include "platform/user_texts/tell_user.h"
#include "playback/graph/filter_graph.h"
#include "playback_test_support.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Opens the mouse hooks to the test and can refuse timers.
class TestBar : public TZelkTrackBar {
public:
    using TZelkTrackBar::MouseDown;
    using TZelkTrackBar::MouseUp;
    bool refuseTimers = false;

protected:
    // Returning 0 stands for a refused timer; the refused-timer test expects Play to raise
    // EOutOfResources when this happens.
    int StartTimer(int ms) override { return refuseTimers ? 0 : TZelkTrackBar::StartTimer(ms); }
};

class ZelkTrackBarTest : public pvtest::PlaybackSuite {
protected:
    void SetUp() override {
        bar.resize(150, 24);
        bar.show();
        // OnChange counts the user's moves only. The timer's moves must leave changes at 0, and
        // each key or press that moves the thumb adds one.
        QObject::connect(&bar, &TbrixTracker::OnChange, [this] { ++changes; });
        bar.SetFilterGraph(&graph);
    }

    void Open(const std::string& path) {
        graph.SetActive(true);
        ASSERT_EQ(graph.RenderFile(path), result::Ok);
    }

    static std::string Clip() {
        // The clip is made on first use and reused by later tests. An empty path makes Open's
        // RenderFile assertion fail.
        static const std::string clip = pvtest::MakeClip(*s_dir, "clip.avi", 3.0);
        return clip;
    }

    TFilterGraph graph;
    TestBar bar;
    int changes = 0;
};

TEST_F(ZelkTrackBarTest, TimerFollowsPlaybackInMilliseconds) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ticks;
    // With an interval of 100 the bar works in steps of 100 ms. A stop of 3000 gives Max 30, and a
    // current of 1234 gives position 12 through integer division.
    bar.SetInterval(100);
    bar.SetOnTimer([&](QObject* sender, std::uint32_t current, std::uint32_t stop) {
        EXPECT_EQ(sender, &bar);
        ticks.emplace_back(current, stop);
    });
    Open(Clip());
    // The timer is off after rendering. Play switches it on and Pause switches it off again.
    EXPECT_FALSE(bar.TimerEnabled());
    ASSERT_TRUE(graph.Play());
    EXPECT_TRUE(bar.TimerEnabled());
    ASSERT_TRUE(pvtest::WaitUntil([&] { return !ticks.empty() && ticks.back().first > 1000; }));

    const auto [current, stop] = ticks.back();
    EXPECT_NEAR(stop, 3000, 100);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), static_cast<int>(stop / 100));
    EXPECT_EQ(bar.Position(), static_cast<double>(current / 100));
    EXPECT_EQ(changes, 0); // the timer's moves are not the user's

    ASSERT_TRUE(graph.Pause());
    EXPECT_FALSE(bar.TimerEnabled());
    const size_t count = ticks.size();
    // 350 ms is more than three intervals, so a timer still running would have added ticks.
    pvtest::SpinEventLoop(350);
    EXPECT_EQ(ticks.size(), count);
}

TEST_F(ZelkTrackBarTest, TimerRespectsIntervalZeroAndTheDisabledBar) {
    int ticks = 0;
    // With interval 0 the timer counts as enabled but never calls OnTimer. A disabled bar does not
    // enable its timer at all when the graph plays.
    bar.SetInterval(0);
    bar.SetOnTimer([&](QObject*, std::uint32_t, std::uint32_t) { ++ticks; });
    Open(Clip());
    graph.Play();
    EXPECT_TRUE(bar.TimerEnabled());
    pvtest::SpinEventLoop(300);
    EXPECT_EQ(ticks, 0);

    graph.Stop();
    bar.SetInterval(50);
    bar.setEnabled(false);
    graph.Play();
    EXPECT_FALSE(bar.TimerEnabled());
    pvtest::SpinEventLoop(300);
    EXPECT_EQ(ticks, 0);
}

TEST_F(ZelkTrackBarTest, PressPausesAndReleaseSeeksAndResumes) {
    Open(Clip());
    // Max 30 on a 150-pixel bar puts a press at x = 75 near 15. The seek lands at stop / 10000 ms
    // × position / 30; for example, stop 3e7 and position 15 give 1500 ms.
    bar.SetMaximum(30);
    graph.Play();
    pvtest::SpinEventLoop(200);

    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(75, 12));
    EXPECT_EQ(graph.GetState(), gsPaused);
    EXPECT_EQ(changes, 1);
    const double position = bar.Position();
    EXPECT_GT(position, 10.0);
    EXPECT_LT(position, 20.0);

    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(75, 12));
    EXPECT_EQ(graph.GetState(), gsPlaying);
    std::shared_ptr<IMediaSeeking> seeking;
    graph.QueryInterface(seeking);
    std::int64_t stop = 0;
    seeking->GetStopPosition(stop);
    // Held where the seek lands, so that the player's own position can be compared.
    graph.Pause();
    ASSERT_TRUE(pvtest::WaitUntil([&] { return !graph.SeekPending(); }));
    EXPECT_NEAR(graph.GetPosition(), stop / 10000.0 * position / 30, 150);

    // A press while paused neither pauses again nor plays on release; the seek still happens.
    graph.Pause();
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_EQ(graph.GetState(), gsPaused);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_EQ(graph.GetState(), gsPaused);
    ASSERT_TRUE(pvtest::WaitUntil([&] { return !graph.SeekPending(); }));
    EXPECT_NEAR(graph.GetPosition(), stop / 10000.0 * bar.Position() / 30, 40); // a frame

    // The right button neither pauses nor seeks.
    graph.SetPosition(0);
    graph.Play();
    QTest::mousePress(&bar, Qt::RightButton, {}, QPoint(140, 12));
    QTest::mouseRelease(&bar, Qt::RightButton, {}, QPoint(140, 12));
    EXPECT_EQ(graph.GetState(), gsPlaying);
    EXPECT_LT(graph.GetPosition(), 2000); // no jump towards x = 140, near the end
}

TEST_F(ZelkTrackBarTest, KeysThatMoveTheThumbSeekLikeARelease) {
    Open(Clip());
    bar.SetMaximum(30);
    std::shared_ptr<IMediaSeeking> seeking;
    ASSERT_EQ(graph.QueryInterface(seeking), result::Ok);
    std::int64_t stop = 0;
    ASSERT_EQ(seeking->GetStopPosition(stop), result::Ok);
    // Each key must leave the thumb at the given value and the graph at stop × thumb / 30, rounded
    // as llround does. For example, stop 3e7 and thumb 27 give 2.7e7.
    const auto expectAt = [&](double thumb) {
        EXPECT_EQ(bar.Position(), thumb);
        std::int64_t current = 0;
        ASSERT_EQ(seeking->GetCurrentPosition(current), result::Ok);
        EXPECT_EQ(current, std::llround(static_cast<double>(stop) * thumb / 30));
    };
    // End goes to 30, PageDown steps back 3, Left and Right step 1, and Home goes to 0. The five
    // moves count five changes, and the graph, never played, stays stopped.
    const struct {
        Qt::Key key;
        double thumb;
    } steps[] = {{Qt::Key_End, 30},
                 {Qt::Key_PageDown, 27},
                 {Qt::Key_Left, 26},
                 {Qt::Key_Home, 0},
                 {Qt::Key_Right, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        QTest::keyClick(&bar, step.key);
        expectAt(step.thumb);
    }
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(graph.GetState(), gsStopped);

    // A key that does not move the thumb does not seek.
    QTest::keyClick(&bar, Qt::Key_Left);
    expectAt(0);
    graph.SetPosition(2000);
    QTest::keyClick(&bar, Qt::Key_Left); // already at 0
    QTest::keyClick(&bar, Qt::Key_A);
    // Only the first Left moves the thumb, from 1 to 0, and counts a change. The second Left at 0
    // and the letter A seek nowhere, so the position set to 2000 stays.
    EXPECT_EQ(changes, 6);
    EXPECT_NEAR(graph.GetPosition(), 2000, 100);
}

TEST_F(ZelkTrackBarTest, ReleaseSeeksInProportionToTheStopPosition) {
    // A 95-second source, tiny and silent.
    const std::string longClip = s_dir->file("long.avi");
    ASSERT_TRUE(pvtest::Ffmpeg("-f lavfi -i color=c=blue:size=16x16:rate=1:duration=95 "
                               "-c:v mpeg4 " +
                               pvtest::Quote(longClip)));
    Open(longClip);
    bar.SetMaximum(95);
    // A release with no press still seeks. 47.5 of 95 is half, so current should be near stop ×
    // 0.5. 95 s reading as 95e7 means one second is 1e7 units.
    bar.SetValue(47.5);
    bar.MouseUp(Qt::LeftButton, {}, 0, 0);

    std::shared_ptr<IMediaSeeking> seeking;
    ASSERT_EQ(graph.QueryInterface(seeking), result::Ok);
    std::int64_t stop = 0;
    std::int64_t current = 0;
    ASSERT_EQ(seeking->GetStopPosition(stop), result::Ok);
    ASSERT_TRUE(pvtest::WaitUntil([&] { return !graph.SeekPending(); }));
    ASSERT_EQ(seeking->GetCurrentPosition(current), result::Ok);
    EXPECT_NEAR(static_cast<double>(stop), 95e7, 1e7);
    EXPECT_NEAR(static_cast<double>(current), stop * 0.5, 1e7); // within a frame at 1 fps
    EXPECT_EQ(graph.GetState(), gsStopped);                     // it was not playing
}

TEST_F(ZelkTrackBarTest, RefusedTimerRaisesFromTheOperationThatEnabledIt) {
    Open(Clip());
    bar.refuseTimers = true;
    // The error is raised from Play, the call that switched the timer on. Once refusal is off and
    // the timer is disabled by hand, Play succeeds.
    try {
        graph.Play();
        ADD_FAILURE() << "no error";
    } catch (const EOutOfResources& error) {
        EXPECT_STREQ(error.what(), "Not enough timers available");
    }
    bar.refuseTimers = false;
    bar.SetTimerEnabled(false);
    EXPECT_TRUE(graph.Play());
}

TEST_F(ZelkTrackBarTest, ErrorInATickIsShownAndTheNextTickRuns) {
    std::vector<std::string> shown;
    // The exception from the first tick goes to the application handler without stopping the
    // timer, so later ticks still run. The handler is cleared afterwards so later tests don't use
    // it.
    SetApplicationExceptionHandler([&](const std::exception& e) { shown.push_back(e.what()); });
    int ticks = 0;
    bar.SetInterval(50);
    bar.SetOnTimer([&](QObject*, std::uint32_t, std::uint32_t) {
        if (++ticks == 1) {
            throw std::runtime_error("tick failed");
        }
    });
    Open(Clip());
    graph.Play();
    EXPECT_TRUE(pvtest::WaitUntil([&] { return ticks >= 3; }));
    SetApplicationExceptionHandler(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"tick failed"}));
}

} // namespace
