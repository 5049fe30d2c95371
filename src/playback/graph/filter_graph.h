#pragma once

// TFilterGraph: the non-visual component that owns the preview player (one libmpv instance per
// activation), delivers its notifications on the UI thread and links the components that follow
// it (the video window, the position bar).
//
// Threads: everything runs on the thread that owns the component (the UI thread). libmpv's
// wake-up only posts one queued call (player::UiThreadPoster), whose handler drains every pending
// notification here; so notifiers and callbacks never run on libmpv's threads.

#include "platform/player/track_selection.h"
#include "platform/player/ui_thread_poster.h"
#include "platform/result/result_code.h"
#include "playback/graph/graph_types.h"
#include "playback/graph/media_seeking.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace player {
class Player;
}

class TFilterGraph : public QObject {
public:
    explicit TFilterGraph(QObject* owner = nullptr);
    ~TFilterGraph() override;

    // Published properties.
    const std::string& LogFile() const { return m_logFile; }
    void SetLogFile(const std::string& logFile) { m_logFile = logFile; }
    bool Active() const { return m_player != nullptr; }
    void SetActive(bool active);
    bool AutoCreate() const { return m_autoCreate; }
    void SetAutoCreate(bool autoCreate) { m_autoCreate = autoCreate; }
    TGraphMode Mode() const { return m_mode; }
    void SetMode(TGraphMode mode);
    bool GraphEdit() const { return m_graphEdit; }
    void SetGraphEdit(bool graphEdit) { m_graphEdit = graphEdit; }
    bool LinearVolume() const { return m_linearVolume; }
    void SetLinearVolume(bool linearVolume);

    // Loading from the stored form has finished: activates when AutoCreate is set.
    void Loaded();

    // Loads a file and waits until it is ready; a failure raises EDirectShowException. Inactive:
    // nothing happens and the result is 1.
    ResultCode RenderFile(const std::string& path);
    bool Play();
    bool Pause();
    bool Stop();
    TGraphState GetState() const;
    // 0..10000, kept across graphs and re-applied after each render.
    void SetVolume(int volume);
    int Volume() const { return m_volume; }
    // What the player applies now, on its own scale 0..100 (0 silence); 0 while inactive.
    double OutputVolume() const;
    // Whether the player deinterlaces the pictures marked interlaced; kept across graphs.
    void SetDeinterlace(bool on);
    bool Deinterlacing() const;
    void SetPosition(int ms);
    // While a seek is pending, the position of its target.
    int GetPosition() const;
    // True from a seek until the player has carried it out; false while inactive.
    bool SeekPending() const;
    int GetDuration() const;
    void ClearGraph();

    // The sound and subtitles played, now and in every file rendered later (kept while inactive).
    // A subtitle file that cannot be shown raises, the file keeps playing.
    void SelectTracks(const player::TrackSelection& tracks);
    const player::TrackSelection& SelectedTracks() const { return m_tracks; }
    // What the player says about what it plays ("current-tracks/audio/lang", "sub-text"); empty
    // while inactive.
    std::string PlayerProperty(const std::string& name) const;

    // The graph's seeking interface; fails (and gives none) while inactive.
    ResultCode QueryInterface(std::shared_ptr<IMediaSeeking>& seeking);

    void InsertFilter(IFilter* filter);
    void RemoveFilter(IFilter* filter);
    void InsertEventNotifier(IEvent* notifier);
    void RemoveEventNotifier(IEvent* notifier);

    // Notification callbacks, called on the UI thread after the event notifiers.
    std::function<void(QObject* sender)> OnActivate;
    std::function<void(QObject* sender, long code, std::intptr_t param1, std::intptr_t param2)>
        OnDSEvent;
    std::function<void(QObject* sender, ResultCode result, player::Filter* renderer)>
        OnGraphComplete;
    std::function<void(QObject* sender)> OnGraphUserAbort;
    std::function<void(QObject* sender, ResultCode result)> OnGraphErrorAbort;
    std::function<void(QObject* sender, int operation, int value)> OnGraphStreamErrorStopped;

private:
    void Activate();
    void Deactivate();
    void AddOwnFilter(IFilter* filter);
    void RemoveOwnFilter(IFilter* filter);
    void BroadcastControl(TControlEvent event, int param);
    void UpdateGraph();
    void ApplyVolume();
    void HandleEvents();
    void DoEvent(long code, std::intptr_t param1, std::intptr_t param2);

    std::string m_logFile;
    bool m_autoCreate = false;
    TGraphMode m_mode = gmNormal;
    bool m_graphEdit = false;
    bool m_linearVolume = true;
    int m_volume = 10000;
    bool m_deinterlace = false;
    player::TrackSelection m_tracks;
    std::vector<IFilter*> m_filters;
    std::vector<IEvent*> m_notifiers;
    player::UiThreadPoster m_notify;
    std::shared_ptr<player::Player> m_player; // the graph; null while inactive
};
