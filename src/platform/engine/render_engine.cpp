/*
 * Keeps a render plan built by ConnectFrontEnd and marked up by RenderGroup, then hands it to a
 * worker thread that Run starts with RunRender. The worker shares a RenderProgress with the
 * position object and the caller: its position feeds the progress timer, and its stop flag ends
 * the render. The worker stores its completion code and error text under the mutex and signals
 * `done`; GetState, WaitForCompletion and GetErrorText read them under the same lock. Stop joins
 * the worker, and ConnectFrontEnd or ScrapIt reset the per-run flags so the engine can run again.
 */
#include "platform/engine/render_engine.h"

#include "platform/encoders/video_compressor.h"
#include "platform/engine/render_plan.h"
#include "platform/engine/render_worker.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// What the progress timer reads; shared with the worker, so it outlives the engine if held.
class RenderSeekingImpl : public IRenderPosition {
public:
    RenderSeekingImpl(std::int64_t duration, std::shared_ptr<RenderProgress> progress)
        : m_duration(duration), m_progress(std::move(progress)) {}
    ResultCode GetDuration(std::int64_t& duration) override {
        duration = m_duration;
        return result::Ok;
    }
    // The worker's last stored position; since the progress object is shared, it keeps its final
    // value after the render ends.
    ResultCode GetCurrentPosition(std::int64_t& position) override {
        position = m_progress->position.load();
        return result::Ok;
    }

private:
    std::int64_t m_duration;
    std::shared_ptr<RenderProgress> m_progress;
};

} // namespace

struct RenderEngine::Impl {
    bool connected = false;
    RenderPlan plan;
    std::shared_ptr<RenderProgress> progress;
    std::shared_ptr<RenderSeekingImpl> seeking;
    std::shared_ptr<SoundTap> tap; // also in progress once the render runs

    std::thread worker;
    std::mutex mutex;
    std::condition_variable done;
    // Running means started && !finished; the worker sets finished, eventCode and errorText only
    // under the mutex, while started changes only on the calling thread.
    bool started = false;
    bool finished = false;
    long eventCode = 0;
    std::string errorText;

    void Join() {
        if (worker.joinable()) {
            worker.join();
        }
    }
};

RenderEngine::RenderEngine() : m_impl(std::make_unique<Impl>()) {}

RenderEngine::~RenderEngine() {
    Stop();
}

ResultCode RenderEngine::ConnectFrontEnd(const Timeline& timeline) {
    if (GetState() == RenderState::Running) {
        return result::WrongState;
    }
    if (timeline.GetGroupCount() == 0) {
        return result::InvalidArgument;
    }
    // Joins a worker that has finished but was never joined: a later Run assigning to a
    // still-joinable std::thread would call std::terminate.
    Stop();
    // MakeRenderPlan leaves outputPath empty, so a path set before reconnecting is carried over.
    std::string output = m_impl->plan.outputPath;
    m_impl->plan = MakeRenderPlan(timeline);
    m_impl->plan.outputPath = output;
    m_impl->connected = true;
    // A fresh progress, with its stop flag clear and position 0, so a position object still held
    // from the last run keeps its final values.
    m_impl->progress = std::make_shared<RenderProgress>();
    m_impl->tap.reset();
    // Comes after plan and connected are set, since GetDuration reads both.
    m_impl->seeking = std::make_shared<RenderSeekingImpl>(GetDuration(), m_impl->progress);
    m_impl->started = false;
    m_impl->finished = false;
    m_impl->eventCode = 0;
    m_impl->errorText.clear();
    return result::Ok;
}

int RenderEngine::GetGroupCount() const {
    return m_impl->connected ? static_cast<int>(m_impl->plan.groups.size()) : 0;
}

ResultCode RenderEngine::SetOutputFileName(const std::string& path) {
    if (GetState() == RenderState::Running) {
        return result::WrongState;
    }
    if (path.empty()) {
        return result::InvalidArgument;
    }
    m_impl->plan.outputPath = path;
    return result::Ok;
}

ResultCode RenderEngine::RenderGroup(int group, std::shared_ptr<VideoCompressor> compressor) {
    if (GetState() == RenderState::Running) {
        return result::WrongState;
    }
    if (group < 0 || group >= GetGroupCount()) {
        return result::InvalidArgument;
    }
    // A reference into plan.groups, valid until the plan is replaced by ConnectFrontEnd or
    // ScrapIt.
    PlanGroup& g = m_impl->plan.groups[static_cast<size_t>(group)];
    if (g.major == MajorType::Video) {
        if (!compressor) {
            return result::NotConnected;
        }
        // One picture stream per file: a second video group cannot be rendered as well.
        for (const PlanGroup& other : m_impl->plan.groups) {
            if (&other != &g && other.rendered && other.major == MajorType::Video) {
                return result::NotConnected;
            }
        }
        g.compressor = std::move(compressor);
    } else if (g.major == MajorType::Audio) {
        // Only one audio group per file, as for video; giving the same group again is allowed.
        for (const PlanGroup& other : m_impl->plan.groups) {
            if (&other != &g && other.rendered && other.major == MajorType::Audio) {
                return result::NotConnected;
            }
        }
    } else {
        // A group of any other major type cannot be put into the file.
        return result::InvalidArgument;
    }
    g.rendered = true;
    return result::Ok;
}

