#pragma once

// TZelkTrackBar: the position bar under the preview. A TbrixTracker that follows a TFilterGraph:
// while the graph plays, a timer moves the thumb once per TimerInterval (the range is then
// 0..length / TimerInterval) and reports position and length in milliseconds through OnTimer;
// pressing the left button pauses a playing graph, releasing it seeks to the thumb and resumes;
// a key that moves the thumb seeks to it at once.
//
// Threads: UI thread only; the timer is a Qt timer of the bar.

#include "controls/brix_tracker.h"
#include "playback/graph/filter_graph.h"
#include "playback/graph/graph_types.h"
#include "playback/graph/media_seeking.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

// Raised when the system refuses a timer.
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TZelkTrackBar : public TbrixTracker, public IEvent {
public:
    using TimerCallback =
        std::function<void(QObject* sender, std::uint32_t currentPos, std::uint32_t stopPos)>;

    explicit TZelkTrackBar(QWidget* parent = nullptr);
    ~TZelkTrackBar() override;

    TFilterGraph* FilterGraph() const { return m_graph; }
    void SetFilterGraph(TFilterGraph* graph);

    // Milliseconds between ticks; 0 runs no timer.
    std::uint32_t TimerInterval() const { return m_interval; }
    void SetInterval(std::uint32_t ms);

    const TimerCallback& OnTimer() const { return m_onTimer; }
    void SetOnTimer(TimerCallback callback);

    bool TimerEnabled() const { return m_timerEnabled; }
    void SetTimerEnabled(bool enabled);

    // IEvent
    void GraphEvent(long event, std::intptr_t param1, std::intptr_t param2) override;
    void ControlEvent(TControlEvent event, int param) override;

protected:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void timerEvent(QTimerEvent* event) override;
    // The keys that move the thumb (arrows, Page Up/Down, Home/End) seek like a released thumb.
    void keyPressEvent(QKeyEvent* event) override;

    // Starts a timer; 0 when the system refuses one.
    virtual int StartTimer(int ms) { return startTimer(ms); }

private:
    void UpdateTimer();
    void Tick();
    void SeekToThumb(); // the graph's position := stop position * Position / Max

    QPointer<TFilterGraph> m_graph;
    std::shared_ptr<IMediaSeeking> m_seeking; // held while the graph is active
    std::uint32_t m_interval = 1000;
    TimerCallback m_onTimer;
    bool m_timerEnabled = false;
    int m_timerId = 0;
    bool m_mouseHeld = false;
    bool m_wasPlaying = false;
};
