#include "conversion/run/conversion_run.h"

#include "conversion/planner/main_state.h"
#include "conversion/planner/plan.h"
#include "media/pending_output.h"
#include "media/remux_progress.h"
#include "platform/dvd/dvd_source.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"
#include "settings/store/settings.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// Whether writing the output would destroy the source: the same file under another name, through
// a link, or a hard link of it. A name that does not exist yet is never the source.
bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ConversionRun::ConversionRun(MainState& state, RunHost& host, PartConverter convertVideo,
                             PartConverter convertAudio)
    : m_state(state), m_host(host), m_convertVideo(std::move(convertVideo)),
      m_convertAudio(std::move(convertAudio)), m_clock(SteadySeconds) {}

void ConversionRun::StartConversionBtnClick() {
    if (!m_host.ConversionKindsEnabled()) {
        m_host.ShowMessage(user_text::NoSourceOpen);
        return;
    }
    if (m_host.VideoModeChosen()) {
        MenuConvertClick();
    } else {
        ConvertToAudioClick();
    }
}

void ConversionRun::MenuConvertClick() {
    if (m_state.SourceKind == source_kind::None || m_state.SourceKind == source_kind::AudioOnly ||
        m_state.SourceFileName.empty()) {
        m_host.ShowMessage(user_text::NoVideoSourceOpen);
        return;
    }
    if (!SplitIsPossible()) {
        return;
    }
    const auto chosen = m_host.AskVideoOutputName();
    if (!chosen) {
        return;
    }
    // Every part's name comes from where the chosen name leads, so that a link does not send
    // part 1 into its target's folder and the others beside the link.
    const std::string output = ResolvedOutputName(*chosen);
    if (!OutputsSpareTheSource(*chosen, output)) {
        return;
    }
    RunParts(m_convertVideo, output);
}

void ConversionRun::ConvertToAudioClick() {
    if (m_state.SourceKind == source_kind::None || m_state.SourceKind == source_kind::VideoOnly ||
        m_state.SourceFileName.empty()) {
        m_host.ShowMessage(user_text::NoAudioSourceOpen);
        return;
    }
    if (!SplitIsPossible()) {
        return;
    }
    const auto chosen = m_host.AskAudioOutputName();
    if (!chosen) {
        return;
    }
    const std::string output = ResolvedOutputName(*chosen);
    if (!OutputsSpareTheSource(*chosen, output)) {
        return;
    }
    RunParts(m_convertAudio, output);
}

// A split of a clip too short for its parts is refused before anything is asked or written,
// rather than converted into fewer files than the user chose or parts without a single frame.
bool ConversionRun::SplitIsPossible() {
    if (SplitFitsClip(m_state)) {
        return true;
    }
    m_host.ShowMessage(FormatText(user_text::ClipTooShortToSplit, m_state.PartCount));
    return false;
}

// Every output name of the run is checked, so that no part of a split replaces the source
// that the later parts still read. The message names the first part as the user chose it.
bool ConversionRun::OutputsSpareTheSource(const std::string& chosenName,
                                          const std::string& resolvedName) {
    const std::vector<std::string> names = OutputNamesOfRun(m_state, resolvedName);
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (IsSameFile(names[k], dvd::SourceFileOf(m_state.SourceFileName))) {
            const std::string& shown = k == 0 ? chosenName : names[k];
            m_host.ShowMessage(FormatText(user_text::OutputWouldReplaceSource, shown.c_str()));
            return false;
        }
    }
    return true;
}

