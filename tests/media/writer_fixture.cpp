/*
 * Loads the MP3 encoder module before each writer test and unloads it after, builds AVI
 * intermediates byte by byte from a HandBuilt layout, and walks the movi list of a written AVI to
 * check it against its idx1. BuildIntermediate writes the headers, then the movi chunks while
 * recording an index entry for each in a second RiffWriter, and appends that index once the list
 * is closed. Get32 and Get4 return 0 or an empty string past the end instead of reading out of
 * bounds, so MoviChunks reports a cut-off file as failed expectations.
 */
#include "writer_fixture.h"

#include "media/mp3_enc.h"
#include "media_test_support.h"
#include "test_support.h"

#include <cmath>
#include <cstring>

void WriterTest::SetUp() {
    // A fatal failure here keeps the test body from running.
    ASSERT_TRUE(LoadMp3Encoder(pvtest::BinDir().string() + "/"));
}

void WriterTest::TearDown() {
    UnloadMp3Encoder();
}

std::string BuildIntermediate(const HandBuilt& s) {
    using mediatest::RiffWriter;
    RiffWriter w;
    w.Begin("RIFF", "AVI ").Begin("LIST", "hdrl");
    w.Chunk("avih", mediatest::MainHeaderBytes(
                        s.withVideo ? static_cast<std::uint32_t>(s.videoSizes.size()) : 0, 0x10,
                        s.withVideo ? 2 : 1));
    if (s.withVideo) {
        w.Begin("LIST", "strl")
            .Chunk("strh", mediatest::StreamHeaderBytes("vids", 4096, s.frameScale, s.frameRate));
        w.Chunk("strf", mediatest::BitmapInfoBytes(208, 176)).End();
    }
    w.Begin("LIST", "strl").Chunk("strh", mediatest::StreamHeaderBytes("auds", 4096));
    w.Chunk("strf", mediatest::PcmFormatBytes(1, 32000)).End();
    w.End();
    w.Begin("LIST", "movi");
    // Index offsets count from the movi list's type id, four bytes back, so a chunk written right
    // after it gets offset 4.
    const std::uint32_t moviBeg = static_cast<std::uint32_t>(w.Position() - 4);
    // Without video the audio stream becomes stream 0, so its chunk id changes with it.
    const char* audioId = s.withVideo ? "01wb" : "00wb";
    RiffWriter index;
    std::size_t sample = 0;
    auto audio = [&](std::uint32_t size) {
        std::string pcm(size, '\0');
        // A 440 Hz tone at 32000 Hz with amplitude 9000; the sample counter carries across chunks
        // so the tone runs on, and an odd size leaves its last byte zero.
        for (std::size_t i = 0; i + 1 < size; i += 2, ++sample) {
            const auto v = static_cast<std::int16_t>(
                9000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(sample) / 32000));
            std::memcpy(pcm.data() + i, &v, 2);
        }
        // The entry is recorded before the chunk is written, so Position is still that chunk's
        // header.
        index.Id(audioId)
            .U32(0x10)
            .U32(static_cast<std::uint32_t>(w.Position()) - moviBeg)
            .U32(size);
        w.Chunk(audioId, pcm);
    };
    std::size_t a = 0;
    for (std::size_t v = 0; v < (s.withVideo ? s.videoSizes.size() : 0); ++v) {
        const std::uint32_t size = s.videoSizes[v];
        // The first video frame and every gop-th after it carry flag 0x10 in the index; all the
        // others carry 0.
        index.Id("00dc")
            .U32(v % static_cast<std::size_t>(s.gop) == 0 ? 0x10 : 0)
            .U32(static_cast<std::uint32_t>(w.Position()) - moviBeg)
            .U32(size);
        w.Chunk("00dc", std::string(size, static_cast<char>('A' + v % 26)));
        // One audio chunk follows every videoPerAudio video chunks while any remain, e.g. 10 video
        // and 3 audio with videoPerAudio 2 put audio after the 2nd, 4th and 6th.
        if ((v + 1) % static_cast<std::size_t>(s.videoPerAudio) == 0 && a < s.audioSizes.size()) {
            audio(s.audioSizes[a++]);
        }
    }
    // Leftover audio, or all of it when there is no video, follows the last video chunk.
    while (a < s.audioSizes.size()) {
        audio(s.audioSizes[a++]);
    }
    w.End();
    // These entries all claim offset 4 and 100 bytes, so the index lists more audio chunks than
    // the movi list holds.
    for (int i = 0; i < s.extraAudioEntries; ++i) {
        index.Id(audioId).U32(0x10).U32(4).U32(100);
    }
    w.Chunk("idx1", index.Bytes());
    w.End();
    if (s.avix) {
        // The AVIX form follows the closed first RIFF and holds one 4-byte video chunk.
        w.Begin("RIFF", "AVIX").Begin("LIST", "movi").Chunk("00dc", "more").End().End();
    }
    return w.Bytes();
}

std::uint32_t Get32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    if (at + 4 <= bytes.size()) {
        std::memcpy(&v, bytes.data() + at, 4);
    }
    return v;
}

std::string Get4(const std::string& bytes, std::size_t at) {
    return at + 4 <= bytes.size() ? bytes.substr(at, 4) : std::string();
}

std::vector<ChunkInfo> MoviChunks(const std::string& file, std::uint32_t moviListAt) {
    std::vector<ChunkInfo> chunks;
    EXPECT_EQ(Get4(file, moviListAt), "LIST");
    EXPECT_EQ(Get4(file, moviListAt + 8), "movi");
    // 64-bit arithmetic keeps the end from wrapping when a garbage size is read.
    const std::uint64_t end = std::uint64_t{moviListAt} + 8 + Get32(file, moviListAt + 4);
    std::uint64_t at = moviListAt + 12;
    while (at + 8 <= end) {
        const std::uint32_t size = Get32(file, at + 4);
        chunks.push_back({Get4(file, at), static_cast<std::uint32_t>(at), size});
        if (size % 2 != 0) {
            EXPECT_EQ(file[at + 8 + size], '\0') << "pad byte at " << at;
        }
        // Steps over header, payload and pad, e.g. a 5-byte chunk advances 14.
        at += 8 + size + size % 2;
    }
    EXPECT_EQ(at, end);
    // Only the legacy index follows the movi list, with one entry per chunk.
    EXPECT_EQ(Get4(file, end), "idx1");
    EXPECT_EQ(Get32(file, end + 4), 16 * chunks.size());
    EXPECT_EQ(end + 8 + 16 * chunks.size(), file.size());
    // Entries are compared only while the whole 16-byte entry lies within the file, so a short
    // index shows up in the checks above rather than as reads past the end.
    for (std::size_t i = 0; i < chunks.size() && end + 24 + 16 * i <= file.size(); ++i) {
        const std::size_t e = end + 8 + 16 * i;
        EXPECT_EQ(Get4(file, e), chunks[i].id);
        EXPECT_EQ(Get32(file, e + 8), chunks[i].position - (moviListAt + 8));
        EXPECT_EQ(Get32(file, e + 12), chunks[i].size);
    }
    return chunks;
}
