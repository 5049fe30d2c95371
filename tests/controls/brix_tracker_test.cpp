/*
 * Tests TbrixTracker, a slider with a value range, a selection band and a thumb. The tests cover
 * how its geometry follows the thumb, track and corner sizes and how values map to pixels and
 * back, including rounding. They also check that mouse presses, drags and keys move it and emit
 * OnChange, while setters clamp or refuse values silently. Painting is checked pixel by pixel on
 * snapshots. The default range is 0..100, as the tests' values show, so the fixture's 100-pixel
 * track gives one pixel per unit.
 */
#include "controls/brix_tracker.h"
#include "widget_test_support.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A tracker whose track runs from x 10 (ThumbWidth 12 / 2 + 4) to x 110 in a 120 x 24 control:
// track rows 9..14, hit rows 4..19.
class BrixTracker : public ::testing::Test {
protected:
    // The widget is shown before each test so that the geometry and the snapshots come from a
    // laid-out control.
    void SetUp() override {
        tracker.resize(120, 24);
        tracker.SetThumbWidth(12);
        pvtest::ShowAndWait(tracker);
    }

    void Press(int x, int y = 12, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(&tracker, button, {}, QPoint(x, y));
    }
    // The move carries no changed button but the left button held, as during a drag. The tracker
    // follows moves only while it is dragging.
    void MoveHeld(int x, int y = 12) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), tracker.mapToGlobal(QPointF(x, y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&tracker, &move);
    }
    void Release(int x, int y = 12) {
        QTest::mouseRelease(&tracker, Qt::LeftButton, {}, QPoint(x, y));
    }

    TbrixTracker tracker;
};

// The pixel checks below read snapshots by logical coordinates, so they depend on the ratio the
// support code expects.
TEST_F(BrixTracker, RunsAtTheExpectedPixelRatio) {
    EXPECT_DOUBLE_EQ(tracker.devicePixelRatioF(), pvtest::ExpectedPixelRatio());
}

TEST_F(BrixTracker, GeometryFollowsThumbAndTrackSizes) {
    EXPECT_EQ(tracker.ThumbMin(), 10);
    EXPECT_EQ(tracker.ThumbMax(), 110);
    // With the default thumb height 16, rows are centred in 24: the track starts at (24 - 6) / 2 =
    // 9 and the hit area at (24 - 16) / 2 = 4.
    EXPECT_EQ(tracker.TrackRect(), QRect(10, 9, 100, 6));
    EXPECT_EQ(tracker.HitRect(), QRect(10, 4, 100, 16));

    tracker.SetValue(50);
    EXPECT_EQ(tracker.ThumbPos(), 60);
    // Value 50 lands at 10 + 50 = 60, and the 12-wide thumb is centred there, so its left edge is
    // 60 - 6 = 54.
    EXPECT_EQ(tracker.ThumbRect(), QRect(54, 4, 12, 16));

    // Corner pictures fix the ends of the track by their widths.
    QImage left(7, 9, QImage::Format_RGB32), right(5, 9, QImage::Format_RGB32);
    left.fill(Qt::white);
    right.fill(Qt::white);
    tracker.SetTrackLCornerBmp(left);
    tracker.SetTrackRCornerBmp(right);
    // The corners replace the thumb-based ends: ThumbMin is the left width 7 and ThumbMax is 120 -
    // 5 = 115, so 50 lands at 7 + 54 = 61.
    EXPECT_EQ(tracker.ThumbMin(), 7);
    EXPECT_EQ(tracker.ThumbMax(), 115);
    EXPECT_EQ(tracker.ThumbPos(), 61); // 50% of 108, placed again with the new ends
}

TEST_F(BrixTracker, ResizingPlacesTheThumbAgain) {
    tracker.SetValue(50);
    tracker.resize(220, 24);
    // Processing events lets the resize arrive. Then ThumbMax is 220 - 10 = 210, value 50 sits at
    // 10 + 100 = 110, and a press at 160 reads (160 - 10) / 2 = 75.
    QApplication::processEvents();
    EXPECT_EQ(tracker.ThumbMax(), 210);
    EXPECT_EQ(tracker.ThumbPos(), 110);
    QTest::mousePress(&tracker, Qt::LeftButton, {}, QPoint(160, 12));
    EXPECT_DOUBLE_EQ(tracker.Position(), 75);
    QTest::mouseRelease(&tracker, Qt::LeftButton, {}, QPoint(160, 12));
}

