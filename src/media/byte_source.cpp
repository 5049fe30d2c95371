/*
 * Supplies positional reads over a file or over an owned byte vector. The file version opens the
 * path read-only and takes its size once, at open. It keeps the last block read in a 64 KiB
 * window, so small neighbouring reads need no system call, while a remainder of a window or more
 * is read straight into the caller's memory. Both return the count read, which is short only at
 * the end of the data, or -1 for a negative argument or a failed read.
 */
#include "media/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileSource : public ByteSource {
public:
    // The descriptor is close-on-exec; if open or fstat fails, Size stays 0.
    explicit FileSource(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat st {};
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0) {
            m_size = st.st_size;
        }
    }
    ~FileSource() override {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool IsOpen() const override { return m_fd >= 0; }
    std::int64_t Size() const override { return m_size; }

    std::int64_t ReadAt(std::int64_t position, void* data, std::int64_t size) override {
        if (m_fd < 0 || position < 0 || size < 0) {
            return -1;
        }
        auto* out = static_cast<std::uint8_t*>(data);
        std::int64_t done = 0;
        while (done < size) {
            const std::int64_t at = position + done;
            // Bytes already in the window are copied first. With the window at 0 holding 65536
            // bytes, a read of 1000 at 65000 takes 536 here, then refills the window at 65536 for
            // the other 464.
            if (at >= m_windowPos && at < m_windowPos + m_windowLen) {
                const std::int64_t n = std::min(size - done, m_windowPos + m_windowLen - at);
                std::memcpy(out + done, m_window + (at - m_windowPos), static_cast<size_t>(n));
                done += n;
                continue;
            }
            if (size - done >= WindowSize) {
                // Large bodies go straight to the caller's memory.
                const std::int64_t n = Pread(out + done, size - done, at);
                if (n < 0) {
                    return -1;
                }
                done += n;
                // A zero count means end of file, so the read returns what it has; the window is
                // left as it was.
                if (n == 0) {
                    break;
                }
                continue;
            }
            const std::int64_t n = Pread(m_window, WindowSize, at);
            if (n < 0) {
                return -1;
            }
            // The window moves to this position even when the fill is short; an empty fill means
            // end of file and ends the loop.
            m_windowPos = at;
            m_windowLen = n;
            if (n == 0) {
                break;
            }
        }
        return done;
    }

private:
    static constexpr std::int64_t WindowSize = 64 * 1024;

    std::int64_t Pread(void* data, std::int64_t size, std::int64_t position) {
        std::int64_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(m_fd, static_cast<std::uint8_t*>(data) + done,
                                      static_cast<size_t>(size - done), position + done);
            // A signal before any byte arrives is retried; any other error discards what was read
            // and fails the whole read.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return -1;
            }
            if (n == 0) {
                break;
            }
            done += n;
        }
        return done;
    }

    int m_fd;
    std::int64_t m_size = 0;
    std::uint8_t m_window[WindowSize];
    std::int64_t m_windowPos = 0;
    std::int64_t m_windowLen = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    bool IsOpen() const override { return true; }
    std::int64_t Size() const override { return static_cast<std::int64_t>(m_bytes.size()); }
    std::int64_t ReadAt(std::int64_t position, void* data, std::int64_t size) override {
        if (position < 0 || size < 0) {
            return -1;
        }
        if (size == 0 || position >= Size()) {
            return 0;
        }
        const std::int64_t n = std::min(size, Size() - position);
        std::memcpy(data, m_bytes.data() + position, static_cast<size_t>(n));
        return n;
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace

// An object comes back even when the open fails; IsOpen tells which, and such an object's reads
// return -1.
std::unique_ptr<ByteSource> OpenFileSource(const std::string& path) {
    return std::make_unique<FileSource>(path);
}

std::unique_ptr<ByteSource> MakeMemorySource(std::vector<std::uint8_t> bytes) {
    return std::make_unique<MemorySource>(std::move(bytes));
}
