#pragma once

// The selection handlers of the main window: Set Start, Set End, select-all and split, and the
// display helpers they use. The window supplies the current position and the places that show
// the selection through ISelectionView, so the logic runs without widgets.

#include "conversion/planner/main_state.h"

#include <string>

class ISelectionView {
public:
    virtual ~ISelectionView() = default;
    // The position bar's current position in seconds.
    virtual double TrackPosition() = 0;
    // The marks of the selection on the position bar, in seconds.
    virtual void SetTrackSelection(double start, double end) = 0;
    // Status panel 0 (messages), 1 (start time) or 2 (end time).
    virtual void SetStatusPanel(int panel, const std::string& text) = 0;
    // Puts the select-all and the three split buttons up.
    virtual void SetSplitButtonsUp() = 0;
};

void SetStartBtnClick(MainState& state, ISelectionView& view);
void SetEndBtnClick(MainState& state, ISelectionView& view);
// The one handler of SelectAllBtn (tag 1) and SplitTo2Btn..SplitTo4Btn (tags 2..4); down is the
// clicked button's state after the click toggled it.
void SplitTo2BtnClick(MainState& state, ISelectionView& view, int tag, bool down);

// The split into one part per chapter (down) or back to the whole clip; nothing for a source
// without chapters.
void SplitByChaptersClick(MainState& state, ISelectionView& view, bool down);

void ShowTrackSelection(const MainState& state, ISelectionView& view);
void ShowSelection(const MainState& state, ISelectionView& view);
void ReleaseSplitButtons(ISelectionView& view);
void SetStatusText(ISelectionView& view, const std::string& text);
void ClearTimePanels(ISelectionView& view);
