// The AVI reader on small hand-built files: every index kind, JUNK in each expected place, odd
// sizes, interleaving, each reason Open fails, and damaged files.

#include "media/avi_reader.h"
#include "media_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using mediatest::RiffWriter;

namespace {

// Index kinds Build can write: none; idx1 with offsets relative to movi or absolute from the file
// start; an OpenDML standard index held in each stream's indx; and a super index in indx pointing
// at ix chunks inside movi.
enum class Index { None, Idx1Relative, Idx1Absolute, Standard, Super };

struct Layout {
    bool video = true;
    bool audio = true;
    int videoChunks = 5;
    int audioChunks = 3;
    Index index = Index::Idx1Relative;
    // A 3-byte JUNK chunk is written before each chunk the reader expects.
    bool junk = false;        // a JUNK chunk before every expected chunk
    bool audioFirst = false;  // audio is stream 0
    bool extraStream = false; // a third "strl" of type "txts"
    // Each entry covers two chunks when this is above 1.
    int superEntries = 1;     // ix chunks per stream for Index::Super
};

// Sizes differ per chunk. Video chunk i is 9+i bytes, so chunk 0 is odd and gets a pad byte. Audio
// chunk i is 4+3i bytes: 4, 7 and 10.
std::string VideoData(int i) {
    return std::string(static_cast<std::size_t>(9 + i), char('A' + i));
}
std::string AudioData(int i) {
    return std::string(static_cast<std::size_t>(4 + 3 * i), char('a' + i));
}
// Video chunks 0, 2 and 4 are key frames.
bool IsKey(int i) {
    return i % 2 == 0;
}

// moviBeg is the file position of the "movi" form type, the base that relative idx1 offsets count
// from.
struct Built {
    std::vector<std::uint8_t> bytes;
    std::uint32_t moviBeg = 0;
};

// The file: hdrl (avih, the stream lists), movi with the chunks interleaved, then the index.
Built Build(const Layout& l) {
    RiffWriter w;
    auto junk = [&] {
        if (l.junk) {
            w.Chunk("JUNK", "xyz");
        }
    };
    const bool idx1 = l.index == Index::Idx1Relative || l.index == Index::Idx1Absolute;
    const int streams = int(l.video) + int(l.audio) + int(l.extraStream);
    // vid is "01" only when audio comes first and exists. aud is "00" when audio comes first or
    // there is no video; for example, an audio-only file gets aud "00".
    const char* vid = l.audioFirst && l.audio ? "01" : "00";
    const char* aud = l.audioFirst || !l.video ? "00" : "01";
    junk();
    w.Begin("RIFF", "AVI ");
    junk();
    w.Begin("LIST", "hdrl");
    junk();
    // The frame count is the video chunk count, or 99 without video, which the reader must not
    // report. 0x10 is the AVIF_HASINDEX flag, set only when an idx1 follows.
    w.Chunk("avih", mediatest::MainHeaderBytes(l.video ? l.videoChunks : 99, idx1 ? 0x10 : 0,
                                               static_cast<std::uint32_t>(streams)));
    std::size_t videoIndxAt = 0;
    std::size_t audioIndxAt = 0;
    // Reserves zero-filled indx space and records where it starts in at, so the index can be
    // copied in once chunk positions are known. A standard index gets a 24-byte header and 8
    // entries of 8 bytes; a super index gets a 24-byte header and 4 entries of 16 bytes.
    auto indx = [&](std::size_t& at) {
        if (l.index == Index::Standard) {
            junk();
            w.Id("indx").U32(24 + 8 * 8);
            at = w.Position();
            w.Raw(std::string(24 + 8 * 8, '\0').data(), 24 + 8 * 8);
        } else if (l.index == Index::Super) {
            junk();
            w.Id("indx").U32(24 + 16 * 4);
            at = w.Position();
            w.Raw(std::string(24 + 16 * 4, '\0').data(), 24 + 16 * 4);
        }
    };
    auto videoList = [&] {
        w.Begin("LIST", "strl");
        junk();
        w.Chunk("strh", mediatest::StreamHeaderBytes("vids", 64));
        junk();
        w.Chunk("strf", mediatest::BitmapInfoBytes());
        indx(videoIndxAt);
        w.End();
    };
    auto audioList = [&] {
        w.Begin("LIST", "strl");
        junk();
        w.Chunk("strh", mediatest::StreamHeaderBytes("auds", 32));
        junk();
        w.Chunk("strf", mediatest::PcmFormatBytes(1, 32000));
        indx(audioIndxAt);
        w.End();
    };
    if (l.audioFirst) {
        if (l.audio)
            audioList();
        if (l.video)
            videoList();
    } else {
        if (l.video)
            videoList();
        if (l.audio)
            audioList();
    }
    if (l.extraStream) {
        w.Begin("LIST", "strl")
            .Chunk("strh", mediatest::StreamHeaderBytes("txts"))
            .Chunk("strf", "ab")
            .End();
    }
    w.End();
    // Moves movi away from hdrl, so the reader must skip a chunk between them.
    w.Chunk("JUNK", std::string(30, '\0')); // padding between hdrl and movi, as muxers write
    w.Begin("LIST", "movi");
    // Position() is just past the "movi" form type after Begin, so subtracting 4 gives its start.
    const std::uint32_t moviBeg = static_cast<std::uint32_t>(w.Position() - 4);
    struct Entry {
        std::string id;
        std::uint32_t flags, offset, size;
    };
    std::vector<Entry> entries;
    const int rounds = std::max(l.video ? l.videoChunks : 0, l.audio ? l.audioChunks : 0);
    for (int i = 0; i < rounds; ++i) {
        if (l.video && i < l.videoChunks) {
            // Video chunk 3 gets the "db" id, the one chunk the cursor must report as not
            // compressed.
            const std::string id = std::string(vid) + (i == 3 ? "db" : "dc");
            // The recorded offset is the chunk header's file position.
            entries.push_back({id, IsKey(i) ? 0x10u : 0u, static_cast<std::uint32_t>(w.Position()),
                               static_cast<std::uint32_t>(VideoData(i).size())});
            w.Chunk(id.c_str(), VideoData(i));
        }
        if (i == 1) {
            // Placed after chunk 1 of each stream's round: a "rec " list holding a chunk of no
            // stream, which the cursors must skip.
            w.Begin("LIST", "rec ").Chunk("99zz", "skipped").End();
        }
        if (l.audio && i < l.audioChunks) {
            const std::string id = std::string(aud) + "wb";
            entries.push_back({id, 0x10u, static_cast<std::uint32_t>(w.Position()),
                               static_cast<std::uint32_t>(AudioData(i).size())});
            w.Chunk(id.c_str(), AudioData(i));
        }
    }
    // OpenDML standard indexes as "ix" chunks inside movi, for the super index.
    auto stdIndex = [&](const std::string& prefix, std::size_t first, std::size_t count) {
        RiffWriter ix;
        std::vector<const Entry*> mine;
        for (const Entry& e : entries) {
            if (e.id.compare(0, 2, prefix) == 0) {
                mine.push_back(&e);
            }
        }
        // A first index past the stream's chunks gives an empty index, and count caps the rest.
        const std::size_t n = first < mine.size() ? std::min(count, mine.size() - first) : 0;
        ix.U16(2).Raw("\0\1", 2).U32(static_cast<std::uint32_t>(n)).Id((prefix + "dc").c_str());
        const std::uint64_t base = 4; // offsets count from a base, as OpenDML allows
        ix.Raw(&base, 8).U32(0);
        for (std::size_t k = first; k < first + n; ++k) {
            const Entry& e = *mine[k];
            ix.U32(e.offset + 8 - 4).U32(e.size | (e.flags & 0x10 ? 0 : 0x80000000u));
        }
        return ix.Bytes();
    };
    // Copies a full standard index into the space reserved in hdrl, overwriting it in place.
    auto fillStd = [&](std::size_t at, const std::string& prefix) {
        const std::string ix = stdIndex(prefix, 0, 100);
        std::memcpy(const_cast<char*>(w.Bytes().data()) + at, ix.data(), ix.size());
    };
    // Writes each ix chunk into movi, then a super index (type 0, index of indexes) into the
    // reserved space. Each entry holds the ix chunk's header position, its size plus 8, and a
    // duration of 2. With two entries, ix k covers chunks 2k and 2k+1, so video chunk 4 stays
    // uncovered.
    auto fillSuper = [&](std::size_t at, const std::string& prefix) {
        RiffWriter sup;
        sup.U16(4)
            .Raw("\0\0", 2)
            .U32(static_cast<std::uint32_t>(l.superEntries))
            .Id((prefix + "dc").c_str());
        sup.U32(0).U32(0).U32(0);
        for (int k = 0; k < l.superEntries; ++k) {
            const std::uint64_t pos = w.Position();
            const std::string ix =
                stdIndex(prefix, static_cast<std::size_t>(2 * k), l.superEntries == 1 ? 100 : 2);
            w.Chunk(("ix" + prefix).c_str(), ix);
            sup.Raw(&pos, 8).U32(static_cast<std::uint32_t>(ix.size() + 8)).U32(2);
        }
        std::memcpy(const_cast<char*>(w.Bytes().data()) + at, sup.Bytes().data(),
                    sup.Bytes().size());
    };
    // This must run before movi is closed, because fillSuper appends the ix chunks inside it.
    if (l.index == Index::Super) {
        if (l.video)
            fillSuper(videoIndxAt, vid);
        if (l.audio)
            fillSuper(audioIndxAt, aud);
    }
    w.End();
    // Standard indexes only overwrite reserved space, so they can be filled after movi is closed.
    if (l.index == Index::Standard) {
        if (l.video)
            fillStd(videoIndxAt, vid);
        if (l.audio)
            fillStd(audioIndxAt, aud);
    }
    if (idx1) {
        junk();
        RiffWriter index;
        for (const Entry& e : entries) {
            const std::uint32_t offset =
                l.index == Index::Idx1Absolute ? e.offset : e.offset - moviBeg;
            index.Id(e.id.c_str()).U32(e.flags).U32(offset).U32(e.size);
        }
        w.Chunk("idx1", index.Bytes());
    }
    w.End();
    return {w.Vector(), moviBeg};
}

std::unique_ptr<CAviFile> OpenBytes(std::vector<std::uint8_t> bytes) {
    return std::make_unique<CAviFile>(MakeMemorySource(std::move(bytes)));
}

struct Read {
    std::vector<std::string> video;
    std::vector<bool> compressed;
    std::vector<bool> key;
    std::vector<std::string> audio;
};

// Reads two video chunks per audio chunk, or the reverse, so the cursors advance at a pace unlike
// the file's interleaving and must be independent. It stops after the first round in which neither
// returns a chunk.
Read ReadAll(CAviFile& f, bool audioFirst = false) {
    Read r;
    for (;;) {
        bool any = false;
        auto video = [&] {
            std::uint32_t size = 0;
            bool compressed = false;
            if (const std::uint8_t* p = f.ReadVideoChunk(size, compressed)) {
                r.video.emplace_back(reinterpret_cast<const char*>(p), size);
                r.compressed.push_back(compressed);
                r.key.push_back(f.LastVideoChunkIsKey());
                any = true;
            }
        };
        auto audio = [&] {
            std::uint32_t size = 0;
            if (const std::uint8_t* p = f.ReadAudioChunk(size)) {
                r.audio.emplace_back(reinterpret_cast<const char*>(p), size);
                any = true;
            }
        };
        if (audioFirst) {
            audio();
            audio();
            video();
        } else {
            video();
            video();
            audio();
        }
        if (!any) {
            return r;
        }
    }
}

struct IndexCase {
    const char* name;
    Index index;
    bool junk;
};

class AviReaderIndexes : public ::testing::TestWithParam<IndexCase> {};

TEST_P(AviReaderIndexes, OpenReadsTablesAndBothCursorsReturnEveryChunkInOrder) {
    Layout l;
    l.index = GetParam().index;
    l.junk = GetParam().junk;
    const Built built = Build(l);
    auto f = OpenBytes(built.bytes);
    ASSERT_TRUE(f->Open());
    // A stream id packs its two ASCII digits little-endian, the first digit in the low byte.
    EXPECT_EQ(f->VideoStreamId, '0' | '0' << 8);
    EXPECT_EQ(f->AudioStreamId, '0' | '1' << 8);
    EXPECT_EQ(f->MainHeader.dwTotalFrames, 5u);
    // The format sizes match the bytes BitmapInfoBytes and PcmFormatBytes wrote.
    EXPECT_EQ(f->VideoFormat.size(), 40u);
    EXPECT_EQ(f->AudioFormat.size(), 16u);
    EXPECT_EQ(f->MoviBegPos, built.moviBeg);
    EXPECT_EQ(f->NumAudioChunks, l.index == Index::None ? 0 : 3);
    if (l.index != Index::None) {
        ASSERT_EQ(f->VideoChunkTable.size(), 5u);
        ASSERT_EQ(f->AudioChunkTable.size(), 3u);
        // Running totals of the audio sizes.
        EXPECT_EQ(f->AudioChunkTable[2].total, 4u + 7u + 10u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(f->VideoChunkTable[i].key, IsKey(i)) << i;
        }
    }

    // Open is called again before each pass, and the second pass expects both cursors back at the
    // first chunk.
    for (bool audioFirst : {false, true}) {
        ASSERT_TRUE(f->Open());
        const Read r = ReadAll(*f, audioFirst);
        ASSERT_EQ(r.video.size(), 5u);
        ASSERT_EQ(r.audio.size(), 3u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(r.video[i], VideoData(i));
            // Only chunk 3, the "db" one, is not compressed.
            EXPECT_EQ(r.compressed[i], i != 3);
            // Without an index every frame counts as a key frame.
            EXPECT_EQ(r.key[i], l.index == Index::None || IsKey(i)) << i;
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(r.audio[i], AudioData(i));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, AviReaderIndexes,
                         ::testing::Values(IndexCase{"Idx1Relative", Index::Idx1Relative, false},
                                           IndexCase{"Idx1Absolute", Index::Idx1Absolute, false},
                                           IndexCase{"Standard", Index::Standard, false},
                                           IndexCase{"Super", Index::Super, false},
                                           IndexCase{"None", Index::None, false},
                                           IndexCase{"Idx1WithJunk", Index::Idx1Relative, true},
                                           IndexCase{"StandardWithJunk", Index::Standard, true},
                                           IndexCase{"SuperWithJunk", Index::Super, true}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Video has 5 chunks, but the two ix chunks cover 0-1 and 2-3, so the table holds 4. Audio's two
// cover 0-1 and 2, so it holds 3.
TEST(AviReader, SuperIndexWithSeveralEntriesFollowsEveryOne) {
    Layout l;
    l.index = Index::Super;
    l.superEntries = 2; // two chunks of each stream per standard index
    auto f = OpenBytes(Build(l).bytes);
    ASSERT_TRUE(f->Open());
    EXPECT_EQ(f->NumAudioChunks, 3);
    EXPECT_EQ(f->VideoChunkTable.size(), 4u);
    // Marks from both standard indexes; the chunk neither covers still reads, as a key frame.
    const Read r = ReadAll(*f);
    EXPECT_EQ(r.video.size(), 5u);
    EXPECT_EQ(r.audio.size(), 3u);
    EXPECT_FALSE(r.key[1]);
    EXPECT_FALSE(r.key[3]);
    EXPECT_TRUE(r.key[4]);
}

TEST(AviReader, VideoOnlyAndAudioOnlyFilesOpen) {
    Layout videoOnly;
    videoOnly.audio = false;
    auto v = OpenBytes(Build(videoOnly).bytes);
    ASSERT_TRUE(v->Open());
    EXPECT_EQ(v->AudioStreamId, -1);
    EXPECT_EQ(v->NumAudioChunks, 0);
    std::uint32_t size = 0;
    EXPECT_EQ(v->ReadAudioChunk(size), nullptr);
    EXPECT_EQ(ReadAll(*v).video.size(), 5u);

    Layout audioOnly;
    audioOnly.video = false;
    auto a = OpenBytes(Build(audioOnly).bytes);
    ASSERT_TRUE(a->Open());
    // The audio-only file's 99 must not show, since there is no video stream.
    EXPECT_EQ(a->MainHeader.dwTotalFrames, 0u); // 99 in the file
    EXPECT_EQ(a->VideoStreamId, -1);
    EXPECT_EQ(a->AudioStreamId, '0' | '0' << 8);
    EXPECT_EQ(a->NumAudioChunks, 3);
    EXPECT_EQ(ReadAll(*a).audio.size(), 3u);
}

TEST(AviReader, AudioAsStreamZeroIsFoundByItsNumber) {
    Layout l;
    l.audioFirst = true;
    auto f = OpenBytes(Build(l).bytes);
    ASSERT_TRUE(f->Open());
    EXPECT_EQ(f->AudioStreamId, '0' | '0' << 8);
    EXPECT_EQ(f->VideoStreamId, '0' | '1' << 8);
    const Read r = ReadAll(*f);
    EXPECT_EQ(r.video.size(), 5u);
    EXPECT_EQ(r.audio.size(), 3u);
}

TEST(AviReader, OddChunkComesWithItsPadByte) {
    auto f = OpenBytes(Build(Layout{}).bytes);
    ASSERT_TRUE(f->Open());
    std::uint32_t size = 0;
    bool compressed = false;
    const std::uint8_t* p = f->ReadVideoChunk(size, compressed);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(size, 9u);
    // Chunk 0 is 9 bytes, so index 9 is the pad byte, which is zero.
    EXPECT_EQ(p[9], 0); // the pad byte follows the data in the buffer
}

// Edits of a good file that Open must refuse.
struct Damage {
    const char* name;
    // An optional change to the Layout before Build, for damage that a byte edit cannot make.
    std::function<void(Layout&)> layout;
    std::function<void(std::vector<std::uint8_t>&)> edit;
};

// Overwrites the occurrence numbered nth (counting from 0) of from with the bytes of to, which
// must be the same length. A failed ASSERT here returns only from this helper, so the case still
// runs on the unchanged bytes, after the failure is recorded.
void Replace(std::vector<std::uint8_t>& b, const char* from, const char* to, int nth = 0) {
    const std::string s(b.begin(), b.end());
    std::size_t at = s.find(from);
    for (int i = 0; i < nth && at != std::string::npos; ++i) {
        at = s.find(from, at + 1);
    }
    ASSERT_NE(at, std::string::npos) << from;
    std::memcpy(b.data() + at, to, std::strlen(to));
}

class AviReaderOpenFails : public ::testing::TestWithParam<Damage> {};

TEST_P(AviReaderOpenFails, OnDamage) {
    Layout l;
    if (GetParam().layout) {
        GetParam().layout(l);
    }
    std::vector<std::uint8_t> bytes = Build(l).bytes;
    GetParam().edit(bytes);
    auto f = OpenBytes(bytes);
    EXPECT_FALSE(f->Open());
}

std::size_t Find(const std::vector<std::uint8_t>& b, const char* what) {
    const std::string s(b.begin(), b.end());
    return s.find(what);
}

void Set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

// Every Replace hits the first occurrence, so "auds" to "vids" gives two video streams, and "vids"
// to "auds" gives two audio streams. In the idx1 cases, +8 reaches the first entry: its id, then
// flags at +4, then offset at +8. Idx1MatchesNeitherBase sets that offset to 2, which fits neither
// relative nor absolute positions. Setting bit 0 of the flags marks the entry as a list. NoIdx1
// fails because the header flag still announces an index.
INSTANTIATE_TEST_SUITE_P(
    Cases, AviReaderOpenFails,
    ::testing::Values(
        Damage{"Empty", nullptr, [](auto& b) { b.clear(); }},
        Damage{"NotRiff", nullptr, [](auto& b) { Replace(b, "RIFF", "RIFX"); }},
        Damage{"NotAvi", nullptr, [](auto& b) { Replace(b, "AVI ", "WAVE"); }},
        Damage{"NoHeaderList", nullptr, [](auto& b) { Replace(b, "hdrl", "hdrx"); }},
        Damage{"NoAvih", nullptr, [](auto& b) { Replace(b, "avih", "avix"); }},
        Damage{"ShortAvih", nullptr, [](auto& b) { Set32(b, Find(b, "avih") + 4, 40); }},
        Damage{"NoStrh", nullptr, [](auto& b) { Replace(b, "strh", "strx"); }},
        Damage{"ShortStrh", nullptr, [](auto& b) { Set32(b, Find(b, "strh") + 4, 48); }},
        Damage{"NoStrf", nullptr, [](auto& b) { Replace(b, "strf", "strx"); }},
        Damage{"StrfPastTheEnd", nullptr,
               [](auto& b) { Set32(b, Find(b, "strf") + 4, 0x7FFFFFF0); }},
        Damage{"SecondVideo", nullptr, [](auto& b) { Replace(b, "auds", "vids"); }},
        Damage{"SecondAudio", nullptr, [](auto& b) { Replace(b, "vids", "auds"); }},
        Damage{"OtherStreamType", nullptr, [](auto& b) { Replace(b, "auds", "mids"); }},
        Damage{"ThirdStreamTxts", [](Layout& l) { l.extraStream = true; }, [](auto&) {}},
        Damage{"NoMovi", nullptr, [](auto& b) { Replace(b, "movi", "movx"); }},
        Damage{"NoIdx1", nullptr, [](auto& b) { Replace(b, "idx1", "idx2"); }},
        Damage{"Idx1MatchesNeitherBase", nullptr,
               [](auto& b) { Set32(b, Find(b, "idx1") + 8 + 8, 2); }},
        Damage{"Idx1WithoutStreamZeroEntries", nullptr,
               [](auto& b) {
                   // Sets the first digit of every entry's id to '7', so no entry names stream 0.
                   for (std::size_t at = Find(b, "idx1") + 8; at + 16 <= b.size(); at += 16) {
                       b[at] = '7';
                   }
               }},
        Damage{"Idx1VideoEntryMarkedList", nullptr,
               [](auto& b) { b[Find(b, "idx1") + 8 + 4] |= 1; }},
        Damage{"Idx1Truncated", nullptr, [](auto& b) { b.resize(b.size() - 20); }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(AviReader, UnexpectedChunkInPlaceOfIndxLeavesTheStreamWithoutTable) {
    Layout l;
    l.index = Index::Standard;
    std::vector<std::uint8_t> b = Build(l).bytes;
    // Video's strl comes first, so the first indx is the video stream's.
    Replace(b, "indx", "strn"); // the video stream's
    auto f = OpenBytes(b);
    ASSERT_TRUE(f->Open());
    EXPECT_FALSE(f->HasVideoChunkTable);
    EXPECT_TRUE(f->HasAudioChunkTable);
    EXPECT_EQ(f->NumAudioChunks, 3);
    const Read r = ReadAll(*f);
    EXPECT_EQ(r.video.size(), 5u);
    // Without a table, the video cursor still reads every chunk and counts each one as a key
    // frame.
    EXPECT_TRUE(r.key[1]);
}

TEST(AviReader, UnknownIndexTypeLeavesTheStreamWithoutTable) {
    Layout l;
    l.index = Index::Standard;
    std::vector<std::uint8_t> b = Build(l).bytes;
    // +8 skips the chunk header; byte 3 follows wLongsPerEntry (2 bytes) and the sub-type, and is
    // bIndexType.
    b[Find(b, "indx") + 8 + 3] = 0x80; // bIndexType of AVI_INDEX_IS_DATA
    auto f = OpenBytes(b);
    ASSERT_TRUE(f->Open());
    EXPECT_FALSE(f->HasVideoChunkTable);
}

TEST(AviReader, NoticesOpenDmlFormsAfterTheFirst) {
    std::vector<std::uint8_t> b = Build(Layout{}).bytes;
    auto plain = OpenBytes(b);
    ASSERT_TRUE(plain->Open());
    EXPECT_FALSE(plain->HasExtendedRiffs);
    RiffWriter avix;
    // Appends a second RIFF of form "AVIX" with one more 5th-stream-free video chunk, "more",
    // after the complete first form.
    avix.Begin("RIFF", "AVIX").Begin("LIST", "movi").Chunk("00dc", "more").End().End();
    b.insert(b.end(), avix.Bytes().begin(), avix.Bytes().end());
    auto extended = OpenBytes(b);
    ASSERT_TRUE(extended->Open());
    EXPECT_TRUE(extended->HasExtendedRiffs);
    // Its legacy index counts the first form only; the cursor goes on into the second.
    EXPECT_FALSE(extended->CountsCoverEveryForm);
    const Read r = ReadAll(*extended);
    ASSERT_EQ(r.video.size(), 6u);
    EXPECT_EQ(r.video.back(), "more");
}

TEST(AviReader, MissingFileFailsOpen) {
    CAviFile f("/nonexistent/folder/file.avi");
    EXPECT_FALSE(f.Open());
}

// Damage that must neither crash nor hang nor allocate by the damaged numbers; Open may succeed
// or fail, and the reads end.
TEST(AviReader, DamagedSizesAndCountsEndCleanly) {
    // Each edit is applied to a fresh copy. If Open succeeds, ReadAll must end, and return no more
    // chunks than the good file has.
    const std::vector<std::uint8_t> good = Build(Layout{}).bytes;
    const std::vector<std::uint8_t> standard = [] {
        Layout l;
        l.index = Index::Standard;
        return Build(l).bytes;
    }();
    std::vector<std::function<void(std::vector<std::uint8_t>&)>> edits = {
        [](auto& b) { Set32(b, Find(b, "00dc") + 4, 0xFFFFFFFF); },
        [](auto& b) { Set32(b, Find(b, "01wb") + 4, 0xFFFFFFFE); },
        [](auto& b) { Set32(b, Find(b, "movi") - 4, 0xFFFFFFFF); },
        [](auto& b) { Set32(b, Find(b, "RIFF") + 4, 0xFFFFFFFF); },
        [](auto& b) { Set32(b, Find(b, "idx1") + 4, 0xFFFFFFF0); },
        [](auto& b) { Set32(b, Find(b, "avih") + 8 + 16, 0xFFFFFFFF); }, // dwTotalFrames
        [](auto& b) { Set32(b, Find(b, "strh") + 8 + 36, 0xFFFFFFFF); }, // dwSuggestedBufferSize
        [](auto& b) { Set32(b, Find(b, "hdrl") - 4, 0); },
        [](auto& b) { Set32(b, Find(b, "strl") - 4, 0xFFFFFFFF); },
        [](auto& b) { b.resize(b.size() / 2); },
        [](auto& b) { b.resize(Find(b, "00dc") + 20); },
    };
    // The reserved indx holds 8 entries, so 100 and 0xFFFFFFFF both claim more entries than the
    // space has.
    std::vector<std::function<void(std::vector<std::uint8_t>&)>> standardEdits = {
        [](auto& b) { Set32(b, Find(b, "indx") + 8 + 4, 0xFFFFFFFF); }, // nEntriesInUse
        [](auto& b) { Set32(b, Find(b, "indx") + 8 + 4, 100); },
    };
    auto check = [](std::vector<std::uint8_t> bytes) {
        auto f = OpenBytes(std::move(bytes));
        if (f->Open()) {
            const Read r = ReadAll(*f);
            EXPECT_LE(r.video.size(), 5u);
            EXPECT_LE(r.audio.size(), 3u);
        }
    };
    for (auto& edit : edits) {
        std::vector<std::uint8_t> b = good;
        edit(b);
        check(b);
    }
    for (auto& edit : standardEdits) {
        std::vector<std::uint8_t> b = standard;
        edit(b);
        check(b);
    }
}

// Inputs the fuzzer found once, each with the outcome the reader gives it: it opens and reads to
// its end, or it is refused. Every file of the folder is listed here, so a new finding comes
// with its outcome.
TEST(AviReader, FuzzerFindingsStayFixed) {
    namespace fs = std::filesystem;
    // Each file must be non-empty and must open or be refused exactly as listed; files that open
    // are read to their end.
    const struct {
        const char* name;
        bool opens;
    } findings[] = {
        {"empty-format-read.avi", false}, // a stream format of no bytes
    };
    const fs::path dir = FUZZ_REGRESSION_DIR;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::vector<std::string> listed;
    for (const auto& finding : findings) {
        SCOPED_TRACE(finding.name);
        listed.emplace_back(finding.name);
        std::ifstream in(dir / finding.name, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_FALSE(bytes.empty());
        auto f = OpenBytes(std::move(bytes));
        ASSERT_EQ(f->Open(), finding.opens);
        if (finding.opens) {
            ReadAll(*f);
        }
    }
    // Fails for any file in the folder that the table does not list.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end())
            << name << " has no outcome in this test";
    }
}

} // namespace
