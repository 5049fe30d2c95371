/*
 * TFilterGraph creates a player::Player on activation and destroys it on deactivation. It keeps
 * the own filters, notifiers, track selection, volume and deinterlace settings itself, so they
 * survive between players and are reapplied on Activate and UpdateGraph. Player wake-ups post to
 * m_notify, which runs HandleEvents; that drains the notifications and dispatches each through
 * DoEvent to the notifiers and callbacks. Most operations return false, 0 or an empty result while
 * inactive.
 */
#include "playback/graph/filter_graph.h"

#include "platform/player/player.h"
#include "platform/user_texts/tell_user.h"
#include "playback/errors/ds_error.h"
#include "playback/graph/graph_volume.h"

#include <algorithm>

namespace {

// Graph notification codes dispatched to their own callbacks.
constexpr long EC_COMPLETE = 1;
constexpr long EC_USERABORT = 2;
constexpr long EC_ERRORABORT = 3;
constexpr long EC_STREAM_ERROR_STOPPED = 6;

// Ignores null and already-listed pointers, so each notifier is held once.
template <typename T> void AppendOnce(std::vector<T*>& list, T* item) {
    if (item != nullptr && std::find(list.begin(), list.end(), item) == list.end()) {
        list.push_back(item);
    }
}

// Removes only the first occurrence and reports whether the item was present.
template <typename T> bool Erase(std::vector<T*>& list, T* item) {
    const auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

} // namespace

// m_notify is given a callback that runs HandleEvents on this graph.
TFilterGraph::TFilterGraph(QObject* owner)
    : QObject(owner), m_notify(this, [this] { HandleEvents(); }) {}

TFilterGraph::~TFilterGraph() {
    // An exception escaping a destructor would call std::terminate, so it is routed to the
    // application handler instead.
    try {
        SetActive(false);
    } catch (...) {
        HandleApplicationException();
    }
}

void TFilterGraph::Loaded() {
    if (m_autoCreate) {
        SetActive(true);
    }
}

void TFilterGraph::SetActive(bool active) {
    // Returning early for an unchanged state keeps Activate and Deactivate from running twice.
    if (active == Active()) {
        return;
    }
    if (active) {
        Activate();
    } else {
        Deactivate();
    }
}

void TFilterGraph::Activate() {
    // gmNormal and gmDVD both play files (DVD VOB files included) the same way; there is no
    // capture graph on this platform.
    if (m_mode == gmCapture) {
        CheckDSError(result::NotImplemented);
    }
    // The player is created into a local, so when Create fails and CheckDSError throws, m_player
    // is left as it was.
    std::unique_ptr<player::Player> created;
    CheckDSError(player::Player::Create(
        m_logFile, [this] { m_notify.Post(); }, created));
    m_player = std::move(created);
    m_player->SelectTracks(m_tracks); // no file yet: only the sound and subtitle ids
    // GraphEdit: there is no running-object table to register in; the flag is only kept.
    for (IFilter* filter : std::vector<IFilter*>(m_filters)) {
        AddOwnFilter(filter);
    }
    if (OnActivate) {
        OnActivate(this);
    }
    // OnActivate runs before the notifiers hear ceActive with 1; Deactivate sends 0 while the
    // player still exists.
    BroadcastControl(ceActive, 1);
}

void TFilterGraph::Deactivate() {
    BroadcastControl(ceActive, 0);
    for (IFilter* filter : std::vector<IFilter*>(m_filters)) {
        RemoveOwnFilter(filter);
    }
    m_player.reset(); // ends libmpv's threads; no wake-up follows
}

void TFilterGraph::SetMode(TGraphMode mode) {
    if (mode == m_mode) {
        return;
    }
    // Reactivation happens only if the graph was active, and it uses the new mode's Activate path.
    const bool wasActive = Active();
    SetActive(false);
    m_mode = mode;
    SetActive(wasActive);
}

void TFilterGraph::SetLinearVolume(bool linearVolume) {
    m_linearVolume = linearVolume;
    ApplyVolume();
}

void TFilterGraph::AddOwnFilter(IFilter* filter) {
    // libmpv lists no filters by name, so GetName is not needed to add one.
    filter->NotifyFilter(foAdding, 0);
    if (player::Filter* platformFilter = filter->GetFilter()) {
        m_player->AddFilter(*platformFilter); // the answer is not examined
    }
    filter->NotifyFilter(foAdded, 0);
}

void TFilterGraph::RemoveOwnFilter(IFilter* filter) {
    filter->NotifyFilter(foRemoving, 0);
    if (player::Filter* platformFilter = filter->GetFilter()) {
        m_player->RemoveFilter(*platformFilter);
    }
    filter->NotifyFilter(foRemoved, 0);
}

void TFilterGraph::InsertFilter(IFilter* filter) {
    if (filter == nullptr ||
        std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end()) {
        return;
    }
    m_filters.push_back(filter);
    // An inactive graph only records the filter; the next Activate joins it.
    if (Active()) {
        AddOwnFilter(filter);
    }
}

void TFilterGraph::RemoveFilter(IFilter* filter) {
    if (!Erase(m_filters, filter)) {
        return;
    }
    if (Active()) {
        RemoveOwnFilter(filter);
    }
}

void TFilterGraph::InsertEventNotifier(IEvent* notifier) {
    AppendOnce(m_notifiers, notifier);
}

void TFilterGraph::RemoveEventNotifier(IEvent* notifier) {
    Erase(m_notifiers, notifier);
}

void TFilterGraph::BroadcastControl(TControlEvent event, int param) {
    // A copy: a notifier may detach itself while it is told.
    for (IEvent* notifier : std::vector<IEvent*>(m_notifiers)) {
        notifier->ControlEvent(event, param);
    }
}

ResultCode TFilterGraph::RenderFile(const std::string& path) {
    if (!Active()) {
        return result::False;
    }
    BroadcastControl(ceFileRendering, 0);
    // A failing load throws here, so ceFileRendering has already gone out but UpdateGraph and
    // ceFileRendered are skipped.
    const ResultCode code = CheckDSError(m_player->Load(path));
    UpdateGraph();
    BroadcastControl(ceFileRendered, 0);
    return code;
}

void TFilterGraph::SelectTracks(const player::TrackSelection& tracks) {
    // The selection is stored even while inactive, so Activate can hand it to the next player.
    m_tracks = tracks;
    if (Active()) {
        CheckDSError(m_player->SelectTracks(tracks));
    }
}

std::string TFilterGraph::PlayerProperty(const std::string& name) const {
    return Active() ? m_player->PropertyText(name) : std::string();
}

void TFilterGraph::UpdateGraph() {
    // Balance (centred) and rate (normal speed) are never changed, and a new player starts so.
    ApplyVolume();
    if (Active()) {
        m_player->SetDeinterlace(m_deinterlace);
    }
}

void TFilterGraph::SetDeinterlace(bool on) {
    m_deinterlace = on;
    if (Active()) {
        m_player->SetDeinterlace(on);
    }
}

bool TFilterGraph::Deinterlacing() const {
    return Active() ? m_player->Deinterlacing() : m_deinterlace;
}

bool TFilterGraph::Play() {
    if (!Active()) {
        return false;
    }
    BroadcastControl(cePlay, 0);
    // Play accepts any success code, while Pause and Stop return true only for exactly result::Ok.
    return result::Succeeded(CheckDSError(m_player->Run()));
}

bool TFilterGraph::Pause() {
    if (!Active()) {
        return false;
    }
    BroadcastControl(cePause, 0);
    return CheckDSError(m_player->Pause()) == result::Ok;
}

bool TFilterGraph::Stop() {
    if (!Active()) {
        return false;
    }
    BroadcastControl(ceStop, 0);
    return CheckDSError(m_player->Stop()) == result::Ok;
}

TGraphState TFilterGraph::GetState() const {
    if (!Active()) {
        return gsUninitialized;
    }
    switch (m_player->State()) {
    case player::PlayState::Stopped:
        return gsStopped;
    case player::PlayState::Paused:
        return gsPaused;
    case player::PlayState::Running:
        return gsPlaying;
    }
    // Reached only for a state value outside the three listed cases.
    return gsUninitialized;
}

void TFilterGraph::SetVolume(int volume) {
    // For example, 12000 becomes 10000 and -5 becomes 0.
    m_volume = std::clamp(volume, 0, 10000);
    ApplyVolume();
}

void TFilterGraph::ApplyVolume() {
    if (!Active()) {
        return;
    }
    // In non-linear mode the stored 0..10000 becomes -10000..0; for example, 7500 is sent as
    // -2500. In linear mode the value goes through SetBasicAudioVolume instead.
    m_player->SetVolume(m_linearVolume ? SetBasicAudioVolume(m_volume) : m_volume - 10000);
}

double TFilterGraph::OutputVolume() const {
    return Active() ? m_player->OutputVolume() : 0.0;
}

void TFilterGraph::SetPosition(int ms) {
    std::shared_ptr<IMediaSeeking> seeking;
    // When QueryInterface reports a failure, the seek is dropped without notice.
    if (result::Failed(QueryInterface(seeking))) {
        return;
    }
    std::int64_t position = MiliSecToRefTime(ms);
    // Only the current position is set; the stop position is left untouched.
    seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                          AM_SEEKING_NoPositioning);
}

