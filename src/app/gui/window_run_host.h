#pragma once

// What the conversion run asks of the main window: the save dialogs, messages, locking and
// unlocking, the status panel, the progress label, bar and title, the progress timer, and the
// event processing that keeps the window alive while a part waits.

#include "conversion/run/run_host.h"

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

private:
    TMainForm& m_form;
};
