/*
 * Tests TFilterGraph, which puts a media player behind a DirectShow-style graph. The graph must be
 * made active before it does anything; then it renders a file, plays, pauses, stops and seeks.
 * Objects derived from IEvent attach with InsertEventNotifier and get control events and player
 * events in the order they attached. The notifiers and OnGraphComplete run on the Qt main thread.
 * Failures in RenderFile throw EDirectShowException, and the IMediaSeeking interface the graph
 * hands out works in 100-nanosecond units.
 */
#include "platform/player/player.h"
#include "platform/user_texts/tell_user.h"
#include "playback/errors/ds_error.h"
#include "playback/graph/filter_graph.h"
#include "playback_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <string>
#include <thread>
#include <vector>

namespace {

// The array is indexed by the event's value, so event must be one of the eight listed, from cePlay
// at 0 to ceActive at 7.
const char* ControlName(TControlEvent event) {
    static const char* names[] = {"cePlay",          "cePause",        "ceStop",
                                  "ceFileRendering", "ceFileRendered", "ceDVDRendering",
                                  "ceDVDRendered",   "ceActive"};
    return names[event];
}

// Records what it is told, as text, and on which thread. Attached for its lifetime.
class RecordingNotifier : public IEvent {
public:
    // The notifier attaches itself on construction and detaches on destruction. It must be
    // declared after the graph it watches so that it is destroyed first.
    RecordingNotifier(TFilterGraph& graph, std::vector<std::string>& log, std::string name = "")
        : m_graph(graph), m_log(log), m_name(std::move(name)) {
        m_graph.InsertEventNotifier(this);
    }
    ~RecordingNotifier() { m_graph.RemoveEventNotifier(this); }

    void GraphEvent(long event, std::intptr_t, std::intptr_t) override {
        CheckThread();
        // Video size notices are left out of the log, so the expected lists stay the same whether
        // or not the player sends them.
        if (event != player::kNotifyVideoSizeChanged) {
            m_log.push_back(m_name + "graph " + std::to_string(event));
        }
    }
    void ControlEvent(TControlEvent event, int param) override {
        CheckThread();
        m_log.push_back(m_name + ControlName(event) + " " + std::to_string(param));
    }
    // This is set once any event arrives off the main thread, and it is never cleared.
    bool offThread = false;

private:
    void CheckThread() {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            offThread = true;
        }
    }
    TFilterGraph& m_graph;
    std::vector<std::string>& m_log;
    std::string m_name;
};

class FilterGraphTest : public pvtest::PlaybackSuite {
protected:
    // Made on first use: each test runs in a process of its own.
    static const std::string& Clip() {
        // A 3-second video clip.
        static const std::string clip = pvtest::MakeClip(*s_dir, "clip.avi", 3.0);
        return clip;
    }
    static const std::string& Sound() {
        // A 1.5-second sound file.
        static const std::string sound = pvtest::MakeSoundClip(*s_dir, "tone.mp3", 1.5);
        return sound;
    }
};

// Before SetActive(true) every call does nothing. Control calls return false, RenderFile returns
// result::False, the position stays 0, no interface is given and no notifier hears anything.
TEST_F(FilterGraphTest, InactiveGraphDoesNothing) {
    TFilterGraph graph;
    std::vector<std::string> log;
    RecordingNotifier notifier(graph, log);

    EXPECT_EQ(graph.GetState(), gsUninitialized);
    EXPECT_FALSE(graph.Play());
    EXPECT_FALSE(graph.Pause());
    EXPECT_FALSE(graph.Stop());
    EXPECT_EQ(graph.RenderFile(s_dir->file("any.avi")), result::False);
    graph.ClearGraph();
    graph.SetPosition(1000);
    EXPECT_EQ(graph.GetPosition(), 0);
    std::shared_ptr<IMediaSeeking> seeking;
    EXPECT_EQ(graph.QueryInterface(seeking), result::NoInterface);
    EXPECT_EQ(seeking, nullptr);
    EXPECT_TRUE(log.empty());

    // The volume is kept, clamped, while inactive.
    graph.SetVolume(-5);
    EXPECT_EQ(graph.Volume(), 0);
    graph.SetVolume(20000);
    EXPECT_EQ(graph.Volume(), 10000);
}

