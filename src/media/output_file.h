#pragma once

// The output file of a writer: created (or truncated) write-only, closed on destruction.

#include <string>

class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Negative when the file could not be created.
    int Handle() const { return m_fd; }

private:
    int m_fd;
};
