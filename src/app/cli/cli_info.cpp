/*
 * Builds the text that --info prints for a file source. It starts with one duration line, then
 * covers video, sound and subtitle tracks in that order: each track gets a line, or a kind with no
 * tracks gets a single line saying so. SourceInfoText drives the output, and AddKind formats each
 * track from TrackLabel plus the flag suffix built by Flags.
 */
#include "app/cli/cli_info.h"

#include "conversion/planner/plan.h"
#include "conversion/planner/track_choice.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <cmath>

namespace {

// Flags are appended one after another. A video track whose field order is neither interlaced nor
// progressive gets no field flag, and a subtitle track always gets exactly one of the text or
// picture flags.
std::string Flags(const SourceTrack& track) {
    std::string flags;
    if (track.kind == TrackKind::Video) {
        if (track.fieldOrder == FieldOrder::Interlaced) {
            flags += user_text::CliInfoInterlaced;
        } else if (track.fieldOrder == FieldOrder::Progressive) {
            flags += user_text::CliInfoProgressive;
        }
    }
    if (track.kind == TrackKind::Subtitle) {
        flags += track.textSubtitles ? user_text::CliInfoTextSubtitles
                                     : user_text::CliInfoPictureSubtitles;
    }
    // The default flag applies to any kind, so it comes after the kind's own flags.
    if (track.isDefault) {
        flags += user_text::CliInfoDefault;
    }
    return flags;
}

void AddKind(std::string& text, const SourceTracks& tracks, TrackKind kind, const char* line,
             const char* none) {
    const auto ofKind = tracks.OfKind(kind);
    // With no track of this kind, only the "none" line is written and the loop below runs zero
    // times.
    if (ofKind.empty()) {
        text += std::string(none) + "\n";
    }
    for (const SourceTrack* track : ofKind) {
        text += FormatText(line, TrackLabel(*track).c_str(), Flags(*track).c_str()) + "\n";
    }
}

} // namespace

std::string SourceInfoText(const SourceTracks& tracks) {
    std::string text;
    // A duration of 0 or less is printed as unknown rather than as 0:00.
    if (tracks.duration > 0) {
        // Seconds become rounded milliseconds for FormatHms, for example 83.4567 s gives
        // lround(83456.7) = 83457 ms.
        const auto ms = static_cast<std::int32_t>(std::lround(tracks.duration * 1000));
        text += FormatText(user_text::CliInfoDuration, FormatHms(ms).c_str()) + "\n";
    } else {
        text += std::string(user_text::CliInfoDurationUnknown) + "\n";
    }
    AddKind(text, tracks, TrackKind::Video, user_text::CliInfoVideoTrack,
            user_text::CliInfoNoVideo);
    AddKind(text, tracks, TrackKind::Sound, user_text::CliInfoSoundTrack,
            user_text::CliInfoNoSound);
    AddKind(text, tracks, TrackKind::Subtitle, user_text::CliInfoSubtitleTrack,
            user_text::CliInfoNoSubtitles);
    return text;
}