// A second SetActive with the same value does nothing. Changing the mode while active deactivates
// and then reactivates, so OnActivate runs again and the notifiers hear ceActive 0 then 1.
TEST_F(FilterGraphTest, ActivatesOnceAndModeChangeReactivates) {
    TFilterGraph graph;
    int activations = 0;
    graph.OnActivate = [&](QObject* sender) {
        EXPECT_EQ(sender, &graph);
        ++activations;
    };
    std::vector<std::string> log;
    RecordingNotifier notifier(graph, log);

    graph.SetMode(gmDVD); // inactive: only stored
    EXPECT_EQ(graph.Mode(), gmDVD);
    EXPECT_TRUE(log.empty());

    graph.SetActive(true);
    graph.SetActive(true);
    EXPECT_TRUE(graph.Active());
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"ceActive 1"}));
    // Active with nothing loaded is gsStopped; inactive is gsUninitialized.
    EXPECT_EQ(graph.GetState(), gsStopped);

    log.clear();
    graph.SetMode(gmNormal);
    EXPECT_EQ(activations, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"ceActive 0", "ceActive 1"}));

    log.clear();
    graph.SetActive(false);
    graph.SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"ceActive 0"}));
    EXPECT_EQ(graph.GetState(), gsUninitialized);
}

// OnActivate runs before the notifiers hear ceActive 1, and each event reaches the notifiers in
// attach order. Rendering gives ceFileRendering then ceFileRendered even in DVD mode. After the
// second notifier detaches, only the first hears ClearGraph's ceStop and the deactivation.
TEST_F(FilterGraphTest, NotifiersSeeControlEventsInOrder) {
    TFilterGraph graph;
    graph.SetMode(gmDVD);
    std::vector<std::string> log;
    RecordingNotifier first(graph, log, "1:");
    RecordingNotifier second(graph, log, "2:");
    graph.OnActivate = [&](QObject*) { log.push_back("OnActivate"); };

    graph.SetActive(true);
    graph.RenderFile(Clip());
    EXPECT_TRUE(graph.Play());
    EXPECT_TRUE(graph.Pause());
    EXPECT_TRUE(graph.Stop());
    graph.RemoveEventNotifier(&second);
    graph.ClearGraph();
    graph.SetActive(false);

    const std::vector<std::string> expected = {
        "OnActivate",          "1:ceActive 1",       "2:ceActive 1",       "1:ceFileRendering 0",
        "2:ceFileRendering 0", "1:ceFileRendered 0", "2:ceFileRendered 0", "1:cePlay 0",
        "2:cePlay 0",          "1:cePause 0",        "2:cePause 0",        "1:ceStop 0",
        "2:ceStop 0",          "1:ceStop 0",         "1:ceActive 0"};
    EXPECT_EQ(log, expected);
}

TEST_F(FilterGraphTest, PlaysClipToTheEndOnTheUiThread) {
    TFilterGraph graph;
    graph.SetMode(gmDVD);
    std::vector<std::string> log;
    RecordingNotifier first(graph, log, "1:");
    RecordingNotifier second(graph, log, "2:");
    bool callbackOffThread = false;
    int completions = 0;
    // At the end of the clip, the player's event 1 reaches the notifiers before OnGraphComplete.
    // The Stop inside the callback then gives ceStop.
    graph.OnGraphComplete = [&](QObject* sender, ResultCode code, player::Filter*) {
        callbackOffThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        EXPECT_EQ(sender, &graph);
        EXPECT_EQ(code, result::Ok);
        log.push_back("OnGraphComplete");
        ++completions;
        // What the main window does: stop and rewind.
        if (graph.GetState() == gsPaused || graph.GetState() == gsPlaying) {
            graph.Stop();
            graph.SetPosition(0);
        }
    };
    graph.SetActive(true);
    ASSERT_EQ(graph.RenderFile(Clip()), result::Ok);
    EXPECT_NEAR(graph.GetDuration(), 3000, 100);
    EXPECT_EQ(graph.GetState(), gsStopped);
    EXPECT_EQ(graph.GetPosition(), 0);
    // The entries from activation and rendering are cleared, so only playback is compared.
    log.clear();

    ASSERT_TRUE(graph.Play());
    EXPECT_EQ(graph.GetState(), gsPlaying);
    EXPECT_TRUE(pvtest::WaitUntil([&] { return graph.GetPosition() > 0; })); // it moves
    ASSERT_TRUE(pvtest::WaitUntil([&] { return completions > 0; }));
    // The event loop keeps running a while longer, so a repeated completion would be counted.
    pvtest::SpinEventLoop(200);

    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(first.offThread || second.offThread || callbackOffThread);
    // The notifiers, in the order they attached, before the callback.
    const std::vector<std::string> expected = {"1:cePlay 0", "2:cePlay 0",      "1:graph 1",
                                               "2:graph 1",  "OnGraphComplete", "1:ceStop 0",
                                               "2:ceStop 0"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(graph.GetState(), gsStopped);
    EXPECT_EQ(graph.GetPosition(), 0);

    // Playing again after the rewind runs from the start.
    ASSERT_TRUE(graph.Play());
    EXPECT_TRUE(pvtest::WaitUntil([&] { return graph.GetPosition() > 0; }));
    // The position is well short of the 3000 ms end, so playback restarted from the rewound
    // position.
    EXPECT_LT(graph.GetPosition(), 2500);
    EXPECT_EQ(completions, 1);
}

// Seek times are in 100 ns units: the 3-second clip lasts about 3.0e7, and 15,000,000 is 1.5 s.
TEST_F(FilterGraphTest, SeekingInterfaceWorksInHundredNanosecondUnits) {
    TFilterGraph graph;
    graph.SetActive(true);
    graph.RenderFile(Clip());
    std::shared_ptr<IMediaSeeking> seeking;
    ASSERT_EQ(graph.QueryInterface(seeking), result::Ok);
    std::int64_t duration = 0;
    std::int64_t stop = 0;
    ASSERT_EQ(seeking->GetDuration(duration), result::Ok);
    ASSERT_EQ(seeking->GetStopPosition(stop), result::Ok);
    EXPECT_NEAR(static_cast<double>(duration), 3.0e7, 1.0e6);
    EXPECT_EQ(stop, duration);

    EXPECT_TRUE(graph.Pause());
    std::int64_t target = 15'000'000;
    ASSERT_EQ(seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                    AM_SEEKING_NoPositioning),
              result::Ok);
    std::int64_t current = 0;
    ASSERT_EQ(seeking->GetCurrentPosition(current), result::Ok);
    EXPECT_EQ(current, target); // at once, before the seek is carried out
    // SeekPending stays true until the player reports where the seek landed.
    EXPECT_TRUE(graph.SeekPending());
    // Then the position the player itself reports, where the seek has landed.
    ASSERT_TRUE(pvtest::WaitUntil([&] { return !graph.SeekPending(); }));
    ASSERT_EQ(seeking->GetCurrentPosition(current), result::Ok);
    EXPECT_NEAR(static_cast<double>(current), 1.5e7, 500000.0);
    // Seeking while paused leaves the graph paused.
    EXPECT_EQ(graph.GetState(), gsPaused);

    // Once the graph is gone, the interface it gave refuses.
    graph.SetActive(false);
    // The pointer still holds the interface, but its calls now return a negative failure code.
    EXPECT_LT(seeking->GetDuration(duration), 0);
}

