#pragma once

// What the conversion run asks of the main window: the save dialogs, messages, locking and
// unlocking, the status panel, the progress label, bar and title, the progress timer, and the
// event processing that keeps the window alive while a part waits.

#include "conversion/run/run_host.h"

#include <cstdint>
#include <string>
#include <vector>

class QFileDialog;
class TMainForm;

class WindowRunHost : public RunHost {
public:
    explicit WindowRunHost(TMainForm& form) : m_form(form) {}

    void SetStatusText(const std::string& text) override;
    void SetEncTimerEnabled(bool enabled) override;
    void ProcessEvents() override;
    void ShowCodecNotFound() override;
    bool KeepAspectRatio() const override;
    void ShowFailureReason(const std::string& reason) override;

    bool ConversionKindsEnabled() const override;
    bool VideoModeChosen() const override;
    std::optional<std::string> AskVideoOutputName() override;
    std::optional<std::string> AskAudioOutputName() override;
    void ShowMessage(const std::string& text) override;
    void StopPreviewGraph() override;
    void LockControls() override;
    void UnlockControls() override;
    void ShowTrackSelection() override;
    void ClearTimePanels() override;
    bool EncTimerEnabled() const override;
    void ShowProgressDisplay(const ProgressDisplay& progress) override;
    void Terminate() override;
    void PartEnded(int part, std::uint8_t state) override;
    void RunEnded() override;
    void BatchFileEnded(const BatchFileResult& result) override;

    // Before a batch: the outputs of its files, in order, for the summary at its end.
    void ExpectBatch(std::vector<std::string> outputs);

private:
    std::optional<std::string> AskOutputName(QFileDialog& dialog);
    // The reason as the status panel shows it: the output's folder left out of its paths.
    std::string ShortReason(const std::string& reason) const;
    static std::string ClockText(double seconds);
    void TellDesktopIfAway();
    void ShowBatchSummary();

    TMainForm& m_form;
    std::string m_outputName;                // the run's chosen output
    std::string m_outputFolder;              // of the run's chosen output, with its trailing '/'
    std::string m_statusText;                // status panel 0 as the part set it
    std::string m_partReason;                // why the running part failed, once it is known
    std::string m_lastReason;                // the last failed part's reason
    std::vector<std::string> m_batchOutputs; // of the batch under way; empty: no batch
    std::vector<std::string> m_batchLines;   // one summary line per file ended
    int m_partsEnded = 0;
    int m_partsFailed = 0;
};
