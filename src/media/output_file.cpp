/*
 * Holds the descriptor from open, or -1 on failure, and closes it once on destruction.
 */
#include "media/output_file.h"

#include <fcntl.h>
#include <unistd.h>

OutputFile::OutputFile(const std::string& path)
    : m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {}

OutputFile::~OutputFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}