TEST_F(FilterGraphTest, SoundOnlyFilePlaysToTheEnd) {
    TFilterGraph graph;
    int completions = 0;
    graph.OnGraphComplete = [&](QObject*, ResultCode, player::Filter*) { ++completions; };
    graph.SetActive(true);
    ASSERT_EQ(graph.RenderFile(Sound()), result::Ok);
    // A 1.5 s file gives about 1500, so GetDuration is in milliseconds.
    EXPECT_NEAR(graph.GetDuration(), 1500, 100);
    graph.Play();
    EXPECT_TRUE(pvtest::WaitUntil([&] { return completions == 1; }));
}

TEST_F(FilterGraphTest, FileThatIsNotMediaRaises) {
    const std::string text = s_dir->file("notes.avi");
    pvtest::WriteFileBytes(text, "These are plain notes, not a movie.\n");
    const std::string missing = s_dir->file("missing.avi");
    // A movie whose only stream has a codec nobody knows: it opens, but nothing can be played.
    const std::string silentMovie = s_dir->file("silent.avi");
    ASSERT_TRUE(pvtest::Ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v mpeg4 " +
                               pvtest::Quote(silentMovie)));
    std::string undecodable = pvtest::ReadFileBytes(silentMovie);
    // Each FMP4 tag is overwritten by QQQQ, which has the same length, so offsets and sizes stay
    // valid. The search resumes at the replaced spot, which no longer matches.
    for (size_t at = undecodable.find("FMP4"); at != std::string::npos;
         at = undecodable.find("FMP4", at)) {
        undecodable.replace(at, 4, "QQQQ");
    }
    const std::string unknownCodec = s_dir->file("unknown-codec.avi");
    pvtest::WriteFileBytes(unknownCodec, undecodable);
    const struct {
        std::string path;
        ResultCode code;
    } cases[] = {{text, result::UnknownFileType},
                 {missing, result::FileNotFound},
                 {unknownCodec, result::UnsupportedStream}};
    // Each case uses a fresh graph. Rendering fails with the expected code, the notifier hears
    // ceFileRendering without ceFileRendered, and the graph stays active.
    for (const auto& c : cases) {
        TFilterGraph graph;
        std::vector<std::string> log;
        RecordingNotifier notifier(graph, log);
        graph.SetActive(true);
        log.clear();
        try {
            graph.RenderFile(c.path);
            ADD_FAILURE() << c.path << " was accepted";
        } catch (const EDirectShowException& error) {
            EXPECT_EQ(error.ErrorCode, c.code) << c.path;
            // Failure codes have the top bit set, so their hex text begins with 8.
            EXPECT_NE(std::string(error.what()).find(" ($8"), std::string::npos) << error.what();
        }
        EXPECT_EQ(log, (std::vector<std::string>{"ceFileRendering 0"}));
        EXPECT_TRUE(graph.Active());
        // The graph still works afterwards.
        EXPECT_EQ(graph.RenderFile(Clip()), result::Ok);
    }
}

