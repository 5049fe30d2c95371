/*
 * Queries over a filled SourceTracks: OfKind keeps the listing's order, DefaultSound picks from
 * what OfKind returns, and ByStream matches kind and stream index together. Each returns pointers
 * into tracks, valid only while that vector is unchanged.
 */
#include "platform/probe/source_tracks.h"

#include <algorithm>

std::vector<const SourceTrack*> SourceTracks::OfKind(TrackKind kind) const {
    std::vector<const SourceTrack*> found;
    for (const SourceTrack& track : tracks) {
        if (track.kind == kind) {
            found.push_back(&track);
        }
    }
    return found;
}

const SourceTrack* SourceTracks::DefaultSound() const {
    const std::vector<const SourceTrack*> sounds = OfKind(TrackKind::Sound);
    // The first flagged sound wins if several are flagged.
    const auto flagged = std::find_if(sounds.begin(), sounds.end(),
                                      [](const SourceTrack* track) { return track->isDefault; });
    if (flagged != sounds.end()) {
        return *flagged;
    }
    return sounds.empty() ? nullptr : sounds.front();
}

const SourceTrack* SourceTracks::ByStream(TrackKind kind, int stream) const {
    const auto found = std::find_if(tracks.begin(), tracks.end(), [&](const SourceTrack& track) {
        return track.kind == kind && track.stream == stream;
    });
    return found != tracks.end() ? &*found : nullptr;
}
