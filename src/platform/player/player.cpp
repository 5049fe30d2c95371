#include "platform/player/player.h"

#include "platform/dvd/dvd_source.h"
#include "platform/player/mpv_errors.h"
#include "platform/player/player_volume.h"

#include <mpv/client.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>

namespace player {

namespace {

constexpr std::uint64_t kEofReachedReply = 1;
constexpr double kRefTimePerSecond = 1e7;
// A local file is ready in far less; the bound only keeps a hung source from freezing the window.
constexpr std::chrono::seconds kLoadTimeout{30};

std::mutex g_audioOutputsLock;
std::string g_audioOutputs = kDefaultAudioOutputs;

std::string AudioOutputs() {
    std::lock_guard lock(g_audioOutputsLock);
    return g_audioOutputs;
}

std::int64_t RefTimeFromSeconds(double seconds) {
    return std::max<std::int64_t>(0, std::llround(seconds * kRefTimePerSecond));
}

} // namespace

void SetAudioOutputs(const std::string& outputs) {
    std::lock_guard lock(g_audioOutputsLock);
    g_audioOutputs = outputs;
}

ResultCode Player::Create(const std::string& logFile, std::function<void()> wakeup,
                          std::unique_ptr<Player>& out) {
    out.reset();
    MpvHandlePtr core(mpv_create());
    if (!core) {
        return result::OutOfMemory;
    }
    struct Option {
        const char* name;
        std::string value;
    };
    const Option options[] = {
        {"config", "no"},
        {"terminal", "no"},
        {"idle", "yes"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"osd-level", "0"},
        // The source alone is played: no subtitle, sound or cover files picked up beside it.
        {"sub-auto", "no"},
        // Subtitles only when chosen (SelectTracks), as the conversion burns none unless asked.
        {"sid", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
        {"ao", AudioOutputs()},
        {"audio-fallback-to-null", "yes"},
        {"audio-client-name", "PortavidConverter"},
        // Without a renderer attached the picture is decoded for timing only.
        {"vo", "null"},
        // The frame is rendered on the UI thread, which must never wait for its display time.
        {"video-timing-offset", "0"},
        // At the end the file stays open and "running", as the preview expects until it stops.
        {"keep-open", "always"},
        {"keep-open-pause", "no"},
        {"pause", "yes"},
        {"hr-seek", "yes"},
    };
    for (const Option& option : options) {
        const int error = mpv_set_option_string(core.get(), option.name, option.value.c_str());
        if (error < 0) {
            return ResultFromMpvError(error);
        }
    }
    if (!logFile.empty()) {
        mpv_set_option_string(core.get(), "log-file", logFile.c_str());
    }
    int error = mpv_initialize(core.get());
    if (error < 0) {
        return ResultFromMpvError(error);
    }
    error = mpv_observe_property(core.get(), kEofReachedReply, "eof-reached", MPV_FORMAT_FLAG);
    if (error < 0) {
        return ResultFromMpvError(error);
    }
    out.reset(new Player(std::move(core), std::move(wakeup)));
    mpv_set_wakeup_callback(out->m_core.get(), &Player::WakeupThunk, out.get());
    return result::Ok;
}

Player::Player(MpvHandlePtr core, std::function<void()> wakeup)
    : m_wakeup(std::move(wakeup)), m_core(std::move(core)) {}

Player::~Player() {
    for (Filter* filter : m_filters) {
        filter->Leave(); // a render context must go before its core
    }
    // Returns only when no wake-up is running; none follows.
    mpv_set_wakeup_callback(m_core.get(), nullptr, nullptr);
}

void Player::WakeupThunk(void* self) {
    // libmpv's thread: only hand over.
    const auto* player = static_cast<Player*>(self);
    if (player->m_wakeup) {
        player->m_wakeup();
    }
}

ResultCode Player::AddFilter(Filter& filter) {
    if (std::find(m_filters.begin(), m_filters.end(), &filter) != m_filters.end()) {
        return result::Ok;
    }
    const ResultCode joined = filter.Join(m_core.get());
    if (result::Failed(joined)) {
        return joined;
    }
    m_filters.push_back(&filter);
    return result::Ok;
}

void Player::RemoveFilter(Filter& filter) {
    const auto it = std::find(m_filters.begin(), m_filters.end(), &filter);
    if (it == m_filters.end()) {
        return;
    }
    filter.Leave();
    m_filters.erase(it);
}

ResultCode Player::Load(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::string name;
    if (const auto title = dvd::ParseTitleSourceName(path)) {
        // A DVD title plays through libmpv's own DVD reader, which counts titles from 0.
        if (!fs::exists(title->root, error)) {
            return result::FileNotFound;
        }
        mpv_set_property_string(m_core.get(), "dvd-device", title->root.c_str());
        name = "dvd://" + std::to_string(title->title - 1);
    } else {
        // An absolute path is never taken for one of libmpv's protocols ("name://...").
        const fs::path file = fs::absolute(path, error);
        if (error || !fs::is_regular_file(file, error)) {
            return result::FileNotFound;
        }
        name = file.string();
    }
    ForgetFile();
    mpv_set_property_string(m_core.get(), "vo", m_filters.empty() ? "null" : "libmpv");
    SetPause(true);
    m_state = PlayState::Stopped;

    const char* command[] = {"loadfile", name.c_str(), "replace", nullptr};
    const int commandError = mpv_command(m_core.get(), command);
    if (commandError < 0) {
        return ResultFromMpvError(commandError);
    }

    const auto deadline = std::chrono::steady_clock::now() + kLoadTimeout;
    std::uint64_t entry = 0;
    for (;;) {
        const std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
        if (left.count() <= 0) {
            Unload();
            return result::Timeout;
        }
        const mpv_event* event = mpv_wait_event(m_core.get(), left.count());
        switch (event->event_id) {
        case MPV_EVENT_NONE:
            break;
        case MPV_EVENT_START_FILE:
            entry = static_cast<const mpv_event_start_file*>(event->data)->playlist_entry_id;
            break;
        case MPV_EVENT_FILE_LOADED:
            if (entry != 0) {
                m_entryId = entry;
                // A subtitle file joins each file anew; a failure to show it keeps the file.
                ApplyTracks();
                return result::Ok;
            }
            break;
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<const mpv_event_end_file*>(event->data);
            if (entry == 0 || static_cast<std::uint64_t>(end->playlist_entry_id) != entry) {
                break; // the end of the file this one replaces
            }
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                return ResultFromMpvError(end->error);
            }
            // A playlist (a redirect) is not followed, as the media framework does not either.
            Unload();
            return end->reason == MPV_END_FILE_REASON_REDIRECT ? result::UnknownFileType
                                                               : result::Abort;
        }
        default: {
            Notification notification;
            if (Translate(event, notification)) {
                m_pending.push_back(notification);
            }
            break;
        }
        }
    }
}

