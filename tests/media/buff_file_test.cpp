// The write-behind buffer: what reaches the file, in how many calls, and what a short write does.

#include "media/buff_file.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Records every write call; from the given call on, writes only `shortBy` bytes fewer.
class RecordingSink : public ByteSink {
public:
    // Appends only the bytes it accepts and returns that count, so a test compares exactly what
    // reached the file with the size each call asked for.
    std::int64_t Write(const void* data, std::int64_t size) override {
        calls.push_back(size);
        std::int64_t n = size;
        // The count is taken after the push, so shortFromCall is 1-based: with shortFromCall 1,
        // even the first call comes up short.
        if (static_cast<int>(calls.size()) >= shortFromCall) {
            n = std::max<std::int64_t>(0, size - shortBy);
        }
        bytes.append(static_cast<const char*>(data), static_cast<std::size_t>(n));
        return n;
    }
    std::vector<std::int64_t> calls;
    std::string bytes;
    // This is far beyond any call count here, so by default every write is whole.
    int shortFromCall = 1 << 30;
    std::int64_t shortBy = 0;
};

// Each piece repeats a 61-step run from its own seed, so pieces that are dropped, doubled or
// swapped show up in the joined bytes.
std::string Pattern(std::size_t n, char seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>(seed + i % 61);
    }
    return s;
}

TEST(BuffFile, GathersSmallWritesAndKeepsTheirOrder) {
    RecordingSink sink;
    std::string expected;
    {
        auto f = CBuffFile::NewBuffFile(sink, BuffFileWrite, 100);
        ASSERT_TRUE(f);
        // Pieces run 1 to 9 bytes and total 118, more than the capacity of 100, so at least one
        // write reaches the sink before the flush.
        for (int i = 0; i < 25; ++i) {
            const std::string piece = Pattern(1 + i % 9, static_cast<char>('a' + i));
            expected += piece;
            ASSERT_EQ(f->Write(piece.data(), static_cast<std::int32_t>(piece.size())),
                      static_cast<std::int32_t>(piece.size()));
        }
        // A successful flush returns 0 and leaves no buffered bytes, with both offsets back at 0.
        EXPECT_EQ(f->Flush(), 0);
        EXPECT_EQ(f->DataSize(), 0);
        EXPECT_EQ(f->ReadOffset(), 0);
        EXPECT_EQ(f->WriteOffset(), 0);
    }
    EXPECT_EQ(sink.bytes, expected);
    for (std::int64_t n : sink.calls) {
        EXPECT_LE(n, 100);
    }
}

TEST(BuffFile, WriteOfNothingOrInAnotherModeChangesNothing) {
    RecordingSink sink;
    auto f = CBuffFile::NewBuffFile(sink, BuffFileWrite, 10);
    ASSERT_EQ(f->Write("abc", 3), 3);
    EXPECT_EQ(f->Write("x", 0), 0);
    EXPECT_EQ(f->DataSize(), 3);
    EXPECT_EQ(f->WriteOffset(), 3);
    EXPECT_EQ(f->ReadOffset(), 0);

    RecordingSink other;
    {
        // Modes 0 and 2 are not BuffFileWrite, so Write refuses with 0 and Flush has nothing to
        // write.
        auto readMode = CBuffFile::NewBuffFile(other, 0, 10);
        EXPECT_EQ(readMode->Write("abc", 3), 0);
        EXPECT_EQ(readMode->Flush(), 0);
        auto mode2 = CBuffFile::NewBuffFile(other, 2, 10);
        EXPECT_EQ(mode2->Write("abc", 3), 0);
    }
    // Destroying the two objects in the inner block also made no call.
    EXPECT_TRUE(other.calls.empty());
}

