// Choosing the sound and subtitle tracks by number, language or file, and the texts that list
// the tracks or say why a choice cannot be made.

#include "conversion/planner/track_choice.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using pvtest::TempDir;
using pvtest::WriteFileBytes;

// Fields left out here, such as width, height and streamOrder, keep their defaults.
SourceTrack Track(TrackKind kind, int number, int stream, const char* language, const char* codec,
                  int channels = 0, bool isDefault = false) {
    SourceTrack track;
    track.kind = kind;
    track.number = number;
    track.stream = stream;
    track.language = language;
    track.codec = codec;
    track.channels = channels;
    track.isDefault = isDefault;
    return track;
}

// A film with English 5.1 (default), French stereo and an undetermined mono commentary, and
// English and German subtitles.
SourceTracks Film() {
    // number counts within one kind, while stream is the container's index, so sound track 3 is
    // stream 4 and subtitle track 1 is stream 3.
    SourceTracks tracks;
    SourceTrack video = Track(TrackKind::Video, 1, 0, "", "MPEG-2");
    video.width = 720;
    video.height = 576;
    tracks.tracks = {video,
                     Track(TrackKind::Sound, 1, 1, "eng", "AC-3", 6, true),
                     Track(TrackKind::Sound, 2, 2, "fre", "MP2", 2),
                     Track(TrackKind::Sound, 3, 4, "und", "MP3", 1),
                     Track(TrackKind::Subtitle, 1, 3, "en", "SubRip"),
                     Track(TrackKind::Subtitle, 2, 5, "ger", "DVD subpictures")};
    return tracks;
}

MainState Opened(const SourceTracks& tracks) {
    MainState state;
    // Any change from 1 shows that TakeSourceTracks took its channels from the chosen track.
    state.SourceChannels = 1; // the media detector's answer, before the tracks are taken
    TakeSourceTracks(state, tracks);
    return state;
}

// A label is number, language name, codec and channels: 6 channels read 5.1, 2 stereo, 1 mono,
// other counts "N channels"; "und" gets no language, and a video track gets its size instead.
TEST(TrackChoice, LabelsNameNumberLanguageCodecAndChannels) {
    const SourceTracks film = Film();
    EXPECT_EQ(TrackLabel(film.tracks[1]), "1: English, AC-3 5.1");
    EXPECT_EQ(TrackLabel(film.tracks[2]), "2: French, MP2 stereo");
    EXPECT_EQ(TrackLabel(film.tracks[3]), "3: MP3 mono");
    EXPECT_EQ(TrackLabel(film.tracks[5]), "2: German, DVD subpictures");
    EXPECT_EQ(TrackLabel(film.tracks[0]), "1: MPEG-2 720x576");
    SourceTrack odd = Track(TrackKind::Sound, 4, 6, "xqx", "PCM", 4);
    EXPECT_EQ(TrackLabel(odd), "4: xqx, PCM 4 channels"); // a code no list knows, as it is
    EXPECT_EQ(TrackListText(film, TrackKind::Sound),
              "1: English, AC-3 5.1; 2: French, MP2 stereo; 3: MP3 mono");
    // An empty list of a kind reads "none".
    EXPECT_EQ(TrackListText(SourceTracks{}, TrackKind::Subtitle), "none");
}

// Moving the default to French makes stream 2 the sound with its 2 channels; a subtitle stream or
// file left from an earlier source is dropped.
TEST(TrackChoice, OpeningASourceTakesItsDefaultSoundAndNoSubtitles) {
    MainState state;
    state.SubtitleStream = 5;
    state.SubtitleFile = "old.srt";
    state.SoundStream = 7;
    SourceTracks film = Film();
    film.tracks[1].isDefault = false;
    film.tracks[2].isDefault = true;
    TakeSourceTracks(state, film);
    EXPECT_EQ(state.SoundStream, 2);
    EXPECT_EQ(state.SourceChannels, 2);
    EXPECT_EQ(state.SubtitleStream, -1);
    EXPECT_EQ(state.SubtitleFile, "");

    // Without sound, nothing is chosen.
    TakeSourceTracks(state, SourceTracks{});
    EXPECT_EQ(state.SoundStream, -1);
}

// A request is either a track number among the sound tracks ("3" is stream 4) or a two- or
// three-letter language code in either spelling, in any case.
TEST(TrackChoice, SoundByNumberOrAnySpellingOfItsLanguage) {
    const struct {
        const char* request;
        int stream;
        int channels;
    } cases[] = {
        {"1", 1, 6},   {"2", 2, 2},   {"3", 4, 1},  {"fr", 2, 2},  {"fra", 2, 2},
        {"fre", 2, 2}, {"FRE", 2, 2}, {"en", 1, 6}, {"eng", 1, 6},
    };
    for (const auto& c : cases) {
        MainState state = Opened(Film());
        // Opening chose the default English track, stream 1, so each case starts from the same
        // choice.
        ASSERT_EQ(state.SoundStream, 1);
        EXPECT_EQ(ChooseSoundTrack(state, c.request), "") << c.request;
        EXPECT_EQ(state.SoundStream, c.stream) << c.request;
        EXPECT_EQ(state.SourceChannels, c.channels) << c.request;
    }
}

