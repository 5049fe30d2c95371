/*
 * Turns what the user types for sound or subtitles into a choice kept in MainState, and explains
 * any refusal by listing the tracks there are. ParseTrackRequest sorts the text into a track
 * number, a known language or a file name. ChooseSoundTrack and ChooseSubtitles then look it up
 * with FindTrack and, only on success, call the Use functions. Those functions keep SubtitleStream
 * and SubtitleFile from both being set. TakeSourceTracks resets the choice for a new listing, and
 * PreviewTracks maps the choice back to the player's stream order.
 */
#include "conversion/planner/track_choice.h"

#include "platform/probe/languages.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <strings.h>
#include <system_error>

namespace {

std::string ChannelsText(int channels) {
    // Counts 1, 2, 6 and 8 have their own names; any other count, such as 4, goes through the
    // ChannelsCount format.
    switch (channels) {
    case 1:
        return user_text::ChannelsMono;
    case 2:
        return user_text::ChannelsStereo;
    case 6:
        return "5.1";
    case 8:
        return "7.1";
    default:
        return FormatText(user_text::ChannelsCount, channels);
    }
}

// "AC-3 5.1" for a sound, "MPEG-2 720x576" for pictures, the codec alone for subtitles.
std::string TrackFormat(const SourceTrack& track) {
    // A channel count of 0 means it is unknown, so the label shows the codec alone rather than a
    // channel count of 0.
    if (track.kind == TrackKind::Sound && track.channels > 0) {
        return FormatText(user_text::SoundOfTrack, track.codec.c_str(),
                          ChannelsText(track.channels).c_str());
    }
    if (track.kind == TrackKind::Video && track.width > 0 && track.height > 0) {
        return FormatText(user_text::PicturesOfTrack, track.codec.c_str(), track.width,
                          track.height);
    }
    return track.codec;
}

const SourceTrack* FindTrack(const SourceTracks& tracks, TrackKind kind,
                             const TrackRequest& request) {
    for (const SourceTrack* track : tracks.OfKind(kind)) {
        // A positive number matches the listed track number, not the stream index; otherwise the
        // language is compared. The first match wins, so of two French tracks the first listed is
        // taken.
        if (request.number > 0 ? track->number == request.number
                               : SameLanguage(track->language, request.language)) {
            return track;
        }
    }
    return nullptr;
}

// Why the track a request names is not there, naming those that are.
std::string MissingTrack(const SourceTracks& tracks, TrackKind kind, const TrackRequest& request) {
    const std::string list = TrackListText(tracks, kind);
    // Every kind other than Sound gets the subtitle wording.
    const bool sound = kind == TrackKind::Sound;
    if (request.number > 0) {
        return FormatText(sound ? user_text::NoSuchSoundTrack : user_text::NoSuchSubtitleTrack,
                          request.number, list.c_str());
    }
    return FormatText(
        sound ? user_text::NoSoundTrackInLanguage : user_text::NoSubtitleTrackInLanguage,
        LanguageName(request.language).c_str(), request.language.c_str(), list.c_str());
}

bool IsSubtitleFileName(const std::string& path) {
    static constexpr const char* kExtensions[] = {".srt", ".ass", ".ssa", ".vtt"};
    const std::string extension = std::filesystem::path(path).extension().string();
    // The match ignores case, so "film.SRT" passes; a name without an extension matches none.
    return std::any_of(std::begin(kExtensions), std::end(kExtensions), [&](const char* known) {
        return strcasecmp(extension.c_str(), known) == 0;
    });
}

} // namespace

std::string SubtitleFileProblem(const std::string& path) {
    std::error_code ec;
    // A failed check counts as not a directory. A directory is reported with its own error before
    // the stream is even tried.
    if (std::filesystem::is_directory(path, ec)) {
        return FormatText(user_text::SubtitleFileUnreadable, path.c_str(), std::strerror(EISDIR));
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // When the open fails without setting errno, ENOENT is reported. Readability is checked
        // before the extension, so a missing "notes.txt" is called unreadable.
        const int error = errno != 0 ? errno : ENOENT;
        return FormatText(user_text::SubtitleFileUnreadable, path.c_str(), std::strerror(error));
    }
    if (!IsSubtitleFileName(path)) {
        return FormatText(user_text::SubtitleFileKind, path.c_str());
    }
    return {};
}

std::string TrackLabel(const SourceTrack& track) {
    const std::string language = LanguageName(track.language);
    const std::string format = TrackFormat(track);
    // An empty name means the track's language is unknown, which selects the label without a
    // language.
    if (language.empty()) {
        return FormatText(user_text::TrackLabelNoLanguage, track.number, format.c_str());
    }
    return FormatText(user_text::TrackLabel, track.number, language.c_str(), format.c_str());
}

