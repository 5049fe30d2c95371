// The AVI reader on OpenDML files of several RIFF forms, hand-built: the movi lists of every
// "AVIX" form, every standard index of the super indexes, the whole file's frame count, and
// positions beyond 4 GiB (the gap before the last form is read as zeros, never stored).

#include "media/avi_reader.h"
#include "media_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using mediatest::Le32;
using mediatest::RiffWriter;

namespace {

// Bytes at two places of a file that is zero everywhere else.
class TwoPieceSource : public ByteSource {
public:
    TwoPieceSource(std::string head, std::int64_t tailAt, std::string tail)
        : m_head(std::move(head)), m_tailAt(tailAt), m_tail(std::move(tail)) {}
    bool IsOpen() const override { return true; }
    std::int64_t Size() const override {
        return m_tailAt + static_cast<std::int64_t>(m_tail.size());
    }
    std::int64_t ReadAt(std::int64_t position, void* data, std::int64_t size) override {
        if (position < 0 || size < 0) {
            return -1;
        }
        const std::int64_t n = std::max<std::int64_t>(0, std::min(size, Size() - position));
        auto* out = static_cast<char*>(data);
        std::memset(out, 0, static_cast<std::size_t>(n));
        Copy(out, position, n, 0, m_head);
        Copy(out, position, n, m_tailAt, m_tail);
        return n;
    }

private:
    static void Copy(char* out, std::int64_t position, std::int64_t n, std::int64_t start,
                     const std::string& piece) {
        const std::int64_t lo = std::max(position, start);
        const std::int64_t hi =
            std::min(position + n, start + static_cast<std::int64_t>(piece.size()));
        if (lo < hi) {
            std::memcpy(out + (lo - position), piece.data() + (lo - start),
                        static_cast<std::size_t>(hi - lo));
        }
    }

