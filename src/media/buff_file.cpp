/*
 * Gathers writes in one fixed buffer and passes them to a ByteSink in large blocks: either a
 * FileSink made over a descriptor and owned here, or a sink the caller keeps alive. Write copies
 * into free space, or drains the buffer through WriteOut when the new bytes do not fit and then
 * sends them directly. Flush and the destructor drain the rest. WriteOut puts both positions back
 * at the buffer start whatever the sink returned, so bytes from a failed drain are dropped.
 */
#include "media/buff_file.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

CBuffFile::CBuffFile(std::unique_ptr<ByteSink> ownedSink, ByteSink& sink, std::uint8_t mode,
                     std::unique_ptr<std::uint8_t[]> buffer, std::int32_t size)
    : m_ownedSink(std::move(ownedSink)), m_sink(sink), m_mode(mode), m_buffer(std::move(buffer)),
      m_endBuf(m_buffer.get() + size), m_rdPos(m_buffer.get()), m_wrPos(m_buffer.get()) {}

std::unique_ptr<CBuffFile> CBuffFile::Make(std::unique_ptr<ByteSink> ownedSink, ByteSink& sink,
                                           std::uint8_t mode, std::int32_t bufferSize) {
    if (bufferSize <= 0) {
        return nullptr;
    }
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[bufferSize]);
    if (!buffer) {
        return nullptr;
    }
    return std::unique_ptr<CBuffFile>(
        new CBuffFile(std::move(ownedSink), sink, mode, std::move(buffer), bufferSize));
}

std::unique_ptr<CBuffFile> CBuffFile::NewBuffFile(int fileHandle, std::uint8_t mode,
                                                  std::int32_t bufferSize) {
    auto sink = std::make_unique<FileSink>(fileHandle);
    // The reference is taken before the move; the FileSink stays where it was allocated, so the
    // reference stays valid once the unique_ptr is handed over.
    ByteSink& ref = *sink;
    return Make(std::move(sink), ref, mode, bufferSize);
}

std::unique_ptr<CBuffFile> CBuffFile::NewBuffFile(ByteSink& sink, std::uint8_t mode,
                                                  std::int32_t bufferSize) {
    return Make(nullptr, sink, mode, bufferSize);
}

CBuffFile::~CBuffFile() {
    Flush();
}

std::int32_t CBuffFile::Write(const void* buf, std::int32_t size) {
    assert(buf != NULL && size >= 0 && "buf != NULL && size >= 0");
    if (size <= 0 || m_mode != BuffFileWrite) {
        return 0;
    }
    // With a 500000-byte buffer holding 499990 bytes, a 20-byte write finds 10 free, so the 499990
    // go out first and the 20 follow in a sink call of their own.
    if (Capacity() - m_dataSize < size) {
        if (m_dataSize > 0) {
            const std::int32_t buffered = m_dataSize;
            const std::int64_t written = WriteOut();
            // Cleared before the check, so a short drain still empties the buffer, and the write
            // reports 0 bytes taken.
            m_dataSize = 0;
            if (written != buffered) {
                return 0;
            }
        }
        // One direct call, never split, even when the bytes would fit now.
        return static_cast<std::int32_t>(m_sink.Write(buf, size));
    }
    const auto* in = static_cast<const std::uint8_t*>(buf);
    const std::int32_t first =
        std::min<std::int32_t>(size, static_cast<std::int32_t>(m_endBuf - m_wrPos));
    std::memcpy(m_wrPos, in, first);
    if (first < size) {
        std::memcpy(m_buffer.get(), in + first, size - first);
        m_wrPos = m_buffer.get() + (size - first);
    } else {
        m_wrPos += first;
    }
    if (m_wrPos == m_endBuf) {
        m_wrPos = m_buffer.get();
    }
    m_dataSize += size;
    return size;
}

std::int64_t CBuffFile::WriteOut() {
    // When the read position is behind the write position, the data is one run. Otherwise,
    // including a full buffer where the two meet, the run up to the buffer end goes first and the
    // remainder comes from the front.
    const std::int32_t first =
        m_rdPos < m_wrPos ? m_dataSize : static_cast<std::int32_t>(m_endBuf - m_rdPos);
    std::int64_t total = m_sink.Write(m_rdPos, first);
    if (first < m_dataSize && total == first) {
        const std::int64_t rest = m_sink.Write(m_buffer.get(), m_dataSize - first);
        total = rest < 0 ? rest : total + rest;
    }
    m_rdPos = m_wrPos = m_buffer.get();
    return total;
}

std::int32_t CBuffFile::Flush() {
    if (m_mode != BuffFileWrite || m_dataSize <= 0) {
        return 0;
    }
    const std::int32_t buffered = m_dataSize;
    const std::int64_t written = WriteOut();
    m_dataSize = 0;
    return written == buffered ? 0 : -1;
}
