#pragma once

// The BladeEnc-style interface of the lame_enc module: the configuration record in its LAME
// variant (LHV1) and the four C entry points. The layout is the one the interface publishes:
// packed, 331 bytes, every field the caller does not set left zero.

#include <cstdint>

extern "C" {

using BE_ERR = std::uint32_t;
using HBE_STREAM = std::uint32_t; // 0 is never a valid stream

constexpr BE_ERR BE_ERR_SUCCESSFUL = 0;
constexpr BE_ERR BE_ERR_INVALID_FORMAT = 1;
constexpr BE_ERR BE_ERR_INVALID_FORMAT_PARAMETERS = 2;
constexpr BE_ERR BE_ERR_NO_MORE_HANDLES = 3;
constexpr BE_ERR BE_ERR_INVALID_HANDLE = 4;
constexpr BE_ERR BE_ERR_BUFFER_TOO_SMALL = 5;

constexpr std::uint32_t BE_CONFIG_MP3 = 0;
constexpr std::uint32_t BE_CONFIG_LAME = 256;

constexpr std::int32_t BE_MP3_MODE_STEREO = 0;
constexpr std::int32_t BE_MP3_MODE_JSTEREO = 1;
constexpr std::int32_t BE_MP3_MODE_DUALCHANNEL = 2;
constexpr std::int32_t BE_MP3_MODE_MONO = 3;

constexpr std::uint32_t MPEG1 = 1;
constexpr std::uint32_t MPEG2 = 0;

constexpr std::int32_t LQP_NOPRESET = -1;

#pragma pack(push, 1)
struct BE_CONFIG_LHV1 {
    std::uint32_t dwStructVersion;
    std::uint32_t dwStructSize;
    std::uint32_t dwSampleRate;   // of the PCM handed in
    std::uint32_t dwReSampleRate; // 0 = the encoder decides
    std::int32_t nMode;           // BE_MP3_MODE_*
    std::uint32_t dwBitrate;      // kbit/s; the minimum for VBR
    std::uint32_t dwMaxBitrate;
    std::int32_t nPreset; // LQP_*
    std::uint32_t dwMpegVersion;
    std::uint32_t dwPsyModel;
    std::uint32_t dwEmphasis;
    std::int32_t bPrivate;
    std::int32_t bCRC;
    std::int32_t bCopyright;
    std::int32_t bOriginal;
    std::int32_t bWriteVBRHeader;
    std::int32_t bEnableVBR;
    std::int32_t nVBRQuality;
    std::uint32_t dwVbrAbr_bps;
    std::int32_t nVbrMethod;
    std::int32_t bNoRes; // bit reservoir off
    std::int32_t bStrictIso;
    std::uint16_t nQuality; // 0 = the encoder's default
    std::uint8_t btReserved[255 - 4 * sizeof(std::uint32_t) - sizeof(std::uint16_t)];
};

struct BE_CONFIG {
    std::uint32_t dwConfig; // BE_CONFIG_LAME
    union {
        BE_CONFIG_LHV1 LHV1;
    } format;
};
#pragma pack(pop)

static_assert(sizeof(BE_CONFIG) == 331, "the published record is 331 bytes");

// samples: 16-bit values per encode call, both channels counted; bufferSize: the smallest output
// buffer that holds what one encode call or the final flush returns.
using BEINITSTREAM = BE_ERR (*)(BE_CONFIG* config, std::uint32_t* samples,
                                std::uint32_t* bufferSize, HBE_STREAM* stream);
// count: 16-bit values (channels interleaved) at pcm; writes whole MP3 frames to output.
using BEENCODECHUNK = BE_ERR (*)(HBE_STREAM stream, std::uint32_t count, std::int16_t* pcm,
                                 std::uint8_t* output, std::uint32_t* outputBytes);
// Writes the last frames of the stream.
using BEDEINITSTREAM = BE_ERR (*)(HBE_STREAM stream, std::uint8_t* output,
                                  std::uint32_t* outputBytes);
using BECLOSESTREAM = BE_ERR (*)(HBE_STREAM stream);

} // extern "C"