std::string TrackListText(const SourceTracks& tracks, TrackKind kind) {
    std::string list;
    for (const SourceTrack* track : tracks.OfKind(kind)) {
        // The join text goes only between labels, never before the first one.
        list += (list.empty() ? "" : user_text::TrackListJoin) + TrackLabel(*track);
    }
    return list.empty() ? std::string(user_text::TrackListNone) : list;
}

void TakeSourceTracks(MainState& state, const SourceTracks& tracks) {
    state.Tracks = tracks;
    // Cleared first, so a source without a default sound leaves no sound chosen. SourceChannels
    // then keeps its earlier value.
    state.SoundStream = -1;
    if (const SourceTrack* sound = state.Tracks.DefaultSound()) {
        UseSoundTrack(state, *sound);
    }
    UseNoSubtitles(state);
}

void UseSoundTrack(MainState& state, const SourceTrack& track) {
    state.SoundStream = track.stream;
    // The sound layout (mono or stereo) follows the track that is converted.
    if (track.channels > 0) {
        // A count of 0 leaves the earlier channel count in place.
        state.SourceChannels = track.channels;
    }
}

void UseSubtitleTrack(MainState& state, const SourceTrack& track) {
    state.SubtitleStream = track.stream;
    state.SubtitleFile.clear();
}

void UseSubtitleFile(MainState& state, const std::string& path) {
    state.SubtitleStream = -1;
    state.SubtitleFile = path;
}

void UseNoSubtitles(MainState& state) {
    state.SubtitleStream = -1;
    state.SubtitleFile.clear();
}

TrackRequest ParseTrackRequest(const std::string& text) {
    TrackRequest request;
    int number = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, number);
    // The whole text must be a positive integer. For example, "2" is a number, while "0", "-1" and
    // "2a" go on to the language test and then become a file.
    if (!text.empty() && ec == std::errc() && ptr == end && number > 0) {
        request.number = number;
    } else if (FindLanguage(text) != nullptr) {
        request.language = text;
    } else {
        request.file = text;
    }
    return request;
}

std::string ChooseSoundTrack(MainState& state, const std::string& text) {
    const TrackRequest request = ParseTrackRequest(text);
    // Sound cannot come from a file, so a file request is refused here without touching the state.
    if (!request.file.empty() || text.empty()) {
        return FormatText(user_text::NotATrackChoice, text.c_str());
    }
    const SourceTrack* track = FindTrack(state.Tracks, TrackKind::Sound, request);
    if (track == nullptr) {
        return MissingTrack(state.Tracks, TrackKind::Sound, request);
    }
    UseSoundTrack(state, *track);
    return {};
}

std::string ChooseSubtitles(MainState& state, const std::string& text) {
    const TrackRequest request = ParseTrackRequest(text);
    if (text.empty()) {
        return FormatText(user_text::NotATrackChoice, text.c_str());
    }
    if (!request.file.empty()) {
        // The file is checked before the state changes, so a refused file keeps the earlier
        // choice.
        if (std::string problem = SubtitleFileProblem(request.file); !problem.empty()) {
            return problem;
        }
        UseSubtitleFile(state, request.file);
        return {};
    }
    const SourceTrack* track = FindTrack(state.Tracks, TrackKind::Subtitle, request);
    if (track == nullptr) {
        return MissingTrack(state.Tracks, TrackKind::Subtitle, request);
    }
    UseSubtitleTrack(state, *track);
    return {};
}

player::TrackSelection PreviewTracks(const MainState& state) {
    player::TrackSelection selection;
    // A SoundStream of -1, or one not in the listing, falls back to the default sound. With no
    // sound at all, 0 is used.
    const SourceTrack* sound = state.Tracks.ByStream(TrackKind::Sound, state.SoundStream);
    if (sound == nullptr) {
        sound = state.Tracks.DefaultSound();
    }
    selection.sound = sound != nullptr ? sound->streamOrder : 0;
    if (const SourceTrack* subtitles =
            state.Tracks.ByStream(TrackKind::Subtitle, state.SubtitleStream)) {
        selection.subtitles = subtitles->streamOrder;
    }
    // The file is copied even when it is empty, which means no subtitle file.
    selection.subtitleFile = state.SubtitleFile;
    return selection;
}

std::string SubtitleFileBeside(const std::string& source) {
    if (source.empty()) {
        return {};
    }
    std::filesystem::path beside(source);
    beside.replace_extension(".srt");
    std::error_code ec;
    // A source that already ends in .srt would equal its own sibling, so it is never offered as
    // its own subtitles. An error counts as no file.
    if (beside != std::filesystem::path(source) && std::filesystem::is_regular_file(beside, ec)) {
        return beside.string();
    }
    return {};
}
