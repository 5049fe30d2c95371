/*
 * Drives the selection handlers (Set Start, Set End, the equal-split buttons and split by
 * chapters) against a FakeView that records what each handler shows. MainState carries the
 * selection, part count and chapter flag from one call to the next. The fixture opens a source
 * with video and audio, 100 seconds long. The tests check the numbers left in the state, the three
 * panel texts, the track bar's selection and how often the split buttons are released. Several
 * tests chain handlers to show that a later one undoes what an earlier one set.
 */
#include "conversion/planner/plan.h"
#include "conversion/planner/selection.h"

#include <gtest/gtest.h>

namespace {

// Records what the window would show.
class FakeView : public ISelectionView {
public:
    // What TrackPosition answers, i.e. the cursor position a Set Start or Set End click takes.
    double position = 0.0;
    // -1 shows that SetTrackSelection was never called, since every selection the tests expect
    // starts at 0 or later.
    double trackStart = -1.0;
    double trackEnd = -1.0;
    // "untouched" tells a panel set to "" apart from one never written; per the tests, panel 0
    // holds the status text and panels 1 and 2 the start and end times.
    std::string panels[3] = {"untouched", "untouched", "untouched"};
    int buttonsReleased = 0;

    double TrackPosition() override { return position; }
    void SetTrackSelection(double start, double end) override {
        trackStart = start;
        trackEnd = end;
    }
    // Handlers may pass only panels 0 to 2, the size of the array.
    void SetStatusPanel(int panel, const std::string& text) override { panels[panel] = text; }
    void SetSplitButtonsUp() override { ++buttonsReleased; }
};

class SelectionTest : public ::testing::Test {
protected:
    // With 100 seconds, an unset end shows as 0:01:40 and a split into 4 gives 25-second parts.
    SelectionTest() {
        state.SourceKind = source_kind::VideoAndAudio;
        state.ClipDuration = 100;
    }
    MainState state;
    FakeView view;
};

TEST_F(SelectionTest, SetStartAndSetEndKeepTheStartBeforeTheEnd) {
    struct {
        double start, end; // before
        bool setStart;     // else Set End
        double position;
        double newStart, newEnd;
    } const cases[] = {
        {20, 0, false, 10, 10, 10}, // end before the start pulls the start back
        {0, 10, true, 30, 30, 30},  // start after the end pushes the end on
        {0, 0, true, 30, 30, 0},    // an unset end stays unset
        {5, 50, true, 20, 20, 50},  {5, 50, false, 60, 5, 60},
        {20, 50, false, 0, 0, 0}, // an end at 0 means "to the end of the clip"
    };
    // Each case sets PartCount to 3, so the 0 expected afterwards shows that the click itself
    // cleared the split.
    for (const auto& c : cases) {
        state.SelectionStart = c.start;
        state.SelectionEnd = c.end;
        state.PartCount = 3;
        view.position = c.position;
        c.setStart ? SetStartBtnClick(state, view) : SetEndBtnClick(state, view);
        SCOPED_TRACE(testing::Message() << (c.setStart ? "Set Start " : "Set End ") << c.position
                                        << " on [" << c.start << ", " << c.end << "]");
        EXPECT_DOUBLE_EQ(state.SelectionStart, c.newStart);
        EXPECT_DOUBLE_EQ(state.SelectionEnd, c.newEnd);
        EXPECT_EQ(state.PartCount, 0); // a stale division never survives a manual selection
    }
}

// 61.7 s shows as 0:01:01, so the seconds are cut, not rounded; the bar runs to 100 because an end
// of 0 means the clip's end.
TEST_F(SelectionTest, SetStartShowsTheSelectionAndReleasesTheSplitButtons) {
    state.SelectionEnd = 0;
    view.position = 61.7;
    SetStartBtnClick(state, view);
    EXPECT_EQ(view.buttonsReleased, 1);
    EXPECT_EQ(view.panels[0], "");
    EXPECT_EQ(view.panels[1], "Start time   0:01:01");
    EXPECT_EQ(view.panels[2], "End time   0:01:40"); // unset end shows the clip's end
    EXPECT_DOUBLE_EQ(view.trackStart, 61.7);
    EXPECT_DOUBLE_EQ(view.trackEnd, 100);
}

// With no source, each handler returns before it touches the state or the view.
TEST_F(SelectionTest, NothingHappensWithoutASource) {
    state.SourceKind = source_kind::None;
    view.position = 30;
    SetStartBtnClick(state, view);
    SetEndBtnClick(state, view);
    SplitTo2BtnClick(state, view, 2, true);
    EXPECT_EQ(state.SelectionStart, 0);
    EXPECT_EQ(state.SelectionEnd, 0);
    EXPECT_EQ(state.PartCount, 0);
    EXPECT_EQ(view.panels[0], "untouched");
    EXPECT_EQ(view.buttonsReleased, 0);
}

// 100 s in 4 parts is 25 s each; the earlier start of 12 gives way to the first part, [0, 25].
TEST_F(SelectionTest, SplitIntoFourSelectsTheFirstPart) {
    state.SelectionStart = 12;
    SplitTo2BtnClick(state, view, 4, true);
    EXPECT_EQ(state.PartCount, 4);
    EXPECT_DOUBLE_EQ(state.SelectionStart, 0);
    EXPECT_DOUBLE_EQ(state.SelectionEnd, 25);
    EXPECT_EQ(view.panels[0], "Split entire clip for conversion to 4 equal parts, 0:00:25 each");
    EXPECT_EQ(view.panels[1], "Start time   0:00:00");
    EXPECT_EQ(view.panels[2], "End time   0:00:25");
    EXPECT_DOUBLE_EQ(view.trackEnd, 25);
}

// 3725.5 s is 1 h 2 min 5.5 s, shown as 1:02:05; releasing the button (false) drops the part count
// and the status text but keeps the whole-clip selection.
TEST_F(SelectionTest, SelectEntireClipAndReleaseIt) {
    state.ClipDuration = 3725.5;
    SplitTo2BtnClick(state, view, 1, true);
    EXPECT_EQ(state.PartCount, 1);
    EXPECT_DOUBLE_EQ(state.SelectionStart, 0);
    EXPECT_DOUBLE_EQ(state.SelectionEnd, 3725.5);
    EXPECT_EQ(view.panels[0], "Select entire clip for conversion as single piece, 1:02:05");

    SplitTo2BtnClick(state, view, 1, false);
    EXPECT_EQ(state.PartCount, 0);
    EXPECT_DOUBLE_EQ(state.SelectionStart, 0);
    EXPECT_DOUBLE_EQ(state.SelectionEnd, 3725.5);
    EXPECT_EQ(view.panels[0], "");
    EXPECT_EQ(view.panels[2], "End time   1:02:05");
}

// Nothing changes while a part renders or is post-processed; once the state is Complete, a split
// in 2 of 100 s ends the selection at 50.
TEST_F(SelectionTest, SplitButtonsIgnoreClicksWhileAPartRuns) {
    for (std::uint8_t running : {conversion_state::Rendering, conversion_state::PostProcessing}) {
        state.ConversionState = running;
        state.SelectionStart = 26;
        state.SelectionEnd = 50;
        SplitTo2BtnClick(state, view, 3, true);
        EXPECT_DOUBLE_EQ(state.SelectionStart, 26);
        EXPECT_DOUBLE_EQ(state.SelectionEnd, 50);
    }
    state.ConversionState = conversion_state::Complete;
    SplitTo2BtnClick(state, view, 2, true);
    EXPECT_DOUBLE_EQ(state.SelectionEnd, 50);
    EXPECT_EQ(state.PartCount, 2);
}

// Even with parts of 0:00:00, MediaRangeOf yields a range from 0.1 to 1.0.
TEST_F(SelectionTest, ASplitOfAClipWithoutLengthStillRendersOneSecond) {
    state.ClipDuration = 0;
    SplitTo2BtnClick(state, view, 2, true);
    EXPECT_EQ(view.panels[0], "Split entire clip for conversion to 2 equal parts, 0:00:00 each");
    const auto range = MediaRangeOf(state.SelectionStart, state.SelectionEnd);
    EXPECT_DOUBLE_EQ(range.Start, 0.1);
    EXPECT_DOUBLE_EQ(range.Stop, 1.0);
}

// Only panels 1 and 2 are cleared; the status text set through SetStatusText stays.
TEST_F(SelectionTest, ClearTimePanelsEmptiesOnlyTheTimes) {
    SetStatusText(view, "Processing...");
    view.panels[1] = "0:00:10";
    view.panels[2] = "0:00:20";
    ClearTimePanels(view);
    EXPECT_EQ(view.panels[0], "Processing...");
    EXPECT_EQ(view.panels[1], "");
    EXPECT_EQ(view.panels[2], "");
}

// With chapter starts 0, 40 and 70, the first part ends at 39, one second before the second
// chapter starts.
TEST_F(SelectionTest, SplitByChaptersOnlyForASourceWithChapters) {
    SplitByChaptersClick(state, view, true);
    EXPECT_FALSE(state.SplitByChapters) << "no chapters: the whole clip";
    EXPECT_EQ(state.PartCount, 0);

    state.ChapterStarts = {0, 40, 70};
    SplitByChaptersClick(state, view, true);
    EXPECT_TRUE(state.SplitByChapters);
    EXPECT_EQ(state.PartCount, 3);
    EXPECT_DOUBLE_EQ(state.SelectionStart, 0);
    EXPECT_DOUBLE_EQ(state.SelectionEnd, 39);
    EXPECT_EQ(view.panels[0], "Split entire clip for conversion to 3 parts, one per chapter");
    EXPECT_DOUBLE_EQ(view.trackEnd, 39);
    EXPECT_GE(view.buttonsReleased, 1); // the equal-part buttons go up

    // An equal split or a manual selection ends it.
    SplitTo2BtnClick(state, view, 2, true);
    EXPECT_FALSE(state.SplitByChapters);
    // The chapter split is turned on again, so that the Set Start below has something to end.
    SplitByChaptersClick(state, view, true);
    view.position = 10;
    SetStartBtnClick(state, view);
    EXPECT_FALSE(state.SplitByChapters);
    EXPECT_EQ(state.PartCount, 0);
}

} // namespace
