#pragma once

// The conversion run: from "Start conversion" to the last part's result. It checks the source,
// asks for the output name, locks the window, converts the selection or every part of a split,
// keeps the progress display going, honours Cancel and the close request, and puts the window
// back however the run ends. Runs on the user-interface thread; the parts pump events while
// they wait, and Cancel, the progress timer and the close request run in between.

#include "conversion/run/run_host.h"

#include <functional>
#include <string>

struct MainState;

// Converts one part of the current selection: (source path, output path). Its outcome is
// MainState::ConversionState; an error it raises ends the run.
using PartConverter = std::function<void(const std::string& source, const std::string& output)>;

class ConversionRun {
public:
    ConversionRun(MainState& state, RunHost& host, PartConverter convertVideo,
                  PartConverter convertAudio);

    // "Start conversion": the video or the audio run, by the chosen mode.
    void StartConversionBtnClick();
    void MenuConvertClick();
    void ConvertToAudioClick();

    // Asks the running part to stop; does nothing unless the progress timer runs.
    void CancelConversionBtnClick();

    // The once-a-second progress timer.
    void EncTimerTimer();

    // Shows the running part's percent (label) and the whole run's (bar, title).
    void ShowProgress(double percent);

    // The window's close request: refused while a part renders or is post-processed, which
    // asks the run to end the program after the part. Returns whether the window may close.
    bool CloseQuery();

private:
    // The checks before a run locks anything; each shows its message box when it refuses.
    bool SplitIsPossible();
    bool OutputsSpareTheSource(const std::string& chosenName, const std::string& resolvedName);

    void RunParts(const PartConverter& convert, const std::string& chosenName);
    void ConvertParts(const PartConverter& convert, const std::string& chosenName);
    bool RunEndsAfterPart();

    MainState& m_state;
    RunHost& m_host;
    PartConverter m_convertVideo;
    PartConverter m_convertAudio;
};
