#include "platform/registry/store_file.h"

#include "platform/registry/registry_store.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace registry {

namespace {

std::mutex& NoticeMutex() {
    static std::mutex mutex;
    return mutex;
}

LockWaitNotice& Notice() {
    static LockWaitNotice notice;
    return notice;
}

} // namespace

void SetLockWaitNotice(LockWaitNotice notice) {
    const std::lock_guard<std::mutex> hold(NoticeMutex());
    Notice() = std::move(notice);
}

namespace detail {

namespace {

void TellLockWait(const std::string& lockFile, bool givingUp) {
    const std::lock_guard<std::mutex> hold(NoticeMutex());
    if (Notice()) {
        Notice()(lockFile, givingUp);
    }
}

// Other converters and the preferences hold the store for milliseconds; a holder that keeps it
// longer is stuck or stopped (a converter paused with Ctrl-Z), and is not waited for for ever.
constexpr auto kLockNoticeAfter = std::chrono::seconds(2);
constexpr auto kLockGiveUpAfter = std::chrono::seconds(15);

ResultCode FromErrno(int error) {
    switch (error) {
    case ENOENT:
        return result::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return result::AccessDenied;
    case ENOSPC:
    case EDQUOT:
        return result::DiskFull;
    default:
        return result::Fail;
    }
}

// A file descriptor closed on destruction.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Holds an flock on "<file>.lock" (created with its folder when needed).
class StoreLock {
public:
    StoreLock(const std::string& file, bool exclusive) {
        std::error_code ec;
        std::filesystem::path folder = std::filesystem::path(file).parent_path();
        if (!folder.empty() && exclusive) {
            std::filesystem::create_directories(folder, ec);
        }
        std::string lockName = file + ".lock";
        int fd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 && !exclusive && errno == ENOENT) {
            m_result = result::Ok; // no folder yet: nothing to read and nothing to race with
            return;
        }
        if (fd < 0) {
            m_result = FromErrno(errno);
            return;
        }
        m_fd = fd;
        const auto started = std::chrono::steady_clock::now();
        bool told = false;
        for (;;) {
            if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
                m_result = result::Ok;
                return;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EWOULDBLOCK) {
                m_result = FromErrno(errno);
                return;
            }
            const auto waited = std::chrono::steady_clock::now() - started;
            if (waited >= kLockGiveUpAfter) {
                TellLockWait(lockName, true);
                m_result = result::Timeout;
                return;
            }
            if (!told && waited >= kLockNoticeAfter) {
                TellLockWait(lockName, false);
                told = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~StoreLock() {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ResultCode Result() const { return m_result; }

private:
    int m_fd = -1;
    ResultCode m_result = result::Fail;
};

// The store holds two encoder profiles and what the user adds: a few kilobytes.
constexpr off_t kMaxStoreBytes = 4 << 20;

// What ReadWhole gives for a FIFO, a device, a folder (also through a link) or a file too large
// to be ours: it counts as no store at all, and it is never replaced by a save.
constexpr ResultCode kNotAPlainFile = result::InvalidArgument;

ResultCode ReadWhole(const std::string& file, std::string& text) {
    // Without blocking, so that a FIFO in the store's place cannot hold the program up.
    Fd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        return errno == ENOENT ? result::False : FromErrno(errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        return FromErrno(errno);
    }
    if (!S_ISREG(st.st_mode) || st.st_size > kMaxStoreBytes) {
        return kNotAPlainFile;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return FromErrno(errno);
        }
        if (n == 0) {
            return result::Ok;
        }
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > static_cast<size_t>(kMaxStoreBytes)) {
            return kNotAPlainFile;
        }
    }
}

ResultCode LoadLocked(const std::string& file, StoreData& data) {
    std::string text;
    ResultCode rc = ReadWhole(file, text);
    if (rc == result::False) {
        return result::Ok; // no store yet
    }
    if (result::Failed(rc)) {
        return rc;
    }
    // A store we cannot parse is treated as empty rather than refusing every request; the next
    // write replaces it, after keeping a copy beside it (see ModifyStore).
    StoreData parsed;
    if (result::Succeeded(ApplyRegText(text, parsed))) {
        data = std::move(parsed);
        return result::Ok;
    }
    return result::InvalidFileFormat;
}

ResultCode SaveLocked(const std::string& file, const StoreData& data) {
    std::string text = FormatRegText(data);
    std::string temp = file + ".tmp." + std::to_string(::getpid());
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        return FromErrno(errno);
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ResultCode rc = FromErrno(n < 0 ? errno : ENOSPC);
            ::unlink(temp.c_str());
            return rc;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) {
        ResultCode rc = FromErrno(errno);
        ::unlink(temp.c_str());
        return rc;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        ResultCode rc = FromErrno(errno);
        ::unlink(temp.c_str());
        return rc;
    }
    return result::Ok;
}

} // namespace

ResultCode LoadStore(const std::string& file, StoreData& data) {
    StoreLock lock(file, false);
    if (result::Failed(lock.Result())) {
        return lock.Result();
    }
    ResultCode rc = LoadLocked(file, data);
    return rc == result::InvalidFileFormat || rc == kNotAPlainFile ? result::Ok : rc;
}

ResultCode ModifyStore(const std::string& file,
                       const std::function<ResultCode(StoreData&)>& change) {
    StoreLock lock(file, true);
    if (result::Failed(lock.Result())) {
        return lock.Result();
    }
    StoreData data;
    ResultCode rc = LoadLocked(file, data);
    if (rc == result::InvalidFileFormat) {
        // Keep the unreadable store for the user before it is replaced.
        std::error_code ec;
        std::filesystem::copy_file(file, file + ".bad",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        rc = result::Ok;
    }
    if (rc == kNotAPlainFile) {
        return result::AccessDenied;
    }
    if (result::Failed(rc)) {
        return rc;
    }
    rc = change(data);
    if (rc != result::Ok) {
        return rc;
    }
    return SaveLocked(file, data);
}

} // namespace detail

} // namespace registry
