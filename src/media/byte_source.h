#pragma once

// Where the AVI reader's bytes come from: a file (read through a small read-ahead window, so that
// the many 8-byte chunk headers cost no system call each) or a block of memory (tests, fuzzing).
// Positions are absolute byte offsets; seeking past the end is allowed, reading there is short.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual bool IsOpen() const = 0;
    // Total size in bytes.
    virtual std::int64_t Size() const = 0;
    // Reads up to size bytes at position; returns the count read (short at the end) or -1.
    virtual std::int64_t ReadAt(std::int64_t position, void* data, std::int64_t size) = 0;
};

// Opens path read-only; IsOpen() is false when that failed.
std::unique_ptr<ByteSource> OpenFileSource(const std::string& path);
std::unique_ptr<ByteSource> MakeMemorySource(std::vector<std::uint8_t> bytes);