std::shared_ptr<IRenderPosition> RenderEngine::GetSeeking() const {
    return m_impl->seeking;
}

std::int64_t RenderEngine::GetDuration() const {
    // Seconds to 100-ns units, rounded: 12.5 s gives 125000000.
    return m_impl->connected ? static_cast<std::int64_t>(std::llround(m_impl->plan.duration * 1e7))
                             : 0;
}

ResultCode RenderEngine::TapSound(std::size_t capacity) {
    if (GetState() == RenderState::Running) {
        return result::WrongState;
    }
    m_impl->tap = std::make_shared<SoundTap>(capacity);
    return result::Ok;
}

bool RenderEngine::TakeSound(std::vector<std::int16_t>& pcm) {
    return m_impl->tap && m_impl->tap->Take(pcm);
}

ResultCode RenderEngine::Run() {
    Impl& d = *m_impl;
    // started stays true after the render ends, so running again needs ConnectFrontEnd or ScrapIt
    // first.
    if (d.started) {
        return result::WrongState;
    }
    bool anyRendered = false;
    for (const PlanGroup& g : d.plan.groups) {
        anyRendered = anyRendered || g.rendered;
    }
    if (!d.connected || d.plan.outputPath.empty() || !anyRendered) {
        return result::NotConnected;
    }
    // The tap reaches the worker only here, so TapSound may come any time before Run.
    d.progress->soundTap = d.tap;
    d.started = true;
    d.finished = false;
    // The lambda holds d by reference; the destructor's Stop joins before Impl goes away.
    d.worker = std::thread([&d] {
        std::string error;
        long code = RunRender(d.plan, *d.progress, error);
        std::lock_guard lock(d.mutex);
        d.eventCode = code;
        // Error text is kept only for EC_ERRORABORT, so GetErrorText is empty otherwise.
        d.errorText = code == EC_ERRORABORT ? error : std::string();
        d.finished = true;
        d.done.notify_all();
    });
    return result::Ok;
}

ResultCode RenderEngine::Stop() {
    Impl& d = *m_impl;
    // Before the first ConnectFrontEnd there is no progress to flag.
    if (d.progress) {
        d.progress->stop = true;
    }
    if (d.tap) {
        d.tap->Close(); // a render waiting for room goes on to its stop
    }
    // Blocks until RunRender returns, however it ended.
    d.Join();
    return result::Ok;
}

RenderState RenderEngine::GetState() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->started && !m_impl->finished ? RenderState::Running : RenderState::Stopped;
}

ResultCode RenderEngine::WaitForCompletion(long timeoutMs, long* eventCode) {
    Impl& d = *m_impl;
    *eventCode = 0;
    auto timeout = std::chrono::milliseconds(std::max(0L, timeoutMs));
    if (d.tap && d.started) {
        // Sound to take ends the wait early; a closed tap means the render is ending, so the
        // rest of the time is waited for below.
        const auto start = std::chrono::steady_clock::now();
        if (d.tap->WaitForChunk(timeout)) {
            timeout = std::chrono::milliseconds(0);
        } else {
            // Whatever the chunk wait used is subtracted: a 250 ms wait whose tap closes after 40
            // ms waits at most 210 ms more for the end.
            timeout -= std::min(timeout, std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - start));
        }
    }
    std::unique_lock lock(d.mutex);
    if (!d.started) {
        return result::WrongState;
    }
    // With a zero timeout this only looks at finished, returning Timeout while the render runs.
    if (!d.done.wait_for(lock, timeout, [&] { return d.finished; })) {
        return result::Timeout;
    }
    *eventCode = d.eventCode;
    return result::Ok;
}

std::string RenderEngine::GetErrorText() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->errorText;
}

// Stop joins the worker before the plan it reads is replaced; the old position object and progress
// stay until the next ConnectFrontEnd.
void RenderEngine::ScrapIt() {
    Stop();
    Impl& d = *m_impl;
    d.plan = RenderPlan{};
    d.tap.reset();
    d.connected = false;
    d.started = false;
    d.finished = false;
    d.eventCode = 0;
    d.errorText.clear();
}
