// The track listing on sources made at test time by ffmpeg: languages, codecs, channels, sizes,
// default flags, subtitles, and the source's own order of its sound tracks.

#include "platform/probe/languages.h"
#include "platform/probe/source_tracks.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace pvtest;

// Pictures for `seconds`, then one sine tone per entry of `tones` as a sound track each.
std::string TonesInputs(double seconds, std::initializer_list<int> tones) {
    // Input 0 is the picture source and input k is the k-th tone, which is what the callers' -map
    // options count on.
    std::string inputs =
        "-f lavfi -i testsrc=size=320x240:rate=25:duration=" + std::to_string(seconds);
    for (int tone : tones) {
        inputs += " -f lavfi -i sine=f=" + std::to_string(tone) +
                  ":sample_rate=48000:duration=" + std::to_string(seconds);
    }
    return inputs;
}

// Two-letter codes and both three-letter forms map to the same language, in any letter case;
// "und", empty, wrong-length, unknown and reserved codes give nullptr.
TEST(Languages, EveryCodeOfALanguageNamesIt) {
    const struct {
        const char* code;
        const char* name; // nullptr: no known language
    } cases[] = {
        {"fr", "French"},   {"fra", "French"}, {"fre", "French"},  {"FRE", "French"},
        {"de", "German"},   {"ger", "German"}, {"deu", "German"},  {"en", "English"},
        {"eng", "English"}, {"zh", "Chinese"}, {"chi", "Chinese"}, {"cze", "Czech"},
        {"und", nullptr},   {"", nullptr},     {"e", nullptr},     {"engl", nullptr},
        {"xx", nullptr},    {"qaa", nullptr},
    };
    for (const auto& c : cases) {
        const Language* language = FindLanguage(c.code);
        if (c.name == nullptr) {
            EXPECT_EQ(language, nullptr) << c.code;
        } else {
            ASSERT_NE(language, nullptr) << c.code;
            EXPECT_STREQ(language->name, c.name) << c.code;
        }
    }
    // Codes are compared by the language they name, and "und" names none, so it never matches even
    // itself.
    EXPECT_TRUE(SameLanguage("fr", "fre"));
    EXPECT_TRUE(SameLanguage("fra", "FRE"));
    EXPECT_FALSE(SameLanguage("fr", "de"));
    EXPECT_FALSE(SameLanguage("und", "und"));
    // An unknown code is returned unchanged, while "und" gives an empty name.
    EXPECT_EQ(LanguageName("und"), "");
    EXPECT_EQ(LanguageName("xyz"), "xyz"); // shown as the source gives it
    EXPECT_EQ(LanguageName("ita"), "Italian");
}

// Two sound tracks of different rates and channels, languages, the second flagged default, and
// an SRT subtitle track.
TEST(SourceTracks, ListsEveryTrackOfAMatroskaFile) {
    TempDir dir;
    WriteFileBytes(dir.file("s.srt"), "1\n00:00:00,000 --> 00:00:01,500\nHello\n\n");
    const std::string path = dir.file("film.mkv");
    // The map order makes stream 0 the video, 1 and 2 the sounds and 3 the subtitle. The first
    // sound is 6-channel AC-3 with its default flag cleared, the second is stereo MP2 flagged
    // default.
    ASSERT_TRUE(Ffmpeg(TonesInputs(2, {440, 1000}) + " -i " + Quote(dir.file("s.srt")) +
                       " -map 0 -map 1 -map 2 -map 3 -c:v mpeg4 -c:a:0 ac3 -ac:a:0 6 -c:a:1 mp2"
                       " -ac:a:1 2 -c:s srt -metadata:s:a:0 language=eng"
                       " -metadata:s:a:1 language=fre -metadata:s:s:0 language=ger"
                       " -disposition:a:0 0 -disposition:a:1 default " +
                       Quote(path)));
    SourceTracks tracks;
    ASSERT_EQ(ListSourceTracks(path, tracks), result::Ok);
    EXPECT_NEAR(tracks.duration, 2, 0.1);
    const auto videos = tracks.OfKind(TrackKind::Video);
    const auto sounds = tracks.OfKind(TrackKind::Sound);
    const auto subtitles = tracks.OfKind(TrackKind::Subtitle);
    ASSERT_EQ(videos.size(), 1u);
    ASSERT_EQ(sounds.size(), 2u);
    ASSERT_EQ(subtitles.size(), 1u);
    EXPECT_EQ(videos[0]->codec, "MPEG-4");
    EXPECT_EQ(videos[0]->width, 320);
    EXPECT_EQ(videos[0]->height, 240);

    // number counts tracks within their kind from 1, while stream is the index across the whole
    // file.
    EXPECT_EQ(sounds[0]->number, 1);
    EXPECT_EQ(sounds[0]->stream, 1);
    EXPECT_EQ(sounds[0]->language, "eng");
    EXPECT_EQ(sounds[0]->codec, "AC-3");
    EXPECT_EQ(sounds[0]->channels, 6);
    EXPECT_FALSE(sounds[0]->isDefault);
    EXPECT_EQ(sounds[1]->number, 2);
    EXPECT_EQ(sounds[1]->stream, 2);
    EXPECT_EQ(sounds[1]->streamOrder, 2);
    EXPECT_EQ(sounds[1]->language, "fre");
    EXPECT_EQ(sounds[1]->codec, "MP2");
    EXPECT_EQ(sounds[1]->channels, 2);
    EXPECT_TRUE(sounds[1]->isDefault);
    // DefaultSound follows the source's flag rather than track position.
    EXPECT_EQ(tracks.DefaultSound(), sounds[1]);

    EXPECT_EQ(subtitles[0]->number, 1);
    EXPECT_EQ(subtitles[0]->stream, 3);
    EXPECT_EQ(subtitles[0]->language, "ger");
    EXPECT_EQ(subtitles[0]->codec, "SubRip");
    EXPECT_TRUE(subtitles[0]->textSubtitles);
    // ByStream matches both kind and stream index, so stream 3 is found as a subtitle but not as a
    // sound.
    EXPECT_EQ(tracks.ByStream(TrackKind::Subtitle, 3), subtitles[0]);
    EXPECT_EQ(tracks.ByStream(TrackKind::Sound, 3), nullptr);
}

