/*
 * Passes each block to one POSIX write, which is retried only when a signal interrupts it first.
 */
#include "media/byte_sink.h"

#include <cerrno>
#include <unistd.h>

std::int64_t FileSink::Write(const void* data, std::int64_t size) {
    ssize_t written = 0;
    do {
        written = ::write(m_fd, data, static_cast<size_t>(size));
    } while (written < 0 && errno == EINTR);
    return written;
}