// Play with no file loaded returns true but leaves the graph stopped, and completion is reported
// later through the event loop.
TEST_F(FilterGraphTest, PlayWithNothingLoadedStaysStoppedAndCompletesAtOnce) {
    TFilterGraph graph;
    int completions = 0;
    graph.OnGraphComplete = [&](QObject*, ResultCode, player::Filter*) { ++completions; };
    graph.SetActive(true);
    EXPECT_THROW(graph.RenderFile(s_dir->file("missing.avi")), EDirectShowException);
    const auto runOnce = [&] {
        EXPECT_TRUE(graph.Play());
        EXPECT_EQ(graph.GetState(), gsStopped);
    };
    runOnce();
    EXPECT_TRUE(pvtest::WaitUntil([&] { return completions == 1; }));
    // After an unloaded file as well, and again on every try.
    ASSERT_EQ(graph.RenderFile(Clip()), result::Ok);
    // ClearGraph unloads the clip, so the next Play again has nothing to play.
    graph.ClearGraph();
    runOnce();
    EXPECT_TRUE(pvtest::WaitUntil([&] { return completions == 2; }));
    // More event-loop time shows that each Play completes only once.
    pvtest::SpinEventLoop(100);
    EXPECT_EQ(completions, 2);
}

TEST_F(FilterGraphTest, PlaylistIsRefused) {
    const std::string list = s_dir->file("list.m3u");
    pvtest::WriteFileBytes(list, "#EXTM3U\n" + Clip() + "\n");
    TFilterGraph graph;
    graph.SetActive(true);
    EXPECT_THROW(graph.RenderFile(list), EDirectShowException);
    // The refused playlist leaves the graph stopped.
    EXPECT_EQ(graph.GetState(), gsStopped);
    pvtest::SpinEventLoop(300);
    EXPECT_EQ(graph.GetDuration(), 0); // nothing was started behind our back
}

// An exception thrown by OnGraphComplete is handed to the application exception handler. The graph
// stays active, and since the callback never stopped it, it is still playing.
TEST_F(FilterGraphTest, ErrorInCallbackGoesToTheApplicationHandler) {
    std::vector<std::string> shown;
    SetApplicationExceptionHandler([&](const std::exception& e) { shown.push_back(e.what()); });
    TFilterGraph graph;
    std::vector<std::string> log;
    RecordingNotifier notifier(graph, log);
    graph.OnGraphComplete = [&](QObject*, ResultCode, player::Filter*) {
        throw std::runtime_error("handler failed");
    };
    graph.SetActive(true);
    graph.RenderFile(Sound());
    std::shared_ptr<IMediaSeeking> seeking;
    graph.QueryInterface(seeking);
    // This is 1 s into the 1.5 s sound, so completion comes about half a second after Play.
    std::int64_t nearEnd = 10'000'000;
    seeking->SetPositions(&nearEnd, AM_SEEKING_AbsolutePositioning, nullptr,
                          AM_SEEKING_NoPositioning);
    graph.Play();
    EXPECT_TRUE(pvtest::WaitUntil([&] { return !shown.empty(); }));
    SetApplicationExceptionHandler(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"handler failed"}));
    EXPECT_TRUE(graph.Active());
    EXPECT_EQ(graph.GetState(), gsPlaying);
}

TEST_F(FilterGraphTest, DefaultAudioOutputsCompleteWithoutSoundDevice) {
    // The product's output list: on a machine without a sound device libmpv falls back to its
    // null output and the clip still plays to a normal completion.
    player::SetAudioOutputs(player::kDefaultAudioOutputs);
    TFilterGraph graph;
    int completions = 0;
    int errors = 0;
    graph.OnGraphComplete = [&](QObject*, ResultCode, player::Filter*) { ++completions; };
    graph.OnGraphErrorAbort = [&](QObject*, ResultCode) { ++errors; };
    graph.SetActive(true);
    graph.SetVolume(0);
    const ResultCode code = graph.RenderFile(Sound());
    // The output is set back to null before the assertion, so an early end of the test still
    // restores it.
    player::SetAudioOutputs("null");
    ASSERT_EQ(code, result::Ok);
    graph.Play();
    // Waiting for either count makes an abort show up as an error rather than a timeout.
    EXPECT_TRUE(pvtest::WaitUntil([&] { return completions + errors > 0; }));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(errors, 0);
}

} // namespace
