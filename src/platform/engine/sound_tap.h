#pragma once

// A bounded hand-over of PCM chunks from the render's writing thread to the thread that runs the
// engine: the render puts each chunk it writes into the intermediate, the caller takes them in
// order. When the tap is full the render waits for room, so a caller that falls behind holds the
// render back instead of letting memory grow. Closing it (the render ended or was stopped) ends
// every wait; chunks already in it can still be taken.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class SoundTap {
public:
    explicit SoundTap(std::size_t capacity) : m_capacity(capacity > 0 ? capacity : 1) {}

    // The writing thread: waits for room, then adds a copy of values 16-bit values. False when
    // the tap was closed (the chunk is dropped).
    bool Put(const std::int16_t* pcm, std::size_t values) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_closed || m_chunks.size() < m_capacity; });
        if (m_closed) {
            return false;
        }
        m_chunks.emplace_back(pcm, pcm + values);
        m_changed.notify_all();
        return true;
    }

    // Moves the oldest chunk into pcm; false when none waits.
    bool Take(std::vector<std::int16_t>& pcm) {
        std::lock_guard lock(m_mutex);
        if (m_chunks.empty()) {
            return false;
        }
        pcm = std::move(m_chunks.front());
        m_chunks.pop_front();
        m_changed.notify_all();
        return true;
    }

    // Waits up to timeout for a chunk to take or for the tap to close. True when a chunk waits.
    bool WaitForChunk(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, timeout, [&] { return m_closed || !m_chunks.empty(); });
        return !m_chunks.empty();
    }

    void Close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }

private:
    const std::size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<std::int16_t>> m_chunks;
    bool m_closed = false;
};
