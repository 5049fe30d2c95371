// The preview plays the sound track and shows the subtitles chosen for it: a film made at test
// time with two sound tracks and a subtitle track, and a subtitle file beside it.

#include "playback/graph/filter_graph.h"
#include "playback_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace pvtest;

class GraphTracksTest : public PlaybackSuite {
protected:
    static const std::string& Film() {
        static const std::string film = [] {
            const std::string inner = s_dir->file("inner.srt");
            WriteFileBytes(inner, "1\n00:00:00,000 --> 00:00:03,000\nInside\n\n");
            const std::string path = s_dir->file("film.mkv");
            const bool made =
                Ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25:duration=3"
                       " -f lavfi -i sine=f=440:duration=3 -f lavfi -i sine=f=1000:duration=3 -i " +
                       Quote(inner) +
                       " -map 0 -map 1 -map 2 -map 3 -c:v mpeg4 -c:a mp2 -c:s srt"
                       " -metadata:s:a:0 language=eng -metadata:s:a:1 language=fre"
                       " -metadata:s:s:0 language=ger -disposition:s:0 default " +
                       Quote(path));
            return made ? path : std::string();
        }();
        return film;
    }
    static std::string OutsideFile() {
        const std::string path = s_dir->file("outside.srt");
        WriteFileBytes(path, "1\n00:00:00,000 --> 00:00:03,000\nOutside\n\n");
        return path;
    }
    // The subtitle text shown at the current picture, once the player has one.
    static std::string ShownText(TFilterGraph& graph, const std::string& expected) {
        WaitUntil([&] { return graph.PlayerProperty("sub-text") == expected; }, 5000);
        return graph.PlayerProperty("sub-text");
    }
};

TEST_F(GraphTracksTest, PlaysTheChosenSoundAndShowsTheChosenSubtitles) {
    ASSERT_FALSE(Film().empty());
    TFilterGraph graph;
    // Chosen before the graph is active: kept for the file rendered later.
    graph.SelectTracks({2, 0, ""});
    graph.SetActive(true);
    ASSERT_EQ(graph.RenderFile(Film()), result::Ok);
    EXPECT_EQ(graph.PlayerProperty("current-tracks/audio/lang"), "fre");
    // No subtitles unless chosen, even when the file flags its track as default.
    EXPECT_EQ(graph.PlayerProperty("current-tracks/sub/id"), "");

    graph.SelectTracks({1, 1, ""});
    EXPECT_EQ(graph.PlayerProperty("current-tracks/audio/lang"), "eng");
    EXPECT_EQ(graph.PlayerProperty("current-tracks/sub/lang"), "ger");
    graph.SetPosition(1000);
    EXPECT_EQ(ShownText(graph, "Inside"), "Inside");

    graph.SelectTracks({1, 0, OutsideFile()});
    EXPECT_EQ(graph.PlayerProperty("current-tracks/sub/external"), "yes");
    graph.SetPosition(1500);
    EXPECT_EQ(ShownText(graph, "Outside"), "Outside");

    // The file stays chosen for the next file, once, and goes when no subtitles are chosen.
    ASSERT_EQ(graph.RenderFile(Film()), result::Ok);
    EXPECT_EQ(graph.PlayerProperty("current-tracks/sub/external"), "yes");
    EXPECT_EQ(graph.PlayerProperty("track-list/count"), "5"); // pictures, 2 sounds, 2 subtitles
    graph.SelectTracks({1, 0, ""});
    EXPECT_EQ(graph.PlayerProperty("current-tracks/sub/id"), "");
    EXPECT_EQ(graph.PlayerProperty("track-list/count"), "4");
}

} // namespace
