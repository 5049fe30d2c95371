/*
 * Binds a slider to a TFilterGraph as its event notifier. ControlEvent takes or drops the seeking
 * interface on ceActive and starts or stops the Qt timer on play, pause and stop. Each tick reads
 * duration and position through that interface and moves the thumb. A mouse drag pauses a playing
 * graph; the release, or a thumb-moving key, seeks through SeekToThumb. m_seeking is the only
 * route to the player, so with no active graph ticks and seeks do nothing.
 */
#include "playback/trackbar/zelk_track_bar.h"

#include "platform/user_texts/tell_user.h"
#include "platform/user_texts/user_texts.h"

#include <QKeyEvent>
#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr long EC_CLOCK_CHANGED = 13;

} // namespace

TZelkTrackBar::TZelkTrackBar(QWidget* parent) : TbrixTracker(parent) {}

// Disabling first keeps any later UpdateTimer from starting a timer again; the bar then leaves the
// graph's notifiers before the seeking interface is dropped.
TZelkTrackBar::~TZelkTrackBar() {
    m_timerEnabled = false;
    if (m_timerId != 0) {
        killTimer(m_timerId);
    }
    SetFilterGraph(nullptr);
    m_seeking.reset();
}

void TZelkTrackBar::SetFilterGraph(TFilterGraph* graph) {
    if (graph == m_graph) {
        return;
    }
    // The old graph's seeking interface stays in m_seeking until a ceActive event replaces or
    // drops it.
    if (m_graph) {
        m_graph->RemoveEventNotifier(this);
    }
    if (graph != nullptr) {
        graph->InsertEventNotifier(this);
    }
    m_graph = graph;
    // The seeking interface is taken when the graph activates.
}

void TZelkTrackBar::SetInterval(std::uint32_t ms) {
    m_interval = ms;
    UpdateTimer();
}

void TZelkTrackBar::SetOnTimer(TimerCallback callback) {
    m_onTimer = std::move(callback);
    UpdateTimer();
}

void TZelkTrackBar::SetTimerEnabled(bool enabled) {
    if (enabled == m_timerEnabled) {
        return;
    }
    m_timerEnabled = enabled;
    UpdateTimer();
}

void TZelkTrackBar::UpdateTimer() {
    // The timer is always killed and restarted, so a new interval or callback starts a full period
    // at once. An interval above INT_MAX is clamped, so 0xFFFFFFFF ms becomes 2147483647.
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    if (m_interval != 0 && m_timerEnabled) {
        m_timerId = StartTimer(static_cast<int>(std::min<std::uint32_t>(m_interval, INT_MAX)));
        if (m_timerId == 0) {
            // The old timer is already gone and m_timerId is 0 here, so after this throw no timer
            // runs although m_timerEnabled stays true.
            throw EOutOfResources(user_text::NoTimers);
        }
    }
}

void TZelkTrackBar::ControlEvent(TControlEvent event, int param) {
    switch (event) {
    case cePlay:
        // Playing starts the timer only while the bar itself is enabled.
        SetTimerEnabled(isEnabled());
        break;
    case cePause:
    case ceStop:
        SetTimerEnabled(false);
        break;
    case ceActive:
        // ceActive with param 1 takes a fresh interface, or none if QueryInterface fails. Any
        // other param drops it, after which Tick and SeekToThumb do nothing.
        if (param == 1 && m_graph) {
            m_graph->QueryInterface(m_seeking);
        } else {
            m_seeking.reset();
        }
        break;
    default:
        break;
    }
}

void TZelkTrackBar::GraphEvent(long event, std::intptr_t, std::intptr_t) {
    // On a clock change the graph is moved back to position 0.
    if (event != EC_CLOCK_CHANGED || !m_seeking) {
        return;
    }
    std::int64_t duration = 0;
    m_seeking->GetDuration(duration);
    std::int64_t start = 0;
    m_seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr,
                            AM_SEEKING_NoPositioning);
}

void TZelkTrackBar::timerEvent(QTimerEvent* event) {
    // Timers the bar did not start belong to the base class.
    if (event->timerId() != m_timerId) {
        TbrixTracker::timerEvent(event);
        return;
    }
    // Exceptions are caught here so that none leaves Qt's event handler; they go to the
    // application's handler.
    try {
        Tick();
    } catch (...) {
        HandleApplicationException();
    }
}

void TZelkTrackBar::Tick() {
    // No update while the left button holds the thumb, so the timer does not pull it from under
    // the mouse; an interval of 0 would also divide by zero below.
    if (m_mouseHeld || !m_seeking || m_interval == 0) {
        return;
    }
    std::int64_t duration = 0;
    std::int64_t position = 0;
    if (result::Failed(m_seeking->GetDuration(duration)) ||
        result::Failed(m_seeking->GetCurrentPosition(position))) {
        return;
    }
    // 100-ns units become milliseconds and are then divided by the interval. A 95 000 ms file at
    // 1000 ms gives Maximum 95, and a position of 12 345 ms gives Value 12 by integer division.
    const auto length = static_cast<std::uint32_t>(duration / 10000);
    const auto current = static_cast<std::uint32_t>(position / 10000);
    // These setters do not raise OnChange; a Max not above Min is ignored by the slider.
    SetMinimum(0);
    SetMaximum(static_cast<int>(length / m_interval));
    SetValue(static_cast<double>(current / m_interval));
    if (m_onTimer) {
        m_onTimer(this, current, length);
    }
}

void TZelkTrackBar::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TbrixTracker::MouseDown(button, shift, x, y);
    if (button != Qt::LeftButton) {
        return;
    }
    // m_wasPlaying is set only when this press paused the graph, so MouseUp resumes only what it
    // paused.
    m_mouseHeld = true;
    try {
        if (m_graph && m_graph->GetState() == gsPlaying) {
            m_wasPlaying = true;
            m_graph->Pause();
        }
    } catch (...) {
        HandleApplicationException();
    }
}

void TZelkTrackBar::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TbrixTracker::MouseUp(button, shift, x, y);
    if (button == Qt::LeftButton) {
        try {
            // The seek comes before Play, so playback resumes from the thumb.
            SeekToThumb();
            if (m_graph && m_wasPlaying) {
                m_graph->Play();
            }
        } catch (...) {
            HandleApplicationException();
        }
    }
    // Whatever happened, the drag is over.
    m_mouseHeld = false;
    m_wasPlaying = false;
}

void TZelkTrackBar::SeekToThumb() {
    std::int64_t stop = 0;
    if (m_seeking && Max() != 0 && result::Succeeded(m_seeking->GetStopPosition(stop))) {
        // Stop 600 000 000 (60 s), Position 30 and Max 60 give a target of 300 000 000 (30 s); a
        // Max of 0 is excluded because it would be the divisor.
        std::int64_t target = std::llround(static_cast<double>(stop) * Position() / Max());
        m_seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                AM_SEEKING_NoPositioning);
    }
}

void TZelkTrackBar::keyPressEvent(QKeyEvent* event) {
    // Keys that leave the thumb where it was cause no seek.
    const double before = Position();
    TbrixTracker::keyPressEvent(event);
    if (Position() == before) {
        return;
    }
    // A key press is a whole movement, pressed and released at once: the player follows it as
    // it follows a released thumb. A playing graph goes on playing from there.
    try {
        SeekToThumb();
    } catch (...) {
        HandleApplicationException();
    }
}