// Without a default flag the first sound track is the default, even when libav would rank a
// later one higher for its rate.
TEST(SourceTracks, WithoutAFlagTheFirstSoundIsTheDefault) {
    TempDir dir;
    const std::string path = dir.file("film.mkv");
    // Both default flags are cleared, and the second track gets four times the bit rate.
    ASSERT_TRUE(Ffmpeg(TonesInputs(1, {440, 1000}) +
                       " -map 0 -map 1 -map 2 -c:v mpeg4 -c:a mp2 -b:a:0 64k -b:a:1 256k"
                       " -disposition:a:0 0 -disposition:a:1 0 " +
                       Quote(path)));
    SourceTracks tracks;
    ASSERT_EQ(ListSourceTracks(path, tracks), result::Ok);
    const SourceTrack* chosen = tracks.DefaultSound();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->number, 1);
    EXPECT_EQ(chosen->stream, 1);
    // With no flags, the chosen first track is itself marked default and the other is not.
    EXPECT_TRUE(chosen->isDefault);
    EXPECT_FALSE(tracks.OfKind(TrackKind::Sound)[1]->isDefault);
}

// An MPEG program stream (a VOB) numbers its sound tracks by stream id: MPEG audio 0x1C0 is the
// first, 0x1C1 the second, whichever has the higher rate.
TEST(SourceTracks, AProgramStreamNumbersItsSoundsByStreamId) {
    TempDir dir;
    const std::string path = dir.file("film.vob");
    ASSERT_TRUE(Ffmpeg(TonesInputs(1, {440, 1000}) +
                       " -map 0 -map 1 -map 2 -c:v mpeg2video -c:a mp2 -b:a:0 64k -b:a:1 256k"
                       " -f vob " +
                       Quote(path)));
    SourceTracks tracks;
    ASSERT_EQ(ListSourceTracks(path, tracks), result::Ok);
    const auto sounds = tracks.OfKind(TrackKind::Sound);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]->streamId, 0x1C0);
    EXPECT_EQ(sounds[1]->streamId, 0x1C1);
    // The first by stream id is the default, although the second has the higher bit rate.
    EXPECT_EQ(tracks.DefaultSound(), sounds[0]);
    EXPECT_EQ(tracks.OfKind(TrackKind::Video)[0]->codec, "MPEG-2");
}

TEST(SourceTracks, InterlacedPicturesAreMarked) {
    TempDir dir;
    const std::string interlaced = dir.file("i.mkv");
    const std::string progressive = dir.file("p.mkv");
    // tinterlace weaves pairs of 50 fps frames into 25 fps frames, and the flags make the encoder
    // code them as interlaced with the top field first.
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=320x240:rate=50:duration=1"
                       " -vf tinterlace=mode=interleave_top,setfield=tff -c:v mpeg2video"
                       " -flags +ilme+ildct -top 1 " +
                       Quote(interlaced)));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=320x240:rate=25:duration=1 -c:v mpeg2video " +
                       Quote(progressive)));
    SourceTracks tracks;
    ASSERT_EQ(ListSourceTracks(interlaced, tracks), result::Ok);
    EXPECT_EQ(tracks.OfKind(TrackKind::Video)[0]->fieldOrder, FieldOrder::Interlaced);
    // The same SourceTracks is reused, so the second listing must replace the first one's video
    // track.
    ASSERT_EQ(ListSourceTracks(progressive, tracks), result::Ok);
    EXPECT_EQ(tracks.OfKind(TrackKind::Video)[0]->fieldOrder, FieldOrder::Progressive);
}

TEST(SourceTracks, WhatCannotBeReadHasNoTracks) {
    TempDir dir;
    WriteFileBytes(dir.file("junk.mkv"), std::string(3000, 'j'));
    SourceTracks tracks;
    // A nonzero duration is set first so the test can see that a failed listing resets it.
    tracks.duration = 9;
    // Unreadable contents give UnknownFileType, and the track list and duration are cleared.
    EXPECT_EQ(ListSourceTracks(dir.file("junk.mkv"), tracks), result::UnknownFileType);
    EXPECT_TRUE(tracks.tracks.empty());
    EXPECT_EQ(tracks.duration, 0);
    // A missing path and a folder both report FileNotFound.
    EXPECT_EQ(ListSourceTracks(dir.file("missing.mkv"), tracks), result::FileNotFound);
    EXPECT_EQ(ListSourceTracks(dir.path().string(), tracks), result::FileNotFound);
}

} // namespace
