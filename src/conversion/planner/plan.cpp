/*
 * Helpers that turn MainState's selection and the settings values into the numbers of a run.
 * PartsOfRun and OutputNamesOfRun fix the parts of a run. Before each part, SelectNextPart or
 * SelectChapterPart moves the selection, and MediaRangeOf turns that selection into the source
 * stretch to render. FitBitRate, AudioLayoutOf, OutputFrameRate and OutputFrameSizeOf give the
 * encoder settings. Only CompleteSelectionForRun, SelectNextPart and SelectChapterPart write the
 * state.
 */
#include "conversion/planner/plan.h"

#include "platform/user_texts/user_texts.h"
#include "settings/store/settings.h"

#include <algorithm>
#include <climits>
#include <cstdio>

// Codes other than Complete, Failed and Cancelled give an empty text.
std::string StatusTextOf(std::uint8_t code) {
    switch (code) {
    case conversion_state::Complete:
        return user_text::StatusComplete;
    case conversion_state::Failed:
        return user_text::StatusError;
    case conversion_state::Cancelled:
        return user_text::StatusAborted;
    default:
        return {};
    }
}

std::string FormatHms(std::int32_t milliseconds) {
    // Example: 3723999 ms gives s = 3723, shown as 1:02:03; hours are not wrapped at 24.
    const std::int32_t s = milliseconds / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%2.2d:%2.2d", s / 3600, (s % 3600) / 60, s % 60);
    return text;
}

std::string PartFileName(const std::string& name, int k) {
    const auto slash = name.find_last_of('/');
    // Only a dot after the last slash starts an extension: "dir/clip.avi" gives "dir/clip_2.avi",
    // while "a.b/clip" gives "a.b/clip_2".
    const auto dot = name.find_last_of('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const auto cut = hasExtension ? dot : name.size();
    return name.substr(0, cut) + "_" + std::to_string(k) + name.substr(cut);
}

std::int32_t FitBitRate(std::int32_t seconds) {
    // A part shorter than a whole second has no rate per second; budget it as one second.
    if (seconds < 1) {
        seconds = 1;
    }
    const auto audio =
        static_cast<std::int64_t>((static_cast<double>(AudioBitRate) * seconds) * 0.9765625);
    // In 64 bits, so that a size typed into the box cannot overflow the budget.
    const std::int64_t budget = static_cast<std::int64_t>(MaxFileSize) * 8192 - audio;
    // Integer division truncates. When the sound alone exceeds the size budget, the rate is
    // negative and the clamp lifts it to 10.
    const std::int64_t rate = budget / seconds;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(rate, 10, INT32_MAX));
}

MediaRange MediaRangeOf(double selectionStart, double selectionEnd) {
    MediaRange range;
    // Example: selection 0..10 gives Start 0.1, Stop 11 and Length 10.9. A selection ending more
    // than a second before its start, such as 5..3, gets Stop 5.2.
    range.Start = selectionStart < 0.1 ? 0.1 : selectionStart;
    range.Stop = selectionEnd + 1.0;
    if (range.Stop < range.Start) {
        range.Stop = range.Start + 0.2;
    }
    range.Length = range.Stop - range.Start;
    return range;
}

bool CompleteSelectionForRun(MainState& state) {
    // An end already set is kept and gives false even when the start is 0, so the time panels
    // stay.
    if (state.SelectionEnd != 0.0) {
        return false;
    }
    state.SelectionEnd = state.ClipDuration;
    return state.SelectionStart == 0.0;
}

std::vector<double> ChapterPartStarts(const MainState& state) {
    std::vector<double> starts;
    for (double start : state.ChapterStarts) {
        // The first chapter always becomes a part from 0.0, whatever its own start. Example:
        // starts 0, 0.5, 30 and 59.5 in a 60 s clip give 0 and 30.
        if (starts.empty()) {
            starts.push_back(0.0);
        } else if (start >= starts.back() + 1.0 && start <= state.ClipDuration - 1.0) {
            starts.push_back(start);
        }
    }
    return starts;
}

void SelectChapterPart(MainState& state, int k) {
    const std::vector<double> starts = ChapterPartStarts(state);
    if (k < 1 || k > static_cast<int>(starts.size())) {
        return;
    }
    state.SelectionStart = starts[k - 1];
    // A part's stretch runs a second past the selection's end (MediaRangeOf), so a chapter's
    // selection ends a second before the next chapter starts.
    state.SelectionEnd = k < static_cast<int>(starts.size()) ? starts[k] - 1.0 : state.ClipDuration;
}

void SelectNextPart(MainState& state, int k) {
    if (state.SplitByChapters) {
        SelectChapterPart(state, k);
        return;
    }
    // Example: a 90 s clip in 3 parts gives part 1 as 0..30, part 2 as 31..60 and part 3 as
    // 61..90, with the last end pinned to ClipDuration.
    state.SelectionStart = state.SelectionEnd + 1.0;
    if (k < state.PartCount) {
        state.SelectionEnd = state.SelectionEnd + state.ClipDuration / state.PartCount;
    } else {
        state.SelectionEnd = state.ClipDuration;
    }
}

int PartsOfRun(const MainState& state) {
    return state.PartCount >= 2 ? state.PartCount : 1;
}

bool SplitFitsClip(const MainState& state) {
    // The division is reached only with a PartCount of at least 2, so a count of 0 never divides.
    return PartsOfRun(state) < 2 || state.SplitByChapters ||
           state.ClipDuration / state.PartCount > 1.0;
}

std::vector<std::string> OutputNamesOfRun(const MainState& state, const std::string& chosen) {
    std::vector<std::string> names{chosen};
    for (int k = 2; k <= PartsOfRun(state); ++k) {
        names.push_back(PartFileName(chosen, k));
    }
    return names;
}

AudioLayout AudioLayoutOf(std::int32_t sourceChannels) {
    AudioLayout layout;
    if (sourceChannels < 2) {
        layout.Channels = 1;
        layout.StereoFlag = false;
        // A mono source is rendered as one channel, and when Stereo is set it gets half of
        // AudioBitRate.
        layout.Mp3BitRate = Stereo ? AudioBitRate / 2 : AudioBitRate;
    } else {
        layout.Channels = Stereo ? 2 : 1;
        layout.StereoFlag = Stereo;
        layout.Mp3BitRate = AudioBitRate;
    }
    layout.SampleRate = AudioSampleRate;
    // Example: 2 channels of 16 bits give BlockAlign 4 and AvgBytesPerSec of 4 times SampleRate.
    layout.BlockAlign = layout.Channels * layout.BitsPerSample / 8;
    layout.AvgBytesPerSec = layout.SampleRate * layout.BlockAlign;
    return layout;
}

bool ReducesFrameRate(double proposed) {
    return proposed > static_cast<double>(ReduceFramesThreshold);
}

double OutputFrameRate(double proposed) {
    return ReducesFrameRate(proposed) ? proposed * 0.5 : proposed;
}

FrameSize OutputFrameSizeOf(int screenSize) {
    switch (screenSize) {
    case 1:
        return {416, 352};
    case 2:
        return {320, 240};
    case 3:
        return {208, 208};
    default:
        return {208, 176};
    }
}