ResultCode Player::Unload() {
    const char* command[] = {"stop", nullptr};
    const int error = mpv_command(m_core.get(), command);
    ForgetFile();
    return ResultFromMpvError(error);
}

void Player::ForgetFile() {
    m_pending.clear();
    m_entryId = 0;
    m_fileSubtitleId = 0; // libmpv drops a file's added subtitles with it
    m_atEnd = false;
    m_seekTarget.reset();
}

ResultCode Player::SelectTracks(const TrackSelection& tracks) {
    m_tracks = tracks;
    return ApplyTracks();
}

ResultCode Player::ApplyTracks() {
    const std::string sound = m_tracks.sound > 0 ? std::to_string(m_tracks.sound) : "auto";
    int error = mpv_set_property_string(m_core.get(), "aid", sound.c_str());
    if (m_fileSubtitleId != 0) {
        const std::string id = std::to_string(m_fileSubtitleId);
        const char* command[] = {"sub-remove", id.c_str(), nullptr};
        mpv_command(m_core.get(), command);
        m_fileSubtitleId = 0;
    }
    if (!m_tracks.subtitleFile.empty() && m_entryId != 0) {
        // Added to the file loaded now, and selected; a file loaded later gets it in Load. An
        // absolute path is never taken for one of libmpv's protocols.
        std::error_code ignored;
        const std::string path = std::filesystem::absolute(m_tracks.subtitleFile, ignored).string();
        const char* command[] = {"sub-add", path.c_str(), "select", nullptr};
        const int added = mpv_command(m_core.get(), command);
        std::int64_t id = 0;
        if (added >= 0 && mpv_get_property(m_core.get(), "sid", MPV_FORMAT_INT64, &id) >= 0) {
            m_fileSubtitleId = id;
        }
        return ResultFromMpvError(error < 0 ? error : added);
    }
    const std::string subtitles = m_tracks.subtitles > 0 && m_tracks.subtitleFile.empty()
                                      ? std::to_string(m_tracks.subtitles)
                                      : "no";
    const int subtitleError = mpv_set_property_string(m_core.get(), "sid", subtitles.c_str());
    return ResultFromMpvError(error < 0 ? error : subtitleError);
}