int TFilterGraph::GetPosition() const {
    std::int64_t position = 0;
    // An inactive graph and a failed read both give 0.
    if (!Active() || result::Failed(m_player->GetCurrentPosition(position))) {
        return 0;
    }
    return RefTimeToMiliSec(position);
}

bool TFilterGraph::SeekPending() const {
    return Active() && m_player->SeekPending();
}

int TFilterGraph::GetDuration() const {
    std::int64_t duration = 0;
    if (!Active() || result::Failed(m_player->GetDuration(duration))) {
        return 0;
    }
    return RefTimeToMiliSec(duration);
}

void TFilterGraph::ClearGraph() {
    if (!Active()) {
        return;
    }
    // Stop sends ceStop to the notifiers before the file is unloaded.
    Stop();
    // Closing the file takes out everything but the own filters, which stay joined.
    CheckDSError(m_player->Unload());
}

ResultCode TFilterGraph::QueryInterface(std::shared_ptr<IMediaSeeking>& seeking) {
    if (!Active()) {
        seeking.reset();
        return result::NoInterface;
    }
    seeking = MakeMediaSeeking(m_player);
    return result::Ok;
}

void TFilterGraph::HandleEvents() {
    // The UI thread, one queued call per burst of libmpv wake-ups.
    try {
        player::Notification notification;
        // m_player is tested on every pass because a dispatched handler may deactivate the graph
        // and reset the player.
        while (m_player && m_player->NextNotification(notification)) {
            DoEvent(notification.code, notification.param1, notification.param2);
        }
    } catch (...) {
        HandleApplicationException();
        // What is still queued waits for the next call; make sure there is one.
        m_notify.Post();
    }
}

