#pragma once

// A write-behind ring buffer over an output file that the caller opened and will close.
// Small writes are gathered and reach the file in large blocks; a write that does not fit beside
// what is buffered goes out in one direct call after the buffered bytes.

#include "media/byte_sink.h"

#include <cstdint>
#include <memory>

constexpr std::uint8_t BuffFileWrite = 1;
constexpr std::int32_t OutputBufferSize = 500000;

class CBuffFile {
public:
    // Yields no object when the buffer cannot be allocated. Any mode other than BuffFileWrite
    // makes every operation a no-op.
    static std::unique_ptr<CBuffFile> NewBuffFile(int fileHandle, std::uint8_t mode,
                                                  std::int32_t bufferSize);
    // The same over any sink (tests count and shorten writes with their own sinks).
    static std::unique_ptr<CBuffFile> NewBuffFile(ByteSink& sink, std::uint8_t mode,
                                                  std::int32_t bufferSize);

    // Flushes (its result is lost), frees the buffer; the file stays open.
    ~CBuffFile();
    CBuffFile(const CBuffFile&) = delete;
    CBuffFile& operator=(const CBuffFile&) = delete;

    // Returns the count of bytes taken; anything other than size is a failed write.
    std::int32_t Write(const void* buf, std::int32_t size);
    // 0, or -1 when fewer bytes reached the file than were buffered (the buffer empties anyway).
    std::int32_t Flush();

    std::int32_t DataSize() const { return m_dataSize; }
    std::int32_t Capacity() const { return static_cast<std::int32_t>(m_endBuf - m_buffer.get()); }
    std::int32_t ReadOffset() const { return static_cast<std::int32_t>(m_rdPos - m_buffer.get()); }
    std::int32_t WriteOffset() const { return static_cast<std::int32_t>(m_wrPos - m_buffer.get()); }

private:
    CBuffFile(std::unique_ptr<ByteSink> ownedSink, ByteSink& sink, std::uint8_t mode,
              std::unique_ptr<std::uint8_t[]> buffer, std::int32_t size);
    static std::unique_ptr<CBuffFile> Make(std::unique_ptr<ByteSink> ownedSink, ByteSink& sink,
                                           std::uint8_t mode, std::int32_t bufferSize);
    std::int64_t WriteOut();

    std::unique_ptr<ByteSink> m_ownedSink;
    ByteSink& m_sink;
    std::uint8_t m_mode;
    std::int32_t m_dataSize = 0;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::uint8_t* m_endBuf;
    std::uint8_t* m_rdPos;
    std::uint8_t* m_wrPos;
};