std::string Player::PropertyText(const std::string& name) const {
    char* text = mpv_get_property_string(m_core.get(), name.c_str());
    if (text == nullptr) {
        return {};
    }
    std::string copy = text;
    mpv_free(text);
    return copy;
}

ResultCode Player::SetPause(bool paused) {
    int flag = paused ? 1 : 0;
    return ResultFromMpvError(mpv_set_property(m_core.get(), "pause", MPV_FORMAT_FLAG, &flag));
}

bool Player::PropertyFlag(const char* name) const {
    int flag = 0;
    return mpv_get_property(m_core.get(), name, MPV_FORMAT_FLAG, &flag) >= 0 && flag != 0;
}

ResultCode Player::Run() {
    // With no file loaded (a failed load, or a file that ended in an error) there is nothing to
    // run: the player stays stopped and completes at once, so that whoever waits for the end of
    // playback hears of it instead of seeing "running" forever.
    if (m_entryId == 0) {
        m_state = PlayState::Stopped;
        m_pending.push_back({kNotifyComplete, result::Ok, 0});
        if (m_wakeup) {
            m_wakeup();
        }
        return result::Ok;
    }
    const ResultCode code = SetPause(false);
    if (result::Failed(code)) {
        return code;
    }
    m_state = PlayState::Running;
    // Running a file that already stands at its end completes at once, as the media framework
    // does; libmpv would report nothing new.
    if (m_entryId != 0 && PropertyFlag("eof-reached")) {
        m_atEnd = true;
        m_pending.push_back({kNotifyComplete, result::Ok, 0});
        if (m_wakeup) {
            m_wakeup();
        }
    }
    return result::Ok;
}

ResultCode Player::Pause() {
    const ResultCode code = SetPause(true);
    if (result::Succeeded(code)) {
        m_state = PlayState::Paused;
    }
    return code;
}

ResultCode Player::Stop() {
    const ResultCode code = SetPause(true);
    if (result::Succeeded(code)) {
        m_state = PlayState::Stopped;
    }
    return code;
}

void Player::SetVolume(int hundredthsDb) {
    double volume = MpvVolumeFromHundredthsDb(hundredthsDb);
    mpv_set_property(m_core.get(), "volume", MPV_FORMAT_DOUBLE, &volume);
}

void Player::SetDeinterlace(bool on) {
    int flag = on ? 1 : 0;
    mpv_set_property(m_core.get(), "deinterlace", MPV_FORMAT_FLAG, &flag);
}

double Player::OutputVolume() const {
    double volume = 0;
    mpv_get_property(m_core.get(), "volume", MPV_FORMAT_DOUBLE, &volume);
    return volume;
}

