/*
 * Implements the host interface by recording each notification in public vectors and counters, and
 * by answering each question from fields the test set beforehand. Nothing is checked here: a test
 * drives the run, then reads what was recorded.
 */
#include "fake_run_host.h"

namespace pvtest {

void FakeRunHost::SetStatusText(const std::string& text) {
    statusTexts.push_back(text);
}
void FakeRunHost::SetEncTimerEnabled(bool enabled) {
    timer = enabled;
}
// The hook lets a test act at the exact points where the run pumps events; with no hook set this
// does nothing.
void FakeRunHost::ProcessEvents() {
    if (onProcessEvents) {
        onProcessEvents();
    }
}
void FakeRunHost::ShowCodecNotFound() {
    ++codecNotFound;
}
void FakeRunHost::ShowFailureReason(const std::string& reason) {
    failureReasons.push_back(reason);
}
bool FakeRunHost::KeepAspectRatio() const {
    return keepAspect;
}
bool FakeRunHost::ContinueWithoutEncoderProfile() const {
    return continueWithoutProfile;
}
bool FakeRunHost::ConversionKindsEnabled() const {
    return kindsEnabled;
}
bool FakeRunHost::VideoModeChosen() const {
    return videoMode;
}
// Both output-name questions share one counter and one answer, so a test sees how many dialogs
// were asked but not which kind.
std::optional<std::string> FakeRunHost::AskVideoOutputName() {
    ++outputNameAsks;
    return outputName;
}
std::optional<std::string> FakeRunHost::AskAudioOutputName() {
    ++outputNameAsks;
    return outputName;
}
void FakeRunHost::ShowMessage(const std::string& text) {
    messages.push_back(text);
}
void FakeRunHost::StopPreviewGraph() {
    ++previewStops;
}
void FakeRunHost::LockControls() {
    // locked keeps only the latest state while lockCount and unlocks count calls, so a test can
    // check that locks and unlocks balance.
    locked = true;
    ++lockCount;
}
void FakeRunHost::UnlockControls() {
    locked = false;
    ++unlocks;
}
void FakeRunHost::ShowTrackSelection() {
    ++trackSelections;
}
void FakeRunHost::ClearTimePanels() {
    ++clearPanels;
}
bool FakeRunHost::EncTimerEnabled() const {
    return timer;
}
void FakeRunHost::ShowProgressDisplay(const ProgressDisplay& display) {
    progress.push_back(display);
}
void FakeRunHost::Terminate() {
    ++terminates;
}
void FakeRunHost::PartEnded(int part, std::uint8_t state) {
    partsEnded.emplace_back(part, state);
}
void FakeRunHost::RunEnded() {
    ++runEnds;
}
void FakeRunHost::BatchFileEnded(const BatchFileResult& result) {
    batchResults.push_back(result);
}

} // namespace pvtest