void ConversionRun::RunParts(const PartConverter& convert, const std::string& chosenName) {
    if (CompleteSelectionForRun(m_state)) {
        m_host.ClearTimePanels();
    }
    m_host.StopPreviewGraph();
    const double savedStart = m_state.SelectionStart;
    const double savedEnd = m_state.SelectionEnd;
    m_host.LockControls();
    m_state.ConversionState = conversion_state::Preparing;
    m_state.CurrentPart = 1;
    m_runStart = m_clock();
    m_runLeft.Reset();

    // The window is put back however the run ends, also when a part raises an error.
    auto finish = [&] {
        m_host.SetEncTimerEnabled(false);
        m_state.SelectionStart = savedStart;
        m_state.SelectionEnd = savedEnd;
        if (m_state.ConversionState != conversion_state::WindowClosing) {
            m_host.UnlockControls();
            m_host.ShowTrackSelection();
        }
    };
    try {
        ConvertParts(convert, chosenName);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (m_state.ConversionState != conversion_state::WindowClosing) {
        m_host.RunEnded();
    }
}

std::string ConversionRun::BatchRefusal(bool video) const {
    const std::uint8_t kind = m_state.SourceKind;
    if (video && kind != source_kind::VideoOnly && kind != source_kind::VideoAndAudio) {
        return user_text::BatchNoVideo;
    }
    if (!video && kind != source_kind::AudioOnly && kind != source_kind::VideoAndAudio) {
        return user_text::BatchNoSound;
    }
    if (!SplitFitsClip(m_state)) {
        return FormatText(user_text::ClipTooShortToSplit, m_state.PartCount);
    }
    for (const std::string& name : OutputNamesOfRun(m_state, m_batchOutput)) {
        if (IsSameFile(name, m_state.SourceFileName)) {
            return FormatText(user_text::OutputWouldReplaceSource, name.c_str());
        }
    }
    return {};
}

void ConversionRun::RunBatch(const std::vector<BatchFile>& files, bool video,
                             const SourceLoader& load) {
    const PartConverter& convert = video ? m_convertVideo : m_convertAudio;
    m_host.StopPreviewGraph();
    const MainState before = m_state;
    const double frameRateBefore = MovieFrameRate; // the probe of each file sets it
    m_host.LockControls();
    m_runStart = m_clock();
    m_runLeft.Reset();
    m_batchFiles = static_cast<int>(files.size());

    auto finish = [&] {
        m_host.SetEncTimerEnabled(false);
        m_batchFile = 0;
        m_batchFiles = 0;
        m_state.SourceFileName = before.SourceFileName;
        m_state.SourceKind = before.SourceKind;
        m_state.ClipDuration = before.ClipDuration;
        m_state.ClipDurationText = before.ClipDurationText;
        m_state.SourceChannels = before.SourceChannels;
        m_state.SelectionStart = before.SelectionStart;
        m_state.SelectionEnd = before.SelectionEnd;
        m_state.PartCount = before.PartCount;
        m_state.SplitByChapters = before.SplitByChapters;
        m_state.ChapterStarts = before.ChapterStarts;
        MovieFrameRate = frameRateBefore;
        if (m_state.ConversionState != conversion_state::WindowClosing) {
            m_host.UnlockControls();
            m_host.ShowTrackSelection();
        }
    };
    try {
        for (std::size_t i = 0; i < files.size(); ++i) {
            m_batchFile = static_cast<int>(i) + 1;
            m_batchOutput = files[i].output;
            m_state.SourceFileName = files[i].source;
            // Equal parts as the split buttons say; a split by the open title's chapters says
            // nothing of another file's, which is converted whole.
            m_state.PartCount = before.SplitByChapters ? 0 : before.PartCount;
            m_state.SplitByChapters = false;
            m_state.ChapterStarts.clear();
            m_state.ConversionState = conversion_state::Preparing;
            m_state.CurrentPart = 1;
            load(m_state);
            // Each file whole, or split into equal parts as the split buttons say.
            m_state.SelectionStart = 0;
            m_state.SelectionEnd = PartsOfRun(m_state) >= 2
                                       ? m_state.ClipDuration / m_state.PartCount
                                       : m_state.ClipDuration;
            BatchFileResult result{files[i].source, files[i].output, 0, BatchRefusal(video)};
            if (result.refusal.empty()) {
                ShowProgress(0);
                ConvertParts(convert, files[i].output);
                result.state = m_state.ConversionState;
            } else {
                result.state = conversion_state::Failed;
            }
            if (m_state.ConversionState == conversion_state::WindowClosing) {
                break; // the program ends; nobody reads a summary
            }
            m_host.BatchFileEnded(result);
            if (m_state.ConversionState == conversion_state::Cancelled) {
                break;
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (m_state.ConversionState != conversion_state::WindowClosing) {
        m_host.RunEnded();
    }
}

void ConversionRun::StartPartClock() {
    m_partStart = m_clock();
    m_partLeft.Reset();
}

void ConversionRun::ConvertParts(const PartConverter& convert, const std::string& chosenName) {
    // The names the user agreed to replace are those there now; any other that turns up while
    // the parts run belongs to someone else.
    std::vector<bool> replaceable;
    for (const std::string& name : OutputNamesOfRun(m_state, chosenName)) {
        replaceable.push_back(m_host.MayReplaceExistingOutputs() && NameIsTaken(name));
    }
    const auto mayReplace = [&](int part) {
        return part >= 1 && part <= static_cast<int>(replaceable.size()) && replaceable[part - 1];
    };
    m_state.OutputMayBeReplaced = mayReplace(1);
    StartPartClock();
    convert(std::string(m_state.SourceFileName), chosenName);
    if (RunEndsAfterPart()) {
        return;
    }
    for (m_state.CurrentPart = 2; m_state.CurrentPart <= m_state.PartCount; ++m_state.CurrentPart) {
        SelectNextPart(m_state, m_state.CurrentPart);
        m_host.ShowTrackSelection();
        ShowProgress(0);
        m_host.ProcessEvents();
        m_state.ConversionState = conversion_state::Preparing;
        m_state.OutputMayBeReplaced = mayReplace(m_state.CurrentPart);
        StartPartClock();
        convert(std::string(m_state.SourceFileName), PartFileName(chosenName, m_state.CurrentPart));
        if (RunEndsAfterPart()) {
            return;
        }
    }
}

// A failed part (4) lets the run go on; only a stop request ends it early.
bool ConversionRun::RunEndsAfterPart() {
    m_host.PartEnded(m_state.CurrentPart, m_state.ConversionState);
    if (m_state.ConversionState == conversion_state::WindowClosing) {
        m_host.Terminate();
        return true;
    }
    return m_state.ConversionState == conversion_state::Cancelled;
}

void ConversionRun::CancelConversionBtnClick() {
    if (!m_host.EncTimerEnabled()) {
        return;
    }
    m_host.SetEncTimerEnabled(false);
    m_state.ConversionState = conversion_state::Cancelled;
}

void ConversionRun::EncTimerTimer() {
    if (m_state.ConversionState == conversion_state::Rendering && m_state.RenderSeeking) {
        // A render shorter than a millisecond has no measurable progress; show none.
        if (m_state.RenderLengthMs <= 0) {
            return;
        }
        std::int64_t position = 0;
        m_state.RenderSeeking->GetCurrentPosition(position);
        ShowProgress(static_cast<double>(position / 100) / m_state.RenderLengthMs *
                     m_state.RenderShare);
    } else if (m_state.ConversionState == conversion_state::PostProcessing) {
        ShowProgress((m_state.RenderShare + (1 - m_state.RenderShare) * RemuxProgress) * 100);
    }
}

void ConversionRun::ShowProgress(double percent) {
    ProgressDisplay display;
    display.partPercent = percent;
    if (m_state.PartCount < 2) {
        display.overallPercent = percent;
        display.label = FormatText(user_text::ProgressLabel, percent);
    } else {
        display.overallPercent =
            percent / m_state.PartCount + (100.0 / m_state.PartCount) * (m_state.CurrentPart - 1);
        display.label = FormatText(user_text::PartProgressLabel, m_state.CurrentPart, percent);
    }
    const bool batch = m_batchFile > 0;
    if (batch) {
        // The file's share of the batch, and which file it is.
        display.overallPercent =
            (m_batchFile - 1 + display.overallPercent / 100) / m_batchFiles * 100;
        display.label =
            m_state.PartCount < 2
                ? FormatText(user_text::BatchProgressLabel, m_batchFile, m_batchFiles, percent)
                : FormatText(user_text::BatchPartProgressLabel, m_batchFile, m_batchFiles,
                             m_state.CurrentPart, percent);
    }
    display.bar = static_cast<int>(display.overallPercent);
    const double now = m_clock();
    display.partSecondsLeft = m_partLeft.Update(now - m_partStart, percent / 100);
    if (m_state.PartCount >= 2 || batch) {
        display.runSecondsLeft = m_runLeft.Update(now - m_runStart, display.overallPercent / 100);
    }
    display.title = FormatText(user_text::ProgressTitle, display.bar);
    m_host.ShowProgressDisplay(display);
}

bool ConversionRun::CloseQuery() {
    if (m_state.ConversionState == conversion_state::Rendering ||
        m_state.ConversionState == conversion_state::PostProcessing) {
        m_host.SetEncTimerEnabled(false);
        m_state.ConversionState = conversion_state::WindowClosing;
        return false;
    }
    return true;
}