void TFilterGraph::DoEvent(long code, std::intptr_t param1, std::intptr_t param2) {
    // Each event goes to the notifiers first (over a copy of the list), then to OnDSEvent, then to
    // the callback for its code.
    for (IEvent* notifier : std::vector<IEvent*>(m_notifiers)) {
        notifier->GraphEvent(code, param1, param2);
    }
    if (OnDSEvent) {
        OnDSEvent(this, code, param1, param2);
    }
    switch (code) {
    case EC_COMPLETE:
        if (OnGraphComplete) {
            // param1 carries the result code, and param2 is reinterpreted as a player::Filter
            // pointer.
            OnGraphComplete(this, static_cast<ResultCode>(param1),
                            reinterpret_cast<player::Filter*>(param2));
        }
        break;
    case EC_USERABORT:
        if (OnGraphUserAbort) {
            OnGraphUserAbort(this);
        }
        break;
    case EC_ERRORABORT:
        if (OnGraphErrorAbort) {
            OnGraphErrorAbort(this, static_cast<ResultCode>(param1));
        }
        break;
    case EC_STREAM_ERROR_STOPPED:
        if (OnGraphStreamErrorStopped) {
            // Both parameters are narrowed from std::intptr_t to int for this callback.
            OnGraphStreamErrorStopped(this, static_cast<int>(param1), static_cast<int>(param2));
        }
        break;
    default:
        break;
    }
}
