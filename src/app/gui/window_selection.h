#pragma once

// Where the selection handlers of the planner read the position and show the selection: the
// position bar (in seconds, one step of the bar being one second), the status panels and the
// select-all and split buttons of the main window.

#include "conversion/planner/selection.h"

class TMainForm;

class WindowSelection : public ISelectionView {
public:
    explicit WindowSelection(TMainForm& form) : m_form(form) {}

    double TrackPosition() override;
    void SetTrackSelection(double start, double end) override;
    void SetStatusPanel(int panel, const std::string& text) override;
    void SetSplitButtonsUp() override;

private:
    TMainForm& m_form;
};
