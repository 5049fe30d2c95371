/*
 * Handlers that change MainState's selection and split in answer to the window's buttons, then
 * show the result through ISelectionView. Each handler writes the state first and calls
 * ShowSelection last, so the bar marks and time panels show the final values. Setting a start or
 * end by hand cancels any split and puts the split buttons up. A selection end of 0 means unset
 * and is shown as the clip's end.
 */
#include "conversion/planner/selection.h"

#include "conversion/planner/plan.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

namespace {

// Indexes of the status panels that ISelectionView::SetStatusPanel takes.
constexpr int MessagePanel = 0;
constexpr int StartPanel = 1;
constexpr int EndPanel = 2;

// The selection end that is shown: an unset end means the end of the clip.
double ShownEnd(const MainState& state) {
    return state.SelectionEnd == 0.0 ? state.ClipDuration : state.SelectionEnd;
}

std::string ClockOf(double seconds) {
    // Truncates to whole milliseconds; FormatHms then drops the rest below a second.
    return FormatHms(static_cast<std::int32_t>(seconds * 1000));
}

} // namespace

void ShowTrackSelection(const MainState& state, ISelectionView& view) {
    view.SetTrackSelection(state.SelectionStart, ShownEnd(state));
}

void ShowSelection(const MainState& state, ISelectionView& view) {
    ShowTrackSelection(state, view);
    view.SetStatusPanel(StartPanel, FormatText(user_text::SelectionStartPanel,
                                               ClockOf(state.SelectionStart).c_str()));
    view.SetStatusPanel(EndPanel,
                        FormatText(user_text::SelectionEndPanel, ClockOf(ShownEnd(state)).c_str()));
}

void ReleaseSplitButtons(ISelectionView& view) {
    view.SetSplitButtonsUp();
    view.SetStatusPanel(MessagePanel, {});
}

void SetStatusText(ISelectionView& view, const std::string& text) {
    view.SetStatusPanel(MessagePanel, text);
}

void ClearTimePanels(ISelectionView& view) {
    view.SetStatusPanel(StartPanel, {});
    view.SetStatusPanel(EndPanel, {});
}

void SetStartBtnClick(MainState& state, ISelectionView& view) {
    if (state.SourceKind == source_kind::None) {
        return;
    }
    state.SelectionStart = view.TrackPosition();
    // An unset end (0) is not pulled along, but a set end behind the new start is moved onto it,
    // giving an empty selection.
    if (state.SelectionStart > state.SelectionEnd && state.SelectionEnd != 0.0) {
        state.SelectionEnd = state.SelectionStart;
    }
    ReleaseSplitButtons(view);
    state.PartCount = 0;
    state.SplitByChapters = false;
    ShowSelection(state, view);
}

void SetEndBtnClick(MainState& state, ISelectionView& view) {
    if (state.SourceKind == source_kind::None) {
        return;
    }
    state.SelectionEnd = view.TrackPosition();
    // The end is not checked for 0 here, so an end set at position 0 pulls the start to 0 as well.
    if (state.SelectionStart > state.SelectionEnd) {
        state.SelectionStart = state.SelectionEnd;
    }
    ReleaseSplitButtons(view);
    state.PartCount = 0;
    state.SplitByChapters = false;
    ShowSelection(state, view);
}

void SplitTo2BtnClick(MainState& state, ISelectionView& view, int tag, bool down) {
    // Ignored without a source and while a conversion is rendering or post-processing.
    if (state.SourceKind == source_kind::None ||
        state.ConversionState == conversion_state::Rendering ||
        state.ConversionState == conversion_state::PostProcessing) {
        return;
    }
    state.SelectionStart = 0.0;
    state.SplitByChapters = false;
    if (down) {
        state.PartCount = tag;
        // Example: a 120 s clip and tag 3 select 0..40 and report 0:00:40 per part; tag 1 selects
        // the whole clip.
        state.SelectionEnd = state.ClipDuration / state.PartCount;
        const std::string each = ClockOf(state.SelectionEnd);
        if (state.PartCount == 1) {
            SetStatusText(view, FormatText(user_text::WholeClipSelected, each.c_str()));
        } else {
            SetStatusText(view, FormatText(user_text::ClipSplit, state.PartCount, each.c_str()));
        }
    } else {
        state.SelectionEnd = state.ClipDuration;
        state.PartCount = 0;
        SetStatusText(view, {});
    }
    ShowSelection(state, view);
}

void SplitByChaptersClick(MainState& state, ISelectionView& view, bool down) {
    if (state.SourceKind == source_kind::None ||
        state.ConversionState == conversion_state::Rendering ||
        state.ConversionState == conversion_state::PostProcessing) {
        return;
    }
    const int parts = static_cast<int>(ChapterPartStarts(state).size());
    // With fewer than two chapter parts, or when released, the whole clip is selected, as when
    // select-all is released.
    if (!down || parts < 2) {
        SplitTo2BtnClick(state, view, 1, false);
        return;
    }
    // Puts the other split buttons up; the message panel is then set to the chapter text rather
    // than cleared.
    view.SetSplitButtonsUp();
    state.SplitByChapters = true;
    state.PartCount = parts;
    SelectChapterPart(state, 1);
    SetStatusText(view, FormatText(user_text::ClipSplitByChapters, parts));
    ShowSelection(state, view);
}
