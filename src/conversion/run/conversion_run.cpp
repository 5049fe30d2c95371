#include "conversion/run/conversion_run.h"

#include "conversion/planner/main_state.h"
#include "conversion/planner/plan.h"
#include "media/pending_output.h"
#include "media/remux_progress.h"
#include "platform/dvd/dvd_source.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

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

} // namespace

ConversionRun::ConversionRun(MainState& state, RunHost& host, PartConverter convertVideo,
                             PartConverter convertAudio)
    : m_state(state), m_host(host), m_convertVideo(std::move(convertVideo)),
      m_convertAudio(std::move(convertAudio)) {}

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
    display.bar = static_cast<int>(display.overallPercent);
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
