#pragma once

// One libmpv instance playing one file at a time for the preview: load and wait, run, pause,
// stop, position and duration in 100-nanosecond units, volume in hundredths of a decibel, and the
// notifications of the media framework's numbering (completion 1, error abort 3, video size 10).
//
// Threads: every method runs on the owner's thread. The wake-up function given to Create is the
// only thing libmpv's threads call; it must only hand the work over (see UiThreadPoster), after
// which the owner drains NextNotification on its own thread.

#include "platform/player/mpv_handles.h"
#include "platform/player/player_filter.h"
#include "platform/player/track_selection.h"
#include "platform/result/result_code.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace player {

// Notification codes, numbered as the media framework numbers its graph events.
constexpr long kNotifyComplete = 1;
constexpr long kNotifyErrorAbort = 3;
constexpr long kNotifyVideoSizeChanged = 10; // param1: width in the low, height in the high 16 bits

struct Notification {
    long code = 0;
    std::intptr_t param1 = 0;
    std::intptr_t param2 = 0;
};

enum class PlayState { Stopped, Paused, Running };

// The audio outputs libmpv tries in order; the null output last, so that a machine without a
// sound device still plays (silently) and completes.
inline constexpr const char* kDefaultAudioOutputs = "pipewire,pulse,alsa,null";

// The output list used by players created from now on (the tests choose "null").
void SetAudioOutputs(const std::string& outputs);

class Player {
public:
    // Creates and starts a libmpv instance. logFile empty: no log.
    static ResultCode Create(const std::string& logFile, std::function<void()> wakeup,
                             std::unique_ptr<Player>& out);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The filter joins the core at once and leaves on RemoveFilter or destruction.
    ResultCode AddFilter(Filter& filter);
    void RemoveFilter(Filter& filter);

    // Opens a file, held paused and reported stopped, and waits until it is ready to play or has
    // failed. A playlist is refused rather than followed.
    ResultCode Load(const std::string& path);
    // Closes the file; the player stays alive and empty.
    ResultCode Unload();

    // libmpv has no stopped-but-loaded state: Stop holds the picture paused where it is.
    // Run with no file loaded stays stopped and notifies completion at once.
    ResultCode Run();
    ResultCode Pause();
    ResultCode Stop();
    PlayState State() const { return m_state; }

    // -10000 (silence) .. 0 (full level); the answer is not reported.
    void SetVolume(int hundredthsDb);
    // The level the player applies now, on libmpv's own scale 0..100 (0 is silence).
    double OutputVolume() const;
    // libmpv's deinterlacer, which works on the pictures the decoder marks interlaced.
    void SetDeinterlace(bool on);
    bool Deinterlacing() const { return PropertyFlag("deinterlace"); }

    ResultCode GetDuration(std::int64_t& refTime) const;
    // While a seek is pending (SeekPending), the position reported is its target.
    ResultCode GetCurrentPosition(std::int64_t& refTime) const;
    ResultCode SeekAbsolute(std::int64_t refTime);
    // True from a seek until libmpv has carried it out (seen when notifications are drained).
    bool SeekPending() const { return m_seekTarget.has_value(); }

    // The next pending notification; false when none is left.
    bool NextNotification(Notification& notification);

    // The tracks played from now on, in this file and the files loaded after it.
    ResultCode SelectTracks(const TrackSelection& tracks);
    // A property of libmpv as text ("current-tracks/audio/lang", "sub-text"); empty when it has
    // none now.
    std::string PropertyText(const std::string& name) const;

private:
    Player(MpvHandlePtr core, std::function<void()> wakeup);
    static void WakeupThunk(void* self);
    bool Translate(const void* event, Notification& out);
    bool PropertyFlag(const char* name) const;
    ResultCode SetPause(bool paused);
    void ForgetFile();
    ResultCode ApplyTracks();

    std::function<void()> m_wakeup;
    MpvHandlePtr m_core;
    std::vector<Filter*> m_filters;
    std::deque<Notification> m_pending;
    PlayState m_state = PlayState::Stopped;
    std::uint64_t m_entryId = 0; // libmpv's playlist entry of the loaded file, 0 for none
    bool m_atEnd = false;
    std::optional<std::int64_t> m_seekTarget; // reported as the position until the seek is done
    TrackSelection m_tracks;
    std::int64_t m_fileSubtitleId = 0; // libmpv's track id of the subtitle file added, 0 for none
};

} // namespace player
