#pragma once

// Everything the conversion run needs of the window: dialogs, message boxes, locking, the
// status bar, the progress display, the timer and the application's title. The main window
// implements it; the command-line converter has a console version and the tests a fake one.

#include "conversion/pipelines/part_host.h"

#include <cstdint>
#include <optional>
#include <string>

// One file of a batch as it ended: its source, its output (the first part's name), its last
// part's ConversionState, and why it was not converted at all (empty when it was tried).
struct BatchFileResult {
    std::string source;
    std::string output;
    std::uint8_t state = 0;
    std::string refusal;
};

// One refresh of the progress display, everything already formatted.
struct ProgressDisplay {
    double partPercent = 0;    // the running part's own percent
    double overallPercent = 0; // the whole run's percent
    std::string label;         // TimeLabel: "%4.1f %" or "Part %d (%4.1f %)"
    int bar = 0;               // ProgressBar position, 0..100
    std::string title;         // the application's title: "Quillory NN %"
    // Seconds the running part and the whole run (when it has several parts) still need, once
    // they can be told.
    std::optional<double> partSecondsLeft;
    std::optional<double> runSecondsLeft;
};

class RunHost : public PartHost {
public:
    // The mode buttons: whether either conversion kind is enabled, and whether video is chosen.
    virtual bool ConversionKindsEnabled() const = 0;
    virtual bool VideoModeChosen() const = 0;

    // The save dialogs (SaveVideoDialog, SaveAudioDialog); nothing when the user cancels.
    virtual std::optional<std::string> AskVideoOutputName() = 0;
    virtual std::optional<std::string> AskAudioOutputName() = 0;

    // Whether the user agreed that the run replaces the files of its output names that are there
    // when it starts: the window's save dialog asks before it returns an existing name, the
    // command line needs --overwrite. A file that appears under an output name while the run goes
    // on is never replaced.
    virtual bool MayReplaceExistingOutputs() const { return true; }

    // A plain message box with an OK button and the application's title as caption.
    virtual void ShowMessage(const std::string& text) = 0;

    virtual void StopPreviewGraph() = 0;

    // LockControls: empties status panel 0 and the time label, puts the progress bar to 0,
    // disables every command that opens, plays or converts a source, enables Cancel.
    // UnlockControls: the reverse; mode buttons from the source kinds; title "Quillory".
    virtual void LockControls() = 0;
    virtual void UnlockControls() = 0;

    // The position bar's selection marks from SelectionStart/SelectionEnd, and the emptying of
    // the start and end time panels.
    virtual void ShowTrackSelection() = 0;
    virtual void ClearTimePanels() = 0;

    virtual bool EncTimerEnabled() const = 0;
    virtual void ShowProgressDisplay(const ProgressDisplay& progress) = 0;

    // Asks the application to end once control returns to its event loop.
    virtual void Terminate() = 0;

    // Told after every part with the part's number and its ConversionState.
    virtual void PartEnded(int /*part*/, std::uint8_t /*state*/) {}

    // Told once the window is put back after a run (not when the program is closing): the
    // place to sum the run up for the user.
    virtual void RunEnded() {}

    // In a batch: told after each file, tried or refused, before the next one starts.
    virtual void BatchFileEnded(const BatchFileResult& /*result*/) {}
};