TEST(BuffFile, ExactFillThenOverflowWritesTheWholeBufferThenTheNewBytesDirectly) {
    RecordingSink sink;
    auto f = CBuffFile::NewBuffFile(sink, BuffFileWrite, 10);
    const std::string full = Pattern(10, 'a');
    // Filling to exactly the capacity writes nothing yet; all 10 bytes stay held.
    ASSERT_EQ(f->Write(full.data(), 10), 10);
    EXPECT_EQ(f->DataSize(), 10);
    EXPECT_EQ(f->WriteOffset(), 0); // back at the start
    EXPECT_TRUE(sink.calls.empty());
    // Ten held plus two gives 12, over 10, so the full buffer goes out in one call and the 2 bytes
    // follow as a call of their own.
    ASSERT_EQ(f->Write("xy", 2), 2);
    EXPECT_EQ(sink.calls, (std::vector<std::int64_t>{10, 2}));
    EXPECT_EQ(sink.bytes, full + "xy");
    EXPECT_EQ(f->DataSize(), 0);
}

TEST(BuffFile, WriteLargerThanTheCapacityGoesOutInOneCallAfterTheBufferedBytes) {
    RecordingSink sink;
    auto f = CBuffFile::NewBuffFile(sink, BuffFileWrite, 10);
    ASSERT_EQ(f->Write("abc", 3), 3);
    const std::string big = Pattern(25, 'k');
    ASSERT_EQ(f->Write(big.data(), 25), 25);
    EXPECT_EQ(sink.calls, (std::vector<std::int64_t>{3, 25}));
    // A write that does not fit beside the buffered bytes also goes out directly, even though it
    // would fit in the emptied buffer.
    ASSERT_EQ(f->Write("0123456", 7), 7);
    ASSERT_EQ(f->Write("ABCDEF", 6), 6);
    // After the 25-byte write the buffer is empty, so 7 bytes are held; 7 + 6 = 13 is over 10, so
    // the 7 go out and then the 6.
    EXPECT_EQ(sink.calls, (std::vector<std::int64_t>{3, 25, 7, 6}));
    EXPECT_EQ(sink.bytes, "abc" + big + "0123456ABCDEF");
}

TEST(BuffFile, ShortWriteOutDropsTheBufferAndRefusesTheNewBytes) {
    RecordingSink sink;
    sink.shortFromCall = 1;
    sink.shortBy = 1;
    auto f = CBuffFile::NewBuffFile(sink, BuffFileWrite, 10);
    ASSERT_EQ(f->Write("abcdefgh", 8), 8);
    // Eight held plus three gives 11, over 10; the buffer's write returns 7 of 8, so the buffer is
    // dropped and Write returns 0.
    EXPECT_EQ(f->Write("123", 3), 0);
    EXPECT_EQ(f->DataSize(), 0);
    EXPECT_EQ(sink.calls.size(), 1u); // the caller's bytes were not written

    // A short direct write returns its short count; a short flush returns -1 and empties.
    EXPECT_EQ(f->Write("0123456789AB", 12), 11);
    ASSERT_EQ(f->Write("abc", 3), 3);
    // The three buffered bytes come back as 2, so Flush returns -1.
    EXPECT_EQ(f->Flush(), -1);
    EXPECT_EQ(f->DataSize(), 0);
}

TEST(BuffFile, DestructionWritesTheBufferedBytesAndLeavesTheFileOpen) {
    pvtest::TempDir dir;
    const std::string path = dir.file("out.bin");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    {
        auto f = CBuffFile::NewBuffFile(fd, BuffFileWrite, OutputBufferSize);
        ASSERT_EQ(f->Write("hello", 5), 5);
        // The 5 bytes fit in OutputBufferSize and stay held until the object is destroyed.
        EXPECT_EQ(pvtest::ReadFileBytes(path), "");
    }
    EXPECT_EQ(pvtest::ReadFileBytes(path), "hello");
    EXPECT_EQ(::write(fd, "!", 1), 1); // still open
    ::close(fd);
    EXPECT_EQ(pvtest::ReadFileBytes(path), "hello!");
}

TEST(BuffFile, BufferOfNoBytesYieldsNoObject) {
    RecordingSink sink;
    // A capacity of zero or less gives a null result, so callers must check it.
    EXPECT_FALSE(CBuffFile::NewBuffFile(sink, BuffFileWrite, 0));
    EXPECT_FALSE(CBuffFile::NewBuffFile(sink, BuffFileWrite, -5));
}

} // namespace