// A number past the last track and a language with no track both list the tracks there are; "0",
// "-1" and a word that is no code are refused outright, and the chosen track stays stream 1.
TEST(TrackChoice, AMissingSoundTrackIsRefusedNamingThoseThereAre) {
    const std::string list = "1: English, AC-3 5.1; 2: French, MP2 stereo; 3: MP3 mono";
    const struct {
        const char* request;
        std::string message;
    } cases[] = {
        {"4", "there is no sound track 4; the sound tracks are: " + list},
        {"de", "there is no sound track in German (de); the sound tracks are: " + list},
        {"spa", "there is no sound track in Spanish (spa); the sound tracks are: " + list},
        {"0", "'0' is neither a track number nor a language code (like en, fra or fre)"},
        {"french", "'french' is neither a track number nor a language code (like en, fra or fre)"},
        {"-1", "'-1' is neither a track number nor a language code (like en, fra or fre)"},
    };
    for (const auto& c : cases) {
        MainState state = Opened(Film());
        EXPECT_EQ(ChooseSoundTrack(state, c.request), c.message) << c.request;
        EXPECT_EQ(state.SoundStream, 1) << c.request;
    }
    // With no sound tracks the list reads "none".
    MainState silent = Opened(SourceTracks{});
    EXPECT_EQ(ChooseSoundTrack(silent, "1"),
              "there is no sound track 1; the sound tracks are: none");
}

// Numbers and languages work as for sound, over the subtitle tracks ("deu" finds the "ger" track);
// a path with a subtitle extension, in any case, becomes SubtitleFile with stream -1; a missing
// file or a folder gives the system's error text, and a path with another extension is refused.
TEST(TrackChoice, SubtitlesByNumberLanguageOrFile) {
    TempDir dir;
    WriteFileBytes(dir.file("film.srt"), "1\n00:00:00,000 --> 00:00:01,000\nHi\n");
    WriteFileBytes(dir.file("film.ASS"), "[Script Info]\n");
    WriteFileBytes(dir.file("film.txt"), "text");
    const struct {
        std::string request;
        int stream;
        std::string file;
        std::string message;
    } cases[] = {
        {"1", 3, "", ""},
        {"2", 5, "", ""},
        {"deu", 5, "", ""},
        {"en", 3, "", ""},
        {dir.file("film.srt"), -1, dir.file("film.srt"), ""},
        {dir.file("film.ASS"), -1, dir.file("film.ASS"), ""},
        {"3", -1, "",
         "there is no subtitle track 3; the subtitle tracks are: 1: English, SubRip; 2: German, "
         "DVD subpictures"},
        {"fr", -1, "",
         "there is no subtitle track in French (fr); the subtitle tracks are: 1: English, "
         "SubRip; 2: German, DVD subpictures"},
        {dir.file("none.srt"), -1, "",
         "cannot read the subtitle file " + dir.file("none.srt") + ": No such file or directory"},
        {dir.file("film.txt"), -1, "",
         dir.file("film.txt") + " is not a subtitle file (.srt, .ass, .ssa or .vtt)"},
        {dir.path().string(), -1, "",
         "cannot read the subtitle file " + dir.path().string() + ": Is a directory"},
    };
    for (const auto& c : cases) {
        MainState state = Opened(Film());
        EXPECT_EQ(ChooseSubtitles(state, c.request), c.message) << c.request;
        EXPECT_EQ(state.SubtitleStream, c.stream) << c.request;
        EXPECT_EQ(state.SubtitleFile, c.file) << c.request;
    }
}

// The subtitle file must share the source's stem; "" comes back when there is none, when the path
// is itself a subtitle file, or when the path is empty.
TEST(TrackChoice, ASubtitleFileBesideTheSourceIsFound) {
    TempDir dir;
    WriteFileBytes(dir.file("film.mkv"), "");
    EXPECT_EQ(SubtitleFileBeside(dir.file("film.mkv")), "");
    WriteFileBytes(dir.file("film.srt"), "");
    EXPECT_EQ(SubtitleFileBeside(dir.file("film.mkv")), dir.file("film.srt"));
    EXPECT_EQ(SubtitleFileBeside(dir.file("film.srt")), ""); // a subtitle file is no source
    EXPECT_EQ(SubtitleFileBeside(""), "");
}

// The preview numbers tracks in the file's stream order, which for a VOB is not the order of
// their stream ids.
TEST(TrackChoice, ThePreviewPlaysTheChosenTracks) {
    // PreviewTracks gives {sound order, subtitle order, file}, with 0 for no subtitle stream:
    // English (order 2) gives {2, 0, ""}, French and German give {1, 2, ""}, and a subtitle file
    // takes the place of any stream.
    SourceTracks film = Film();
    film.tracks[1].streamOrder = 2; // listed first, found second in the file
    film.tracks[2].streamOrder = 1;
    film.tracks[3].streamOrder = 3;
    film.tracks[4].streamOrder = 1;
    film.tracks[5].streamOrder = 2;
    MainState state = Opened(film);
    EXPECT_EQ(PreviewTracks(state), (player::TrackSelection{2, 0, ""}));
    ASSERT_EQ(ChooseSoundTrack(state, "fr"), "");
    ASSERT_EQ(ChooseSubtitles(state, "de"), "");
    EXPECT_EQ(PreviewTracks(state), (player::TrackSelection{1, 2, ""}));
    UseSubtitleFile(state, "/films/a.srt");
    EXPECT_EQ(PreviewTracks(state), (player::TrackSelection{1, 0, "/films/a.srt"}));
    UseNoSubtitles(state);
    EXPECT_EQ(PreviewTracks(state), (player::TrackSelection{1, 0, ""}));
}

} // namespace
