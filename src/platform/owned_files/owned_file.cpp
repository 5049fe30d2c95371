/*
 * Creates files that mark themselves as owned by holding an exclusive flock, and later removes
 * files whose lock nobody holds any more. OwnedFile creates a randomly named file with exclusive
 * create, locks it, and then checks that the name still leads to the locked file.
 * RemoveAbandonedFiles lists matching names, takes each free lock the same way, and unlinks the
 * file and its companions while still holding the lock. Because of this shared lock-then-compare
 * step, two processes never both treat one file as theirs.
 */
#include "platform/owned_files/owned_file.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Twelve letters or digits: 36^12 names, so that a clash is a matter of retrying, never of luck.
std::string RandomPart() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[12] = {};
    std::size_t got = 0;
    while (got < sizeof bytes) {
        // Partial reads are added up, and an interrupted call is retried; any other error stops
        // the loop with the remaining bytes left zero.
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno != EINTR) {
            break;
        }
        got += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    std::string part;
    for (unsigned char b : bytes) {
        // Each random byte picks one of the 36 letters and digits, giving a 12-character part.
        part += alphabet[b % 36];
    }
    return part;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Takes the lock of a file whose owner may have ended; the descriptor on success, else -1.
int LockIfAbandoned(const std::string& path) {
    // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps the open of a FIFO from
    // waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat held {
    }, named{};
    // The lock fails while the owner still holds it. Comparing device and inode with lstat
    // confirms that the name was not replaced after opening, so only the file actually locked gets
    // removed.
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::lstat(path.c_str(), &named) != 0 || !SameFile(held, named)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// The length must be strictly greater: with prefix "rec-" and suffix ".tmp", the name "rec-.tmp"
// is rejected and "rec-a.tmp" is accepted.
bool NameHasForm(const std::string& name, const std::string& prefix, const std::string& suffix) {
    return name.size() > prefix.size() + suffix.size() &&
           name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

OwnedFile::OwnedFile(const std::string& folder, const std::string& prefix,
                     const std::string& suffix) {
    // Up to 100 names are tried. If all fail, the descriptor stays -1 and m_errno keeps the last
    // reason.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string stem = Joined(folder, prefix + RandomPart());
        const std::string path = stem + suffix;
        // O_EXCL makes the create fail with EEXIST when the name is taken, so an existing file is
        // never reused. The 0666 mode is further limited by the umask.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            m_errno = errno;
            // Only a name clash leads to a retry; any other open error ends the construction at
            // once.
            if (m_errno == EEXIST) {
                continue;
            }
            return;
        }
        // A cleaner of another process may have taken the lock of the new, still unlocked file
        // and removed it: then the name leads elsewhere or nowhere, and another name is tried.
        struct stat held {
        }, named{};
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0 || ::fstat(fd, &held) != 0 || ::lstat(path.c_str(), &named) != 0 ||
            !SameFile(held, named)) {
            // A replaced or vanished name is reported as EEXIST, the same as a clash.
            m_errno = locked != 0 ? errno : EEXIST;
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_errno = 0;
        m_path = path;
        m_stem = stem;
        return;
    }
}

OwnedFile::~OwnedFile() {
    Release();
}

// Setting the source descriptor to -1 stops the source's destructor from closing the lock that now
// belongs here.
OwnedFile::OwnedFile(OwnedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_errno(other.m_errno), m_path(std::move(other.m_path)),
      m_stem(std::move(other.m_stem)) {}

OwnedFile& OwnedFile::operator=(OwnedFile&& other) noexcept {
    if (this != &other) {
        // The lock held so far is dropped before this object takes over the other one.
        Release();
        m_fd = std::exchange(other.m_fd, -1);
        m_errno = other.m_errno;
        m_path = std::move(other.m_path);
        m_stem = std::move(other.m_stem);
    }
    return *this;
}

void OwnedFile::Release() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// Returns 0 when the folder cannot be opened. An empty folder string means the working folder.
int RemoveAbandonedFiles(const std::string& folder, const std::string& prefix,
                         const std::string& suffix,
                         const std::vector<std::string>& companionSuffixes) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    // All names are collected and the directory is closed before anything is unlinked, so removals
    // never happen during readdir.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (NameHasForm(entry->d_name, prefix, suffix)) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);

    int removed = 0;
    for (const std::string& name : names) {
        const std::string path = Joined(folder, name);
        // Files that are still locked, are not regular, or disappeared are skipped.
        const int fd = LockIfAbandoned(path);
        if (fd < 0) {
            continue;
        }
        // The companions go first: while the lock is held here, no one else removes them.
        const std::string stem = path.substr(0, path.size() - suffix.size());
        for (const std::string& companion : companionSuffixes) {
            removed += ::unlink((stem + companion).c_str()) == 0 ? 1 : 0;
        }
        removed += ::unlink(path.c_str()) == 0 ? 1 : 0;
        ::close(fd);
    }
    // The count covers the companions as well as the main files, so one file with two companions
    // can add 3.
    return removed;
}
