/*
 * Forwards the planner's selection-view calls to the main window's position bar, status panels and
 * select-all and split buttons, reading and writing their state directly.
 */
#include "app/gui/window_selection.h"

#include "app/gui/main_form.h"
#include "controls/image_button.h"
#include "playback/trackbar/zelk_track_bar.h"

#include <QLabel>

double WindowSelection::TrackPosition() {
    return m_form.DSTrackBar->Position();
}

void WindowSelection::SetTrackSelection(double start, double end) {
    // The end first: a start beyond the old end would move the end along with it.
    m_form.DSTrackBar->SetSelEnd(end);
    m_form.DSTrackBar->SetSelStart(start);
    m_form.DSTrackBar->SetSelEnd(end);
}

void WindowSelection::SetStatusPanel(int panel, const std::string& text) {
    // A panel number outside the window's panels is ignored, so nothing is written.
    if (panel >= 0 && panel < static_cast<int>(m_form.StatusPanels.size())) {
        m_form.StatusPanels[static_cast<std::size_t>(panel)]->setText(QString::fromStdString(text));
    }
}

void WindowSelection::SetSplitButtonsUp() {
    // Releases all four buttons, whichever one was down.
    for (TImageButton* button :
         {m_form.SelectAllBtn, m_form.SplitTo2Btn, m_form.SplitTo3Btn, m_form.SplitTo4Btn}) {
        button->SetDown(false);
    }
}
