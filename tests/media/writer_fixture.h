#pragma once

// Shared by the writer suites: the real encoder module loaded from the program folder, hand-built
// intermediates with exact chunk layouts, and a reader for the AVI files the remux writes.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A hand-built intermediate: video chunks of the given sizes (ids "00dc", key frame every
// `gop`, frameScale / frameRate seconds each, the main header saying 80 ms), PCM chunks of the
// given sizes (a tone, 16-bit mono), interleaved one audio chunk after every `videoPerAudio` video
// chunks, and an "idx1" that may count `extraAudioEntries` audio chunks that do not exist.
struct HandBuilt {
    std::vector<std::uint32_t> videoSizes;
    std::vector<std::uint32_t> audioSizes;
    int videoPerAudio = 1;
    int gop = 12;
    std::uint32_t frameScale = 1;
    std::uint32_t frameRate = 25;
    int extraAudioEntries = 0;
    bool withVideo = true;
    bool avix = false; // an OpenDML "AVIX" form after the first
};
std::string BuildIntermediate(const HandBuilt& layout);

// One chunk of a RIFF list, as found by walking the file.
struct ChunkInfo {
    std::string id;
    std::uint32_t position; // of the header
    std::uint32_t size;
};
// The chunks of the movi list of an AVI (its header at moviListAt), in file order. Fails the
// test when a chunk runs past the list, a pad byte is not zero, or the "idx1" that must follow
// the list does not list exactly these chunks.
std::vector<ChunkInfo> MoviChunks(const std::string& file, std::uint32_t moviListAt);

std::uint32_t Get32(const std::string& bytes, std::size_t at);
std::string Get4(const std::string& bytes, std::size_t at);
