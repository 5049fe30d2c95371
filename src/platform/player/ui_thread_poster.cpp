#include "platform/player/ui_thread_poster.h"

#include <QMetaObject>

namespace player {

UiThreadPoster::UiThreadPoster(QObject* context, std::function<void()> handler)
    : m_context(context), m_handler(std::move(handler)) {}

void UiThreadPoster::Post() {
    if (m_pending.exchange(true)) {
        return; // a call is already queued and has not started yet
    }
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_pending = false;
            m_handler();
        },
        Qt::QueuedConnection);
}

} // namespace player
