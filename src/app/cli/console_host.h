#pragma once

// The run's host on a console: the output name stands for the save dialog, messages and status
// texts go to standard error, the progress display is one updating line on a terminal (one line
// per second otherwise; quiet shows neither status nor progress, only what went wrong), and a
// SIGINT, SIGTERM, SIGHUP or SIGQUIT is turned into the Cancel button.

#include "conversion/run/run_host.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <iosfwd>
#include <string>

class ConversionRun;
struct MainState;

class ConsoleHost : public RunHost {
public:
    ConsoleHost(MainState& state, std::ostream& out, bool terminal, bool audioMode,
                bool keepAspectRatio, std::string outputName, bool quiet = false);

    // The run whose Cancel and progress timer this host drives.
    void Attach(ConversionRun& run) { m_run = &run; }

    // Set from a signal handler; looked at whenever events are processed.
    static volatile std::sig_atomic_t StopRequested;

    bool Refused() const { return m_refused; }

    // --overwrite: the output names that are there when the run starts may be replaced.
    void AllowReplacing(bool allowed) { m_mayReplace = allowed; }
    bool MayReplaceExistingOutputs() const override { return m_mayReplace; }
    bool AnyPartFailed() const { return m_failedParts > 0; }

    void SetStatusText(const std::string& text) override;
    void SetEncTimerEnabled(bool enabled) override;
    void ProcessEvents() override;
    void ShowCodecNotFound() override;
    void ShowFailureReason(const std::string& reason) override;
    bool KeepAspectRatio() const override { return m_keepAspectRatio; }
    bool ContinueWithoutEncoderProfile() const override { return false; }

    bool ConversionKindsEnabled() const override;
    bool VideoModeChosen() const override { return !m_audioMode; }
    std::optional<std::string> AskVideoOutputName() override { return m_outputName; }
    std::optional<std::string> AskAudioOutputName() override { return m_outputName; }
    void ShowMessage(const std::string& text) override;
    void StopPreviewGraph() override {}
    void LockControls() override;
    void UnlockControls() override;
    void ShowTrackSelection() override {}
    void ClearTimePanels() override {}
    bool EncTimerEnabled() const override { return m_timerEnabled; }
    void ShowProgressDisplay(const ProgressDisplay& progress) override;
    void Terminate() override {}
    void PartEnded(int part, std::uint8_t state) override;

private:
    using Clock = std::chrono::steady_clock;

    void EndProgressLine();
    std::string PartLine(const std::string& text) const;

    MainState& m_state;
    std::ostream& m_out;
    bool m_terminal;
    bool m_audioMode;
    bool m_keepAspectRatio;
    bool m_quiet; // errors only: no status lines, no progress
    std::string m_outputName;
    ConversionRun* m_run = nullptr;
    bool m_timerEnabled = false;
    Clock::time_point m_lastTick;
    Clock::time_point m_runStart;
    bool m_progressLineOpen = false;
    bool m_refused = false;
    bool m_mayReplace = false;
    int m_failedParts = 0;
};