TEST_F(BrixTracker, BackgroundIsTiledOrFilledAndFramed) {
    tracker.SetShowCaption(false);
    tracker.SetBackColor(QColor(10, 20, 30));
    tracker.SetBorderColor(QColor(200, 0, 0));
    EXPECT_EQ(pvtest::LogicalPixel(pvtest::Snapshot(tracker), 0, 0), qRgb(10, 20, 30));
    // The border is one pixel wide: both outer corners are red, while (1, 1) is already the fill.
    tracker.SetBackBorder(true);
    QImage shot = pvtest::Snapshot(tracker);
    EXPECT_EQ(pvtest::LogicalPixel(shot, 0, 0), qRgb(200, 0, 0));
    EXPECT_EQ(pvtest::LogicalPixel(shot, 119, 23), qRgb(200, 0, 0));
    EXPECT_EQ(pvtest::LogicalPixel(shot, 1, 1), qRgb(10, 20, 30));

    QImage tile(2, 2, QImage::Format_RGB32);
    tile.setPixel(0, 0, qRgb(255, 255, 0));
    tile.setPixel(1, 0, qRgb(0, 255, 255));
    tile.setPixel(0, 1, qRgb(0, 255, 255));
    tile.setPixel(1, 1, qRgb(255, 255, 0));
    tracker.SetBackBitmap(tile); // tiled from the top-left corner, no frame
    shot = pvtest::Snapshot(tracker);
    EXPECT_EQ(pvtest::LogicalPixel(shot, 0, 0), qRgb(255, 255, 0));
    // Pixel (3, 0) falls on tile pixel (1, 0), which is cyan, and (3, 1) falls on tile pixel (1,
    // 1), which is yellow, showing the 2-pixel repeat.
    EXPECT_EQ(pvtest::LogicalPixel(shot, 3, 0), qRgb(0, 255, 255));
    EXPECT_EQ(pvtest::LogicalPixel(shot, 3, 1), qRgb(255, 255, 0));
}

TEST_F(BrixTracker, ValueToPixelRoundsHalvesToEven) {
    tracker.resize(30, 24); // track 10..20: ten pixels for the range 0..4
    tracker.SetMaximum(4);
    struct Case {
        double position;
        int thumbPos;
    };
    // Each unit is 2.5 px. Value 1 gives 12.5, which becomes 12, and value 3 gives 17.5, which
    // becomes 18: halves go to the even pixel, while value 2 gives exactly 15.
    for (const Case c : {Case{1, 12}, Case{3, 18}, Case{2, 15}, Case{0, 10}, Case{4, 20}}) {
        tracker.SetValue(c.position);
        EXPECT_EQ(tracker.ThumbPos(), c.thumbPos) << "position " << c.position;
    }
}

