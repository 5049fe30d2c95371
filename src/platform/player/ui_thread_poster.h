#pragma once

// Hands a notification from libmpv's threads to the thread of a Qt object (the UI thread).
//
// libmpv calls its wake-up and frame-update callbacks on its own threads and forbids calling back
// into it from there; the widgets may only be touched on the UI thread. So the callbacks do nothing
// but Post(): it sets an atomic flag and, when the flag was clear, queues one call of the handler
// on the context object's thread. The handler runs there, after the flag was cleared, and drains
// everything that is pending, so a burst of callbacks costs one queued call.

#include <QObject>

#include <atomic>
#include <functional>

namespace player {

class UiThreadPoster {
public:
    // The handler runs on context's thread; context must outlive every thread that may Post().
    UiThreadPoster(QObject* context, std::function<void()> handler);
    UiThreadPoster(const UiThreadPoster&) = delete;
    UiThreadPoster& operator=(const UiThreadPoster&) = delete;

    // Safe from any thread: touches only the flag and Qt's thread-safe event queue.
    void Post();

private:
    QObject* m_context;
    std::function<void()> m_handler;
    std::atomic<bool> m_pending{false};
};

} // namespace player
