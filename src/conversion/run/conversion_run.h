#pragma once

// The conversion run: from "Start conversion" to the last part's result. It checks the source,
// asks for the output name, locks the window, converts the selection or every part of a split,
// keeps the progress display going, honours Cancel and the close request, and puts the window
// back however the run ends. Runs on the user-interface thread; the parts pump events while
// they wait, and Cancel, the progress timer and the close request run in between.

#include "conversion/run/run_host.h"
#include "conversion/run/time_left.h"

#include <functional>
#include <string>
#include <vector>

struct MainState;

// Converts one part of the current selection: (source path, output path). Its outcome is
// MainState::ConversionState; an error it raises ends the run.
using PartConverter = std::function<void(const std::string& source, const std::string& output)>;

// One file of a batch: its source and the output name of its first part.
struct BatchFile {
    std::string source;
    std::string output;
};

// Reads a batch file's source into the state (SourceKind, ClipDuration, SourceChannels) once
// SourceFileName names it.
using SourceLoader = std::function<void(MainState& state)>;

class ConversionRun {
public:
    ConversionRun(MainState& state, RunHost& host, PartConverter convertVideo,
                  PartConverter convertAudio);

    // "Start conversion": the video or the audio run, by the chosen mode.
    void StartConversionBtnClick();
    void MenuConvertClick();
    void ConvertToAudioClick();

    // Several files one after another as one run, each whole or split as PartCount says, in the
    // video or the audio mode: a file that cannot be converted in that mode, or fails, does not
    // stop the others; Cancel or the close request stops the whole batch. Afterwards the state's
    // source, selection and parts are those from before the batch.
    void RunBatch(const std::vector<BatchFile>& files, bool video, const SourceLoader& load);

    // Asks the running part to stop; does nothing unless the progress timer runs.
    void CancelConversionBtnClick();

    // The once-a-second progress timer.
    void EncTimerTimer();

    // Shows the running part's percent (label) and the whole run's (bar, title).
    void ShowProgress(double percent);

    // The window's close request: refused while a part renders or is post-processed, which
    // asks the run to end the program after the part. Returns whether the window may close.
    bool CloseQuery();

    // The clock that times the parts and the run, in seconds (a steady clock unless a test
    // gives its own).
    void SetClock(std::function<double()> clock) { m_clock = std::move(clock); }

private:
    // The checks before a run locks anything; each shows its message box when it refuses.
    bool SplitIsPossible();
    bool OutputsSpareTheSource(const std::string& chosenName, const std::string& resolvedName);

    void RunParts(const PartConverter& convert, const std::string& chosenName);
    void ConvertParts(const PartConverter& convert, const std::string& chosenName);
    bool RunEndsAfterPart();
    void StartPartClock();
    std::string BatchRefusal(bool video) const;

    MainState& m_state;
    RunHost& m_host;
    PartConverter m_convertVideo;
    PartConverter m_convertAudio;
    std::function<double()> m_clock;
    int m_batchFile = 0;       // 1-based number of the batch's file being converted; 0: no batch
    int m_batchFiles = 0;      // files in the batch
    std::string m_batchOutput; // the output name of the batch's file being converted
    double m_runStart = 0;
    double m_partStart = 0;
    TimeLeftEstimate m_partLeft;
    TimeLeftEstimate m_runLeft;
};
