#include "media/pending_output.h"

#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string SystemText(int error) {
    return std::strerror(error);
}

// The name for a new file in folder: hidden, short whatever the final name's length (a final
// name near the file system's limit must still leave room), and distinct per process and file.
std::string TemporaryNameIn(const fs::path& folder) {
    static std::atomic<unsigned> counter{0};
    const std::string name =
        ".portavid-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".part";
    return (folder.empty() ? fs::path(name) : folder / name).string();
}

// Why an existing final name cannot be replaced by a file; empty when it can.
std::string ProblemWithFinalName(const std::string& path) {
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
    // A read-only file is kept, as an ordinary write to it would be refused too.
    if (::access(path.c_str(), W_OK) != 0) {
        return path + ": " + SystemText(errno);
    }
    return {};
}

} // namespace

PendingOutput::PendingOutput(const std::string& finalPath) : m_finalPath(finalPath) {
    if (finalPath.empty()) {
        m_error = "no output file name";
        return;
    }
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(finalPath, ec))) {
        const fs::path target = fs::weakly_canonical(finalPath, ec);
        if (ec) {
            m_error = finalPath + ": " + ec.message();
            return;
        }
        m_finalPath = target.string();
    }
    m_error = ProblemWithFinalName(m_finalPath);
    if (!m_error.empty()) {
        return;
    }
    const fs::path folder = fs::path(m_finalPath).parent_path();
    const std::string temporary = TemporaryNameIn(folder);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const std::string where = folder.empty() ? std::string(".") : folder.string();
        m_error =
            FormatText(user_text::OutputFolderRefuses, where.c_str(), SystemText(errno).c_str());
        return;
    }
    ::close(fd);
    m_temporaryPath = temporary;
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
    // The name may have become something else while the part ran.
    m_error = ProblemWithFinalName(m_finalPath);
    if (m_error.empty()) {
        // On the disk before it replaces an older file, so that a crash cannot leave neither.
        const int fd = ::open(m_temporaryPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        if (::rename(m_temporaryPath.c_str(), m_finalPath.c_str()) == 0) {
            m_committed = true;
            return true;
        }
        m_error =
            FormatText(user_text::OutputNotRenamed, m_finalPath.c_str(), SystemText(errno).c_str());
    }
    ::unlink(m_temporaryPath.c_str());
    m_temporaryPath.clear();
    return false;
}
