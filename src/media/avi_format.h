#pragma once

// The records of the AVI RIFF format and its OpenDML extensions, as stored (little-endian; this
// program runs on little-endian machines only), and four-character codes.

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "AVI records are read in place");

using FourCC = std::uint32_t;

constexpr FourCC MakeFourCC(const char (&s)[5]) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[0])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[3])) << 24;
}

// The first two characters of a chunk id, the stream number ("00".."09").
constexpr std::uint16_t StreamIdOf(FourCC id) {
    return static_cast<std::uint16_t>(id & 0xFFFF);
}
// The last two characters ("dc", "db", "wb", ...).
constexpr std::uint16_t SuffixOf(FourCC id) {
    return static_cast<std::uint16_t>(id >> 16);
}
constexpr std::uint16_t MakeSuffix(char a, char b) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b)
                                                                         << 8);
}

constexpr std::uint16_t SuffixDc = MakeSuffix('d', 'c');
constexpr std::uint16_t SuffixDb = MakeSuffix('d', 'b');
constexpr std::uint16_t SuffixWb = MakeSuffix('w', 'b');

// The chunk, list and form ids of an AVI file.
constexpr FourCC IdRiff = MakeFourCC("RIFF");
constexpr FourCC IdAvi = MakeFourCC("AVI ");
constexpr FourCC IdList = MakeFourCC("LIST");
constexpr FourCC IdHdrl = MakeFourCC("hdrl");
constexpr FourCC IdAvih = MakeFourCC("avih");
constexpr FourCC IdStrl = MakeFourCC("strl");
constexpr FourCC IdStrh = MakeFourCC("strh");
constexpr FourCC IdStrf = MakeFourCC("strf");
constexpr FourCC IdIndx = MakeFourCC("indx");
constexpr FourCC IdMovi = MakeFourCC("movi");
constexpr FourCC IdIdx1 = MakeFourCC("idx1");
constexpr FourCC IdJunk = MakeFourCC("JUNK");
constexpr FourCC IdVids = MakeFourCC("vids");
constexpr FourCC IdAuds = MakeFourCC("auds");
constexpr FourCC IdAvix = MakeFourCC("AVIX");
constexpr FourCC IdOdml = MakeFourCC("odml");
constexpr FourCC IdDmlh = MakeFourCC("dmlh");

// A chunk of stream streamId (its first two characters, "00".."09"; -1 for no such stream).
constexpr bool IsVideoChunk(FourCC id, std::int32_t streamId) {
    return streamId >= 0 && StreamIdOf(id) == streamId &&
           (SuffixOf(id) == SuffixDc || SuffixOf(id) == SuffixDb);
}
constexpr bool IsAudioChunk(FourCC id, std::int32_t streamId) {
    return streamId >= 0 && StreamIdOf(id) == streamId && SuffixOf(id) == SuffixWb;
}

constexpr std::uint32_t AVIF_HASINDEX = 0x10;
constexpr std::uint32_t AVIIF_LIST = 0x1;
constexpr std::uint32_t AVIIF_KEYFRAME = 0x10;
constexpr std::uint8_t AVI_INDEX_OF_INDEXES = 0;
constexpr std::uint8_t AVI_INDEX_OF_CHUNKS = 1;
// In an OpenDML standard index entry's dwSize, and in the reader's video table.
constexpr std::uint32_t NotKeyFrameBit = 0x80000000u;

// A chunk's data with its pad byte.
constexpr std::uint64_t RoundUpToEven(std::uint32_t size) {
    return static_cast<std::uint64_t>(size) + (size & 1);
}

struct MainAVIHeader {
    std::uint32_t dwMicroSecPerFrame;
    std::uint32_t dwMaxBytesPerSec;
    std::uint32_t dwPaddingGranularity;
    std::uint32_t dwFlags;
    std::uint32_t dwTotalFrames;
    std::uint32_t dwInitialFrames;
    std::uint32_t dwStreams;
    std::uint32_t dwSuggestedBufferSize;
    std::uint32_t dwWidth;
    std::uint32_t dwHeight;
    std::uint32_t dwReserved[4];
};
static_assert(sizeof(MainAVIHeader) == 56);

struct AVIStreamHeader {
    FourCC fccType;
    FourCC fccHandler;
    std::uint32_t dwFlags;
    std::uint16_t wPriority;
    std::uint16_t wLanguage;
    std::uint32_t dwInitialFrames;
    std::uint32_t dwScale;
    std::uint32_t dwRate;
    std::uint32_t dwStart;
    std::uint32_t dwLength;
    std::uint32_t dwSuggestedBufferSize;
    std::uint32_t dwQuality;
    std::uint32_t dwSampleSize;
    struct {
        std::int16_t left, top, right, bottom;
    } rcFrame;
};
static_assert(sizeof(AVIStreamHeader) == 56);

struct AVIINDEXENTRY {
    FourCC ckid;
    std::uint32_t dwFlags;
    std::uint32_t dwChunkOffset;
    std::uint32_t dwChunkLength;
};
static_assert(sizeof(AVIINDEXENTRY) == 16);

// The 24-byte header shared by the OpenDML super index and standard index.
#pragma pack(push, 1)
struct AviIndexHeader {
    std::uint16_t wLongsPerEntry;
    std::uint8_t bIndexSubType;
    std::uint8_t bIndexType;
    std::uint32_t nEntriesInUse;
    FourCC dwChunkId;
    std::uint64_t qwBaseOffset; // the standard index's; reserved words in a super index
    std::uint32_t dwReserved3;
};
#pragma pack(pop)
static_assert(sizeof(AviIndexHeader) == 24);

struct AviSuperIndexEntry {
    std::uint64_t qwOffset;
    std::uint32_t dwSize;
    std::uint32_t dwDuration;
};
static_assert(sizeof(AviSuperIndexEntry) == 16);

struct AviStdIndexEntry {
    std::uint32_t dwOffset;
    std::uint32_t dwSize;
};
static_assert(sizeof(AviStdIndexEntry) == 8);

#pragma pack(push, 1)
struct MPEGLAYER3WAVEFORMAT {
    std::uint16_t wFormatTag;
    std::uint16_t nChannels;
    std::uint32_t nSamplesPerSec;
    std::uint32_t nAvgBytesPerSec;
    std::uint16_t nBlockAlign;
    std::uint16_t wBitsPerSample;
    std::uint16_t cbSize;
    std::uint16_t wID;
    std::uint32_t fdwFlags;
    std::uint16_t nBlockSize;
    std::uint16_t nFramesPerBlock;
    std::uint16_t nCodecDelay;
};
#pragma pack(pop)
static_assert(sizeof(MPEGLAYER3WAVEFORMAT) == 30);

constexpr std::uint16_t WAVE_FORMAT_MPEGLAYER3 = 0x0055;
constexpr std::uint16_t MPEGLAYER3_ID_MPEG = 1;
constexpr std::uint32_t MPEGLAYER3_FLAG_PADDING_ISO = 0;
constexpr std::uint32_t MPEGLAYER3_FLAG_PADDING_OFF = 2;