TEST_F(BrixTracker, PressOnTheTrackMovesTheThumbAndReportsIt) {
    QSignalSpy changes(&tracker, &TbrixTracker::OnChange);
    // x 35 maps to 35 - 10 = 25. The press itself reports the change and starts dragging; the
    // release reports nothing.
    Press(35);
    EXPECT_DOUBLE_EQ(tracker.Position(), 25);
    EXPECT_EQ(tracker.ThumbPos(), 35);
    EXPECT_TRUE(tracker.Dragging());
    EXPECT_EQ(changes.count(), 1);
    Release(35);
    EXPECT_FALSE(tracker.Dragging());
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(BrixTracker, PressesThatMissTheHitAreaOrUseAnotherButtonDoNothing) {
    tracker.SetValue(50);
    QSignalSpy changes(&tracker, &TbrixTracker::OnChange);
    // y 2 is above hit rows 4..19, and x 5 is left of ThumbMin 10.
    Press(35, 2); // above the hit area
    Release(35, 2);
    Press(5); // left of the track
    Release(5);
    Press(35, 12, Qt::RightButton); // another button
    QTest::mouseRelease(&tracker, Qt::RightButton, {}, QPoint(35, 12));
    EXPECT_DOUBLE_EQ(tracker.Position(), 50);
    EXPECT_EQ(tracker.ThumbPos(), 60);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(BrixTracker, DraggingBeyondTheEndsStopsAtMinAndMax) {
    QSignalSpy changes(&tracker, &TbrixTracker::OnChange);
    Press(60);
    // While dragging, only x counts and it is clamped: 500 gives 100 even though y 40 is outside
    // the control, and -30 gives 0.
    MoveHeld(500, 40);
    EXPECT_DOUBLE_EQ(tracker.Position(), 100);
    EXPECT_EQ(tracker.ThumbPos(), 110);
    MoveHeld(-30);
    EXPECT_DOUBLE_EQ(tracker.Position(), 0);
    MoveHeld(85);
    EXPECT_DOUBLE_EQ(tracker.Position(), 75);
    Release(85);
    EXPECT_EQ(changes.count(), 4); // the press and three moves

    MoveHeld(20); // no longer dragging
    EXPECT_DOUBLE_EQ(tracker.Position(), 75);
}

TEST_F(BrixTracker, SettersClampAndNeverReportAChange) {
    QSignalSpy changes(&tracker, &TbrixTracker::OnChange);
    tracker.SetValue(60);
    // Out-of-range values are ignored, not clamped. Position 60 stays at pixel 70.
    tracker.SetValue(101); // outside: ignored
    tracker.SetValue(-1);
    EXPECT_DOUBLE_EQ(tracker.Position(), 60);
    EXPECT_EQ(tracker.ThumbPos(), 70);

    tracker.SetSelStart(30);
    tracker.SetSelEnd(80);
    tracker.SetMaximum(40); // pulls Position and SelEnd down, SelStart stays
    EXPECT_EQ(tracker.Max(), 40);
    EXPECT_DOUBLE_EQ(tracker.Position(), 40);
    EXPECT_DOUBLE_EQ(tracker.SelStart(), 30);
    EXPECT_DOUBLE_EQ(tracker.SelEnd(), 40);
    // 40 is now the maximum, so the thumb sits at ThumbMax.
    EXPECT_EQ(tracker.ThumbPos(), 110);

    tracker.SetMaximum(0); // not above Min: ignored
    EXPECT_EQ(tracker.Max(), 40);
    tracker.SetMinimum(35); // raises SelStart
    EXPECT_DOUBLE_EQ(tracker.SelStart(), 35);
    tracker.SetMinimum(40); // not below Max: ignored
    EXPECT_EQ(tracker.Min(), 35);

    tracker.SetSelStart(39); // before SelEnd: SelEnd stays
    EXPECT_DOUBLE_EQ(tracker.SelEnd(), 40);
    tracker.SetSelEnd(36); // before SelStart: SelStart moves along
    EXPECT_DOUBLE_EQ(tracker.SelStart(), 36);
    tracker.SetSelStart(1000); // clamped to Max, SelEnd moves along
    EXPECT_DOUBLE_EQ(tracker.SelStart(), 40);
    EXPECT_DOUBLE_EQ(tracker.SelEnd(), 40);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(BrixTracker, SizeSettersRefuseWhatDoesNotFit) {
    // A thumb as tall as the control is refused, and so is a track height of 30. Height 8 is
    // accepted and centred at (24 - 8) / 2 = 8.
    tracker.SetThumbHeight(24); // not smaller than the control's height
    EXPECT_EQ(tracker.ThumbHeight(), 16);
    tracker.SetTrackHeight(30);
    EXPECT_EQ(tracker.TrackHeight(), 6);
    tracker.SetTrackHeight(8);
    EXPECT_EQ(tracker.TrackRect(), QRect(10, 8, 100, 8));
}

TEST_F(BrixTracker, CaptionRoundsHalfUp) {
    // Unlike the thumb's pixel, the caption rounds halves up: 42.5 gives 43 and 0.5 gives 1.
    for (const auto& [position, text] : {std::pair{42.5, "43"}, std::pair{42.49, "42"},
                                         std::pair{0.5, "1"}, std::pair{100.0, "100"}}) {
        tracker.SetValue(position);
        EXPECT_EQ(tracker.CaptionText().toStdString(), text);
    }
}

TEST_F(BrixTracker, PaintsTrackRowsSelectionAndThumb) {
    tracker.SetShowCaption(false);
    tracker.SetTrackBorder(false);
    tracker.SetBackColor(QColor(227, 223, 224));
    QImage rows(3, 6, QImage::Format_RGB32);
    const QRgb rowColors[6] = {qRgb(10, 0, 0), qRgb(20, 0, 0), qRgb(30, 0, 0),
                               qRgb(40, 0, 0), qRgb(50, 0, 0), qRgb(60, 0, 0)};
    for (int r = 0; r < 6; ++r) {
        rows.setPixel(0, r, rowColors[r]);
        rows.setPixel(1, r, qRgb(255, 255, 255)); // only the first column counts
    }
    // Each track row takes the colour of the bitmap's first column in that row, so track rows
    // 9..14 show bitmap rows 0..5.
    tracker.SetTrackBitmap(rows);
    tracker.SetSelectionColor(QColor(0, 128, 0));
    tracker.SetSelStart(50);
    // The band starts at 10 + 50 = 60 and ends before 10 + 70 = 80.
    tracker.SetSelEnd(70); // pixels 60..79
    tracker.SetThumbColor(QColor(0, 0, 255));
    tracker.SetThumbBorder(false);
    // At value 0 the 12-wide thumb is centred on 10, covering 4..15, so (10, 5) is blue and (20,
    // 5) shows the background.
    tracker.SetValue(0); // thumb 4..15

    const QImage shot = pvtest::Snapshot(tracker);
    EXPECT_EQ(pvtest::LogicalPixel(shot, 1, 1), qRgb(227, 223, 224));
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(pvtest::LogicalPixel(shot, 40, 9 + r), rowColors[r]) << "row " << r;
    }
    EXPECT_EQ(pvtest::LogicalPixel(shot, 59, 11), rowColors[2]);
    EXPECT_EQ(pvtest::LogicalPixel(shot, 60, 11), qRgb(0, 128, 0));
    EXPECT_EQ(pvtest::LogicalPixel(shot, 79, 11), qRgb(0, 128, 0));
    EXPECT_EQ(pvtest::LogicalPixel(shot, 80, 11), rowColors[2]);
    EXPECT_EQ(pvtest::LogicalPixel(shot, 10, 5), qRgb(0, 0, 255));
    EXPECT_EQ(pvtest::LogicalPixel(shot, 20, 5), qRgb(227, 223, 224));

    tracker.SetSelEnd(50); // equal ends: no band
    EXPECT_EQ(pvtest::LogicalPixel(pvtest::Snapshot(tracker), 65, 11), rowColors[2]);
}

TEST_F(BrixTracker, ThumbPictureIsTransparentInItsCornerColour) {
    tracker.SetShowCaption(false);
    tracker.SetBackColor(QColor(227, 223, 224));
    QImage thumb(8, 16, QImage::Format_RGB32);
    thumb.fill(qRgb(255, 0, 255));
    for (int y = 2; y < 14; ++y) {
        for (int x = 2; x < 6; ++x) {
            thumb.setPixel(x, y, qRgb(0, 0, 200));
        }
    }
    // The corner colour, magenta, is treated as transparent. The thumb's top is (24 - 16) / 2 = 4,
    // so (8, 8) is picture pixel (4, 4) inside the blue block, and (4, 5) is a magenta edge pixel
    // that shows the background.
    tracker.SetThumbBitmap(thumb); // ThumbMin 8, thumb 4..11 at Position 0
    tracker.SetValue(0);
    const QImage shot = pvtest::Snapshot(tracker);
    EXPECT_EQ(pvtest::LogicalPixel(shot, 8, 8), qRgb(0, 0, 200));
    EXPECT_EQ(pvtest::LogicalPixel(shot, 4, 5), qRgb(227, 223, 224));
}

TEST_F(BrixTracker, TrackColourCanFollowThePosition) {
    tracker.SetShowCaption(false);
    tracker.SetTrackBorder(false);
    tracker.SetTrackColor(QColor(200, 100, 51));
    tracker.SetTrackPositionColor(true);
    tracker.SetValue(50);
    // At half the range each track channel is halved: 200 gives 100, 100 gives 50, and 51 gives
    // 25.5, which ends as 25.
    EXPECT_EQ(pvtest::LogicalPixel(pvtest::Snapshot(tracker), 90, 11), qRgb(100, 50, 25));
}

TEST_F(BrixTracker, KeyboardMovesTheThumbAsAUserMovement) {
    tracker.SetValue(50);
    tracker.setFocus();
    QSignalSpy changes(&tracker, &TbrixTracker::OnChange);
    // Right adds 1, PageDown subtracts 10, and End and Home jump to the ends. Right at the maximum
    // emits nothing, which leaves four changes.
    QTest::keyClick(&tracker, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(tracker.Position(), 51);
    QTest::keyClick(&tracker, Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(tracker.Position(), 41);
    QTest::keyClick(&tracker, Qt::Key_End);
    EXPECT_DOUBLE_EQ(tracker.Position(), 100);
    QTest::keyClick(&tracker, Qt::Key_Right); // already at the end: no change
    QTest::keyClick(&tracker, Qt::Key_Home);
    EXPECT_DOUBLE_EQ(tracker.Position(), 0);
    EXPECT_EQ(changes.count(), 4);
}

TEST(BrixTrackerVertical, MapsTheMouseAlongTheHeight) {
    TbrixTracker tracker;
    tracker.SetOrientation(TbrixTracker::trVertical);
    tracker.resize(24, 120);
    tracker.SetThumbWidth(12);
    pvtest::ShowAndWait(tracker);
    EXPECT_EQ(tracker.ThumbMin(), 10);
    EXPECT_EQ(tracker.ThumbMax(), 110);
    // In vertical orientation y is mapped the same way: 35 - 10 = 25.
    QTest::mousePress(&tracker, Qt::LeftButton, {}, QPoint(12, 35));
    EXPECT_DOUBLE_EQ(tracker.Position(), 25);
    QTest::mouseRelease(&tracker, Qt::LeftButton, {}, QPoint(12, 35));
}

} // namespace
