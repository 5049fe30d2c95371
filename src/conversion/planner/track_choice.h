#pragma once

// The sound and subtitle tracks a conversion uses, as the user chooses them: by number (as the
// tracks are listed), by language (ISO 639, two or three letters, both spellings of the three
// letter codes), or for subtitles by a file of their own. The choice lives in MainState and is
// reset to the source's default whenever a source is opened.

#include "conversion/planner/main_state.h"
#include "platform/player/track_selection.h"
#include "platform/probe/source_tracks.h"

#include <string>

// "1: English, AC-3 5.1", "2: French, MP2 stereo", "1: SubRip" (no language given).
std::string TrackLabel(const SourceTrack& track);
// The labels of every track of that kind, joined; "none" when there is none.
std::string TrackListText(const SourceTracks& tracks, TrackKind kind);

// Takes the listing of a newly opened source: its default sound (SoundStream, SourceChannels)
// and no subtitles.
void TakeSourceTracks(MainState& state, const SourceTracks& tracks);

// Uses that sound track (one of state.Tracks) for the conversion and the preview.
void UseSoundTrack(MainState& state, const SourceTrack& track);
// Burns that subtitle track, or the subtitles of that file; Off for none.
void UseSubtitleTrack(MainState& state, const SourceTrack& track);
void UseSubtitleFile(MainState& state, const std::string& path);
void UseNoSubtitles(MainState& state);

// What the user asked for: a track number, else a known language code, else (subtitles only)
// a file name.
struct TrackRequest {
    int number = 0;       // 1-based, 0 when not a number
    std::string language; // the code as typed, when it names a known language
    std::string file;     // anything else
};
TrackRequest ParseTrackRequest(const std::string& text);

// Choose the sound track a request names among state.Tracks. Returns an empty text when done, else
// why not (naming the tracks there are); the choice is then unchanged.
std::string ChooseSoundTrack(MainState& state, const std::string& request);
// The same for subtitles; a request that is neither a number nor a language is a subtitle file,
// which must exist, be readable and end in .srt, .ass, .ssa or .vtt.
std::string ChooseSubtitles(MainState& state, const std::string& request);

// The preview plays what the conversion uses: the chosen sound and subtitles in the player's
// numbering.
player::TrackSelection PreviewTracks(const MainState& state);

// Empty when the file can be taken as subtitles (it exists, can be read and ends in .srt, .ass,
// .ssa or .vtt), else why not.
std::string SubtitleFileProblem(const std::string& path);

// "film.srt" beside "film.mkv", when it exists; empty otherwise. The window offers it first.
std::string SubtitleFileBeside(const std::string& source);
