/*
 * Writes a conversion run's output to the stream given at construction. Status texts and failure
 * reasons are prefixed with the current part and the number of parts, and progress is either one
 * rewritten line on a terminal or one plain line per update. An open progress line is ended with a
 * newline before any other text, so messages never run on after it. ProcessEvents polls the signal
 * flag and a one-second tick and passes them to the attached run; until Attach is called it does
 * nothing. Refused and AnyPartFailed keep what happened for the caller to read afterwards.
 */
#include "app/cli/console_host.h"

#include "conversion/planner/main_state.h"
#include "conversion/planner/plan.h"
#include "conversion/run/conversion_run.h"
#include "platform/dvd/dvd_source.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <cstdio>
#include <ostream>

volatile std::sig_atomic_t ConsoleHost::StopRequested = 0;

namespace {

std::string ClockText(double seconds) {
    return FormatHms(static_cast<std::int32_t>(seconds < 0 ? 0 : seconds * 1000));
}

} // namespace

ConsoleHost::ConsoleHost(MainState& state, std::ostream& out, bool terminal, bool audioMode,
                         bool keepAspectRatio, std::string outputName, bool quiet)
    : m_state(state), m_out(out), m_terminal(terminal), m_audioMode(audioMode),
      m_keepAspectRatio(keepAspectRatio), m_quiet(quiet), m_outputName(std::move(outputName)) {}

std::string ConsoleHost::PartLine(const std::string& text) const {
    return FormatText(user_text::CliPartLine, m_state.CurrentPart, PartsOfRun(m_state),
                      text.c_str());
}

void ConsoleHost::EndProgressLine() {
    if (m_progressLineOpen) {
        m_out << '\n';
        m_progressLineOpen = false;
    }
}

// Empty texts and quiet mode print nothing; otherwise any open progress line is closed first, so
// the status starts on a line of its own.
void ConsoleHost::SetStatusText(const std::string& text) {
    if (text.empty() || m_quiet) {
        return;
    }
    EndProgressLine();
    m_out << PartLine(text) << std::endl;
}

// The tick reference is reset only when the timer goes from off to on, so enabling an already
// running timer does not push back its next tick.
void ConsoleHost::SetEncTimerEnabled(bool enabled) {
    if (enabled && !m_timerEnabled) {
        m_lastTick = Clock::now();
    }
    m_timerEnabled = enabled;
}

void ConsoleHost::ProcessEvents() {
    if (m_run == nullptr) {
        return;
    }
    // Like the Cancel button, the request takes effect once a part is rendering or writing; it
    // stays pending until then, so a stop between two parts stops the next one at its start.
    if (StopRequested && m_timerEnabled) {
        m_run->CancelConversionBtnClick();
        return;
    }
    // EncTimerTimer runs at most once per second of steady-clock time, however often events are
    // processed; the next tick is counted from now, not from the previous tick.
    if (m_timerEnabled && Clock::now() - m_lastTick >= std::chrono::seconds(1)) {
        m_lastTick = Clock::now();
        m_run->EncTimerTimer();
    }
}

void ConsoleHost::ShowCodecNotFound() {
    EndProgressLine();
    m_out << user_text::CliCodecsNotFound << std::endl;
}

void ConsoleHost::ShowFailureReason(const std::string& reason) {
    EndProgressLine();
    m_out << PartLine(reason) << std::endl;
}

bool ConsoleHost::ConversionKindsEnabled() const {
    return m_state.SourceKind != source_kind::None;
}

void ConsoleHost::ShowMessage(const std::string& text) {
    EndProgressLine();
    // The window's own message, with the file it is about, and what to do where the window
    // would have offered the other mode.
    const std::string said =
        text == user_text::NoVideoSourceOpen && m_state.SourceKind == source_kind::AudioOnly
            ? FormatText(user_text::CliSoundOnlySource, text.c_str())
            : text;
    m_out << FormatText(user_text::CliFileLine,
                        dvd::SourceDisplayName(m_state.SourceFileName).c_str(), said.c_str())
          << std::endl;
    // Every message marks the run as refused, which the caller reads back through Refused().
    m_refused = true;
}

void ConsoleHost::LockControls() {
    // Start of the elapsed time and of the remaining-time estimate on the progress line.
    m_runStart = Clock::now();
}

void ConsoleHost::UnlockControls() {
    EndProgressLine();
}

void ConsoleHost::ShowProgressDisplay(const ProgressDisplay& progress) {
    if (m_quiet) {
        return;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - m_runStart).count();
    const int part = m_state.CurrentPart;
    const int parts = PartsOfRun(m_state);
    const std::string spent = ClockText(elapsed);
    // Remaining time is extrapolated from the overall percentage: 120 s elapsed at 40 percent
    // gives 120 * 60 / 40 = 180 s left. Below 0.5 percent no estimate is shown, which also keeps
    // the division away from zero.
    const std::string line = progress.overallPercent > 0.5
                                 ? FormatText(user_text::CliProgressLineWithLeft, part, parts,
                                              progress.partPercent, spent.c_str(),
                                              ClockText(elapsed * (100 - progress.overallPercent) /
                                                        progress.overallPercent)
                                                  .c_str())
                                 : FormatText(user_text::CliProgressLine, part, parts,
                                              progress.partPercent, spent.c_str());
    if (m_terminal) {
        // The carriage return goes back to column zero and the escape sequence clears whatever a
        // longer previous line left; the line stays open until EndProgressLine.
        m_out << '\r' << line << "\033[K" << std::flush;
        m_progressLineOpen = true;
    } else {
        m_out << line << std::endl;
    }
}

// Only parts that end as Failed are counted; every other state leaves the count as it is.
void ConsoleHost::PartEnded(int /*part*/, std::uint8_t state) {
    if (state == conversion_state::Failed) {
        ++m_failedParts;
    }
}
