#include "media/pending_output.h"

#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Hidden, and short whatever the final name's length (a final name near the file system's limit
// must still leave room).
const char* const TemporaryPrefix = ".portavid-";
const char* const TemporarySuffix = ".part";

std::string SystemText(int error) {
    return std::strerror(error);
}

// Why an existing final name cannot be replaced by a file; empty when it can (or is free).
std::string ProblemWithFinalName(const std::string& path, bool mayReplace) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return errno == ENOENT ? std::string() : path + ": " + SystemText(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return path + " is a folder";
    }
    if (!S_ISREG(st.st_mode)) {
        return path + " is not a regular file";
    }
    if (!mayReplace) {
        return FormatText(user_text::OutputExistsAlready, path.c_str());
    }
    // A read-only file is kept, as an ordinary write to it would be refused too.
    if (::access(path.c_str(), W_OK) != 0) {
        return path + ": " + SystemText(errno);
    }
    return {};
}

// "name (k).ext" beside name: where a finished output goes when its own name was taken meanwhile.
std::string AlternativeName(const std::string& name, int k) {
    const fs::path path(name);
    fs::path alternative = path;
    alternative.replace_filename(path.stem().string() + " (" + std::to_string(k) + ")" +
                                 path.extension().string());
    return alternative.string();
}

bool IsLink(const std::string& name) {
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

bool NameIsTaken(const std::string& name) {
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0;
}

std::string ResolvedOutputName(const std::string& name) {
    fs::path path(name);
    // As many links as the kernel follows itself before it gives up.
    for (int hop = 0; hop < 40; ++hop) {
        if (!IsLink(path.string())) {
            return path.string();
        }
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) {
            return name;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
        path = path.lexically_normal();
    }
    return name; // a loop: the name is refused when it is used, with the system's own reason
}

int PublishWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return errno;
    }
    // The file system has no such rename: a hard link cannot replace a file either.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) {
        return errno;
    }
    // No hard links either (FAT): the name is taken by an exclusive create, then replaced by
    // the finished file, which can then only replace that empty file of ours.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    return 0;
}

PendingOutput::PendingOutput(const std::string& finalPath, bool mayReplace)
    : m_finalPath(finalPath), m_mayReplace(mayReplace) {
    if (finalPath.empty()) {
        m_error = "no output file name";
        return;
    }
    if (IsLink(finalPath)) {
        struct stat st {};
        if (!mayReplace && ::stat(finalPath.c_str(), &st) != 0 && errno == ENOENT) {
            // A link that leads nowhere is a name in use all the same.
            m_error = FormatText(user_text::OutputExistsAlready, finalPath.c_str());
            return;
        }
        // A link that cannot be followed (a loop) stays, and is refused below with the reason.
        m_finalPath = ResolvedOutputName(finalPath);
    }
    m_error = ProblemWithFinalName(m_finalPath, mayReplace);
    if (!m_error.empty()) {
        return;
    }
    const std::string folder = fs::path(m_finalPath).parent_path().string();
    RemoveAbandonedFiles(folder, TemporaryPrefix, TemporarySuffix);
    m_temporary = OwnedFile(folder, TemporaryPrefix, TemporarySuffix);
    if (!m_temporary.Created()) {
        const std::string where = folder.empty() ? std::string(".") : folder;
        m_error = FormatText(user_text::OutputFolderRefuses, where.c_str(),
                             SystemText(m_temporary.Errno()).c_str());
        return;
    }
    m_temporaryPath = m_temporary.Path();
}

PendingOutput::~PendingOutput() {
    if (!m_committed && !m_temporaryPath.empty()) {
        ::unlink(m_temporaryPath.c_str());
    }
}

bool PendingOutput::Commit() {
    if (m_temporaryPath.empty()) {
        return false;
    }
    // On the disk before it takes the name, so that a crash cannot leave neither file.
    if (const int fd = ::open(m_temporaryPath.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    if (m_mayReplace) {
        // The name may have become something else while the part ran.
        m_error = ProblemWithFinalName(m_finalPath, true);
        if (m_error.empty()) {
            if (::rename(m_temporaryPath.c_str(), m_finalPath.c_str()) == 0) {
                m_committed = true;
                return true;
            }
            m_error = FormatText(user_text::OutputNotRenamed, m_finalPath.c_str(),
                                 SystemText(errno).c_str());
        }
    } else {
        const int published = PublishWithoutReplacing(m_temporaryPath, m_finalPath);
        if (published == 0) {
            m_committed = true;
            return true;
        }
        if (published != EEXIST) {
            m_error = FormatText(user_text::OutputNotRenamed, m_finalPath.c_str(),
                                 SystemText(published).c_str());
        } else {
            // Someone made a file of that name while the part ran. Theirs stays; ours is complete
            // and of use, so it is kept under a free name beside it.
            int kept = EEXIST;
            for (int k = 2; k < 100 && kept == EEXIST; ++k) {
                const std::string alternative = AlternativeName(m_finalPath, k);
                kept = PublishWithoutReplacing(m_temporaryPath, alternative);
                if (kept == 0) {
                    m_committed = true;
                    m_error = FormatText(user_text::OutputAppearedMeanwhile, m_finalPath.c_str(),
                                         alternative.c_str());
                    return false;
                }
            }
            m_error = FormatText(user_text::OutputAppearedMeanwhileNotKept, m_finalPath.c_str(),
                                 SystemText(kept).c_str());
        }
    }
    ::unlink(m_temporaryPath.c_str());
    m_temporaryPath.clear();
    return false;
}
