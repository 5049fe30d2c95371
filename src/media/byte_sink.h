#pragma once

// Where the writers' bytes go: one call per write, returning what a POSIX write returns (the count
// written, possibly short, or -1). The file version writes to a descriptor owned by the caller.

#include <cstdint>

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual std::int64_t Write(const void* data, std::int64_t size) = 0;
};

class FileSink : public ByteSink {
public:
    explicit FileSink(int fd) : m_fd(fd) {}
    std::int64_t Write(const void* data, std::int64_t size) override;

private:
    int m_fd;
};
