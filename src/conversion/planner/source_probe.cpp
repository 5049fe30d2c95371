/*
 * Asks the media detector about each stream of a file and sets the source's kind, length and
 * channel count, plus the global MovieFrameRate, from the answers. A stream that cannot be
 * selected is skipped, and a failed type query counts the stream as neither video nor audio.
 */
#include "conversion/planner/source_probe.h"

#include "settings/store/settings.h"

#include <strings.h>

namespace {

bool HasVobExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // Only a dot after the last slash begins the extension, and it is compared without regard to
    // case.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return false;
    }
    return strcasecmp(path.c_str() + dot, ".VOB") == 0;
}

} // namespace

void ProbeSource(MainState& state, IMediaDetector& detector, const std::string& path) {
    // Reset first, so a file with no readable streams leaves length 0, no channels and frame rate
    // 0.
    state.ClipDuration = 0.0;
    state.SourceChannels = 0;
    MovieFrameRate = 0.0;
    bool hasVideo = false;
    bool hasAudio = false;

    detector.SetFilename(path); // a file it cannot read simply has no streams
    std::int32_t count = 0;
    if (result::Failed(detector.GetOutputStreams(count))) {
        count = 0;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (result::Failed(detector.SetCurrentStream(i))) {
            continue;
        }
        StreamMajorType type = StreamMajorType::Other;
        if (result::Failed(detector.GetStreamType(type))) {
            type = StreamMajorType::Other;
        }
        double length = 0.0;
        // The clip's length is that of its longest stream.
        if (result::Succeeded(detector.GetStreamLength(length)) && length > state.ClipDuration) {
            state.ClipDuration = length;
        }
        if (type == StreamMajorType::Video) {
            hasVideo = true;
            double rate = 0.0;
            // Each video stream overwrites the rate, with 0 when the detector gives none, so the
            // last video stream wins.
            MovieFrameRate = detector.GetFrameRate(rate) == result::Ok ? rate : 0.0;
        } else if (type == StreamMajorType::Audio) {
            hasAudio = true;
            std::int32_t channels = 0;
            if (detector.GetAudioChannels(channels) == result::Ok) {
                state.SourceChannels = channels;
            }
        }
    }

    // A VOB whose streams cannot be listed is still offered for video conversion.
    if (!hasVideo && HasVobExtension(path)) {
        hasVideo = true;
    }
    if (hasVideo && hasAudio) {
        state.SourceKind = source_kind::VideoAndAudio;
    } else if (hasVideo) {
        state.SourceKind = source_kind::VideoOnly;
    } else if (hasAudio) {
        state.SourceKind = source_kind::AudioOnly;
    } else {
        state.SourceKind = source_kind::None;
    }
}
