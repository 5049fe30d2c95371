#pragma once

// Every track of a source as a user chooses among them: its pictures, sounds and subtitles, each
// numbered from 1 in the source's own order, with language, codec, channels or size and whether
// the source flags it as the default. No libav here: the planner, the window and the command line
// read it; other sources (a DVD's IFO) may fill in what the container does not say.

#include "platform/result/result_code.h"

#include <string>
#include <vector>

enum class TrackKind { Video, Sound, Subtitle };

enum class FieldOrder { Unknown, Progressive, Interlaced };

struct SourceTrack {
    TrackKind kind = TrackKind::Video;
    // 1-based among the tracks of its kind, in the source's own order: what the user names.
    int number = 0;
    // The container's stream index, what a decoder opens.
    int stream = -1;
    // 1-based among the tracks of its kind in the container's stream order: the preview player's
    // track id, which may differ from `number` for an MPEG program stream.
    int streamOrder = 0;
    // The container's own stream id (an MPEG program stream's 0x80 for AC-3, 0x1C0 for MPEG
    // audio, 0x20 for a subpicture); 0 when it has none.
    int streamId = 0;
    std::string language; // the ISO 639 code the source gives; empty when none
    std::string codec;    // a short name: "AC-3", "MP2", "AAC", "H.264", "SubRip"
    int channels = 0;     // sound
    int width = 0;        // pictures (and bitmap subtitles that state a size)
    int height = 0;
    bool isDefault = false;     // the source flags it as the one to play
    bool textSubtitles = false; // subtitles: text (else pictures, like DVD subpictures)
    FieldOrder fieldOrder = FieldOrder::Unknown; // pictures, as the stream declares them
};

struct SourceTracks {
    double duration = 0; // seconds, 0 when unknown
    // The pictures, then the sounds, then the subtitles, each kind numbered from 1 in order.
    std::vector<SourceTrack> tracks;

    std::vector<const SourceTrack*> OfKind(TrackKind kind) const;
    // The sound the source flags as the default, else its first; nullptr without sound.
    const SourceTrack* DefaultSound() const;
    // The track of that kind and stream index; nullptr when there is none.
    const SourceTrack* ByStream(TrackKind kind, int stream) const;
};

// Lists the tracks of a local file or of a DVD title named "dvd://N/root". result::FileNotFound
// when it is no plain file, result::UnknownFileType when libavformat cannot read it, the DVD's
// own failure for a title that cannot be read.
ResultCode ListSourceTracks(const std::string& path, SourceTracks& tracks);