ResultCode Player::GetDuration(std::int64_t& refTime) const {
    double seconds = 0;
    const int error = mpv_get_property(m_core.get(), "duration", MPV_FORMAT_DOUBLE, &seconds);
    if (error < 0) {
        return ResultFromMpvError(error);
    }
    refTime = RefTimeFromSeconds(seconds);
    return result::Ok;
}

ResultCode Player::GetCurrentPosition(std::int64_t& refTime) const {
    if (m_seekTarget) {
        // libmpv keeps reporting the old time until the seek has been carried out.
        refTime = *m_seekTarget;
        return result::Ok;
    }
    double seconds = 0;
    const int error = mpv_get_property(m_core.get(), "time-pos", MPV_FORMAT_DOUBLE, &seconds);
    if (error < 0) {
        return ResultFromMpvError(error);
    }
    refTime = RefTimeFromSeconds(seconds);
    return result::Ok;
}

ResultCode Player::SeekAbsolute(std::int64_t refTime) {
    if (m_entryId == 0) {
        return result::WrongState;
    }
    refTime = std::max<std::int64_t>(0, refTime);
    const std::string seconds = std::to_string(static_cast<double>(refTime) / kRefTimePerSecond);
    const char* command[] = {"seek", seconds.c_str(), "absolute+exact", nullptr};
    const int error = mpv_command(m_core.get(), command);
    if (error < 0) {
        return ResultFromMpvError(error);
    }
    m_seekTarget = refTime;
    return result::Ok;
}

bool Player::NextNotification(Notification& notification) {
    if (!m_pending.empty()) {
        notification = m_pending.front();
        m_pending.pop_front();
        return true;
    }
    for (;;) {
        const mpv_event* event = mpv_wait_event(m_core.get(), 0);
        if (event->event_id == MPV_EVENT_NONE) {
            return false;
        }
        if (Translate(event, notification)) {
            return true;
        }
    }
}

bool Player::Translate(const void* rawEvent, Notification& out) {
    const auto* event = static_cast<const mpv_event*>(rawEvent);
    switch (event->event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        if (event->reply_userdata != kEofReachedReply) {
            return false;
        }
        const auto* property = static_cast<const mpv_event_property*>(event->data);
        const bool atEnd =
            property->format == MPV_FORMAT_FLAG && *static_cast<const int*>(property->data) != 0;
        const bool reached = atEnd && !m_atEnd;
        m_atEnd = atEnd;
        // Reaching the end while paused (a seek to the end) completes only when run.
        if (reached && m_entryId != 0 && m_state == PlayState::Running) {
            out = {kNotifyComplete, result::Ok, 0};
            return true;
        }
        return false;
    }
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event->data);
        if (m_entryId == 0 || static_cast<std::uint64_t>(end->playlist_entry_id) != m_entryId) {
            return false;
        }
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            m_entryId = 0;
            m_state = PlayState::Stopped; // the file is gone; nothing plays any more
            out = {kNotifyErrorAbort, ResultFromMpvError(end->error), 0};
            return true;
        }
        if (end->reason == MPV_END_FILE_REASON_EOF) {
            m_entryId = 0;
            out = {kNotifyComplete, result::Ok, 0};
            return true;
        }
        return false;
    }
    case MPV_EVENT_VIDEO_RECONFIG: {
        std::int64_t width = 0;
        std::int64_t height = 0;
        if (mpv_get_property(m_core.get(), "dwidth", MPV_FORMAT_INT64, &width) < 0 ||
            mpv_get_property(m_core.get(), "dheight", MPV_FORMAT_INT64, &height) < 0) {
            width = height = 0;
        }
        out = {kNotifyVideoSizeChanged,
               static_cast<std::intptr_t>((width & 0xFFFF) | ((height & 0xFFFF) << 16)), 0};
        return true;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        m_seekTarget.reset();
        return false;
    default:
        return false;
    }
}

} // namespace player
