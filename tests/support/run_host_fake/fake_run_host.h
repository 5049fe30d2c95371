#pragma once

// The window as the run control and the pipelines see it, without a window: it records what it
// was told and answers as the test sets it up.

#include "conversion/run/run_host.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pvtest {

struct FakeRunHost : RunHost {
    // Answers.
    bool kindsEnabled = true;
    bool videoMode = true;
    std::optional<std::string> outputName; // the save dialog's choice; nothing: cancelled
    bool keepAspect = true;
    bool continueWithoutProfile = true;
    std::function<void()> onProcessEvents; // runs whenever the run or a part pumps events

    // What the host was told.
    std::vector<std::string> statusTexts, failureReasons, messages;
    std::vector<ProgressDisplay> progress;
    std::vector<std::pair<int, std::uint8_t>> partsEnded;
    std::vector<BatchFileResult> batchResults;
    int runEnds = 0;
    bool timer = false;
    bool locked = false;
    int codecNotFound = 0, outputNameAsks = 0, lockCount = 0, unlocks = 0, clearPanels = 0,
        terminates = 0, trackSelections = 0, previewStops = 0;

    void SetStatusText(const std::string& text) override;
    void SetEncTimerEnabled(bool enabled) override;
    void ProcessEvents() override;
    void ShowCodecNotFound() override;
    void ShowFailureReason(const std::string& reason) override;
    bool KeepAspectRatio() const override;
    bool ContinueWithoutEncoderProfile() const override;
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
    void ShowProgressDisplay(const ProgressDisplay& display) override;
    void Terminate() override;
    void PartEnded(int part, std::uint8_t state) override;
    void RunEnded() override;
    void BatchFileEnded(const BatchFileResult& result) override;
};

} // namespace pvtest