    std::string m_head;
    std::int64_t m_tailAt;
    std::string m_tail;
};

enum class Index { Super, Idx1Only, SuperEntryPastTheEnd };

struct Forms {
    std::uint32_t gap = 0; // bytes of the JUNK that fills the middle form
    bool openDmlHeader = true;
    Index index = Index::Super;
};

struct Entry {
    std::string id;
    bool key;
    std::int64_t position; // of the chunk header
    std::uint32_t size;
};

std::string VideoData(int i) {
    return std::string(static_cast<std::size_t>(11 + i), char('A' + i));
}
std::string AudioData(int i) {
    return std::string(static_cast<std::size_t>(6 + i), char('a' + i));
}

// An OpenDML standard index of the stream's entries, offsets counted from base.
std::string StandardIndex(const std::vector<Entry>& entries, const std::string& prefix,
                          std::int64_t base) {
    RiffWriter ix;
    std::vector<const Entry*> mine;
    for (const Entry& e : entries) {
        if (e.id.compare(0, 2, prefix) == 0) {
            mine.push_back(&e);
        }
    }
    const auto qwBase = static_cast<std::uint64_t>(base);
    ix.U16(2).Raw("\0\1", 2).U32(static_cast<std::uint32_t>(mine.size()));
    ix.Id((prefix + (prefix == "00" ? "dc" : "wb")).c_str()).Raw(&qwBase, 8).U32(0);
    for (const Entry* e : mine) {
        ix.U32(static_cast<std::uint32_t>(e->position + 8 - base))
            .U32(e->size | (e->key ? 0 : 0x80000000u));
    }
    return ix.Bytes();
}

struct Built {
    std::unique_ptr<CAviFile> file;
    std::vector<Entry> entries; // every chunk of both streams, in file order
};

// Three forms: "AVI " with pictures 0-2 and sounds 0-1 (its header counting 3 frames), an "AVIX"
// holding only a JUNK chunk of `gap` bytes, and an "AVIX" with pictures 3-5 and sounds 2-3. Key
// frames are 0 and 3. Each form with chunks has its "ix00" and "ix01".
Built Build(const Forms& f) {
    std::vector<Entry> entries;
    auto put = [&](RiffWriter& w, std::int64_t base, bool video, int i) {
        const std::string id = video ? "00dc" : "01wb";
        const std::string data = video ? VideoData(i) : AudioData(i);
        entries.push_back({id, !video || i % 3 == 0, base + static_cast<std::int64_t>(w.Position()),
                           static_cast<std::uint32_t>(data.size())});
        w.Chunk(id.c_str(), data);
    };
    const bool super = f.index != Index::Idx1Only;
    const std::uint32_t superBytes = 24 + 16 * 2;

    RiffWriter a;
    a.Begin("RIFF", "AVI ").Begin("LIST", "hdrl");
    a.Chunk("avih", mediatest::MainHeaderBytes(3, 0x10, 2));
    std::size_t indxAt[2] = {};
    for (int s = 0; s < 2; ++s) {
        a.Begin("LIST", "strl")
            .Chunk("strh", mediatest::StreamHeaderBytes(s == 0 ? "vids" : "auds"));
        a.Chunk("strf",
                s == 0 ? mediatest::BitmapInfoBytes() : mediatest::PcmFormatBytes(1, 32000));
        if (super) {
            a.Id("indx").U32(superBytes);
            indxAt[s] = a.Position();
            a.Raw(std::string(superBytes, '\0').data(), superBytes);
        }
        a.End();
    }
    if (f.openDmlHeader) {
        a.Begin("LIST", "odml").Chunk("dmlh", Le32(6) + std::string(244, '\0')).End();
    }
    a.End();
    a.Begin("LIST", "movi");
    const std::int64_t moviBeg = static_cast<std::int64_t>(a.Position()) - 4;
    put(a, 0, true, 0);
    put(a, 0, false, 0);
    put(a, 0, true, 1);
    put(a, 0, false, 1);
    put(a, 0, true, 2);
    const std::vector<Entry> first = entries;
    std::int64_t ixAt[2][2] = {}; // [form][stream]
    std::uint32_t ixSize[2][2] = {};
    for (int s = 0; s < 2; ++s) {
        ixAt[0][s] = static_cast<std::int64_t>(a.Position());
        const std::string ix = StandardIndex(first, s == 0 ? "00" : "01", 0);
        ixSize[0][s] = static_cast<std::uint32_t>(ix.size());
        a.Chunk(s == 0 ? "ix00" : "ix01", ix);
    }
    a.End();
    RiffWriter idx1; // the first form's chunks only, as libavformat writes it
    for (const Entry& e : first) {
        idx1.Id(e.id.c_str())
            .U32(e.key ? 0x10 : 0)
            .U32(static_cast<std::uint32_t>(e.position - moviBeg));
        idx1.U32(e.size);
    }
    a.Chunk("idx1", idx1.Bytes()).End();

    std::string head = a.Bytes() + "RIFF" + Le32(4 + 8 + f.gap) + "AVIX" + "JUNK" + Le32(f.gap);
    const std::int64_t tailAt = static_cast<std::int64_t>(head.size()) + f.gap;

    RiffWriter c;
    c.Begin("RIFF", "AVIX").Begin("LIST", "movi");
    const std::size_t firstCount = entries.size();
    put(c, tailAt, true, 3);
    put(c, tailAt, false, 2);
    put(c, tailAt, true, 4);
    put(c, tailAt, false, 3);
    put(c, tailAt, true, 5);
    const std::vector<Entry> last(entries.begin() + static_cast<std::ptrdiff_t>(firstCount),
                                  entries.end());
    for (int s = 0; s < 2; ++s) {
        ixAt[1][s] = tailAt + static_cast<std::int64_t>(c.Position());
        const std::string ix = StandardIndex(last, s == 0 ? "00" : "01", tailAt);
        ixSize[1][s] = static_cast<std::uint32_t>(ix.size());
        c.Chunk(s == 0 ? "ix00" : "ix01", ix);
    }
    c.End().End();
    const std::int64_t fileSize = tailAt + static_cast<std::int64_t>(c.Bytes().size());

    for (int s = 0; super && s < 2; ++s) {
        RiffWriter sup;
        sup.U16(4).Raw("\0\0", 2).U32(2).Id(s == 0 ? "00dc" : "01wb").U32(0).U32(0).U32(0);
        for (int form = 0; form < 2; ++form) {
            auto offset = static_cast<std::uint64_t>(ixAt[form][s]);
            if (f.index == Index::SuperEntryPastTheEnd && form == 1 && s == 1) {
                offset = static_cast<std::uint64_t>(fileSize) + 100;
            }
            sup.Raw(&offset, 8).U32(ixSize[form][s] + 8).U32(s == 0 ? 3 : 2);
        }
        std::memcpy(head.data() + indxAt[s], sup.Bytes().data(), sup.Bytes().size());
    }
    return {std::make_unique<CAviFile>(std::make_unique<TwoPieceSource>(head, tailAt, c.Bytes())),
            entries};
}

TEST(AviReaderForms, EveryFormIsReadWhenTheCountsCoverThem) {
    const struct {
        const char* name;
        Forms forms;
        bool covered;
    } cases[] = {
        {"super indexes and OpenDML header", {0, true, Index::Super}, true},
        {"last form beyond 4 GiB", {0xFFFFFF00u, true, Index::Super}, true},
        {"frames counted by the super index", {0, false, Index::Super}, true},
        // A legacy index and the first form's header know the first form only.
        {"legacy index only", {0, false, Index::Idx1Only}, false},
        // The sound's count is known from its super index only.
        {"unreadable standard index", {0xFFFFFF00u, true, Index::SuperEntryPastTheEnd}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Built b = Build(c.forms);
        CAviFile& f = *b.file;
        ASSERT_TRUE(f.Open());
        EXPECT_TRUE(f.HasExtendedRiffs);
        EXPECT_EQ(f.CountsCoverEveryForm, c.covered);
        if (c.covered) {
            EXPECT_EQ(f.MainHeader.dwTotalFrames, 6u);
            EXPECT_EQ(f.NumAudioChunks, 4);
            std::vector<CAviFile::VideoChunkEntry> video;
            std::uint64_t total = 0;
            std::size_t a = 0;
            for (const Entry& e : b.entries) {
                if (e.id == "00dc") {
                    video.push_back({e.position, e.key});
                } else {
                    total += e.size;
                    ASSERT_LT(a, f.AudioChunkTable.size());
                    EXPECT_EQ(f.AudioChunkTable[a].position, e.position);
                    EXPECT_EQ(f.AudioChunkTable[a++].total, total);
                }
            }
            ASSERT_EQ(f.VideoChunkTable.size(), video.size());
            for (std::size_t i = 0; i < video.size(); ++i) {
                EXPECT_EQ(f.VideoChunkTable[i].position, video[i].position) << i;
                EXPECT_EQ(f.VideoChunkTable[i].key, video[i].key) << i;
            }
        }

        // The cursors run through every movi list, whatever the index says; the key marks come
        // from the index that covers the chunk (none: a key frame).
        for (int i = 0; i < 6; ++i) {
            std::uint32_t size = 0;
            bool compressed = false;
            const std::uint8_t* p = f.ReadVideoChunk(size, compressed);
            ASSERT_NE(p, nullptr) << i;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), size), VideoData(i));
            const bool firstFormIndexOnly = c.forms.index == Index::Idx1Only;
            EXPECT_EQ(f.LastVideoChunkIsKey(), i % 3 == 0 || (i > 2 && firstFormIndexOnly)) << i;
            if (i < 4) {
                const std::uint8_t* s = f.ReadAudioChunk(size);
                ASSERT_NE(s, nullptr) << i;
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(s), size), AudioData(i));
            }
        }
        std::uint32_t size = 0;
        bool compressed = false;
        EXPECT_EQ(f.ReadVideoChunk(size, compressed), nullptr);
        EXPECT_EQ(f.ReadAudioChunk(size), nullptr);
    }
}

} // namespace
