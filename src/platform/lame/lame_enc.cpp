// The MP3 encoder module: the four BladeEnc-style entry points over libmp3lame. Constant bit rate
// only; the output of each call is whole MP3 frames (the bit reservoir is off when asked, and
// LAME hands out frames as they complete).

#include "platform/lame/blade_enc.h"

#include <lame/lame.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

#define BE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct LameDeleter {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
using LameHandle = std::unique_ptr<lame_global_flags, LameDeleter>;

struct Stream {
    LameHandle lame;
    int channels = 1;
    std::uint32_t samplesPerCall = 0; // 16-bit values, both channels counted
    std::uint32_t bufferSize = 0;
};

// Streams are handed out as small numbers, so a stale or made-up handle is recognised.
std::mutex g_mutex;
std::map<HBE_STREAM, Stream> g_streams;
HBE_STREAM g_nextStream = 1;

Stream* Find(HBE_STREAM handle) {
    const auto it = g_streams.find(handle);
    return it == g_streams.end() ? nullptr : &it->second;
}

MPEG_mode ModeOf(std::int32_t mode) {
    switch (mode) {
    case BE_MP3_MODE_STEREO:
        return STEREO;
    case BE_MP3_MODE_DUALCHANNEL:
        return DUAL_CHANNEL;
    case BE_MP3_MODE_MONO:
        return MONO;
    default:
        return JOINT_STEREO;
    }
}

// The record's nQuality counts only when its high byte is the complement of its low byte.
int QualityOf(std::uint16_t nQuality) {
    const int low = nQuality & 0xFF;
    const int high = nQuality >> 8;
    return nQuality != 0 && high == (~low & 0xFF) ? low : -1;
}

} // namespace

BE_EXPORT BE_ERR beInitStream(BE_CONFIG* config, std::uint32_t* samples, std::uint32_t* bufferSize,
                              HBE_STREAM* stream) {
    if (config == nullptr || samples == nullptr || bufferSize == nullptr || stream == nullptr) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    if (config->dwConfig != BE_CONFIG_LAME) {
        return BE_ERR_INVALID_FORMAT;
    }
    const BE_CONFIG_LHV1& c = config->format.LHV1;
    if (c.bEnableVBR != 0 || c.dwSampleRate == 0 || c.dwBitrate == 0) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    LameHandle lame(lame_init());
    if (!lame) {
        return BE_ERR_NO_MORE_HANDLES;
    }
    const MPEG_mode mode = ModeOf(c.nMode);
    const int channels = mode == MONO ? 1 : 2;
    const int outRate = static_cast<int>(c.dwReSampleRate != 0 ? c.dwReSampleRate : c.dwSampleRate);
    lame_set_in_samplerate(lame.get(), static_cast<int>(c.dwSampleRate));
    lame_set_out_samplerate(lame.get(), outRate);
    lame_set_num_channels(lame.get(), channels);
    lame_set_mode(lame.get(), mode);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), static_cast<int>(c.dwBitrate));
    lame_set_disable_reservoir(lame.get(), c.bNoRes != 0);
    lame_set_bWriteVbrTag(lame.get(), 0);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    lame_set_error_protection(lame.get(), c.bCRC != 0);
    lame_set_copyright(lame.get(), c.bCopyright != 0);
    lame_set_original(lame.get(), c.bOriginal != 0);
    lame_set_extension(lame.get(), c.bPrivate != 0);
    lame_set_strict_ISO(lame.get(), c.bStrictIso != 0);
    if (const int quality = QualityOf(c.nQuality); quality >= 0) {
        lame_set_quality(lame.get(), quality);
    }
    if (lame_init_params(lame.get()) < 0) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    // LAME quietly picks the nearest legal rate; callers declare the exact byte rate and sample
    // rate in their files, so anything else is refused.
    if (lame_get_brate(lame.get()) != static_cast<int>(c.dwBitrate) ||
        lame_get_out_samplerate(lame.get()) != outRate) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }

    const int frameSize = lame_get_framesize(lame.get());
    Stream s;
    s.channels = channels;
    s.samplesPerCall = static_cast<std::uint32_t>(frameSize * channels);
    // LAME's own bound for one call of frameSize samples per channel, which also covers the flush.
    s.bufferSize = static_cast<std::uint32_t>(5 * frameSize / 4 + 7200);
    s.lame = std::move(lame);

    std::lock_guard lock(g_mutex);
    if (g_nextStream == 0) {
        return BE_ERR_NO_MORE_HANDLES;
    }
    const HBE_STREAM handle = g_nextStream++;
    *samples = s.samplesPerCall;
    *bufferSize = s.bufferSize;
    g_streams.emplace(handle, std::move(s));
    *stream = handle;
    return BE_ERR_SUCCESSFUL;
}

BE_EXPORT BE_ERR beEncodeChunk(HBE_STREAM handle, std::uint32_t count, std::int16_t* pcm,
                               std::uint8_t* output, std::uint32_t* outputBytes) {
    std::lock_guard lock(g_mutex);
    Stream* s = Find(handle);
    if (s == nullptr) {
        return BE_ERR_INVALID_HANDLE;
    }
    if (output == nullptr || outputBytes == nullptr || (count > 0 && pcm == nullptr)) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    if (count > s->samplesPerCall) {
        return BE_ERR_BUFFER_TOO_SMALL;
    }
    const int frames = static_cast<int>(count) / s->channels;
    const int size = static_cast<int>(s->bufferSize);
    const int written =
        s->channels == 2 ? lame_encode_buffer_interleaved(s->lame.get(), pcm, frames, output, size)
                         : lame_encode_buffer(s->lame.get(), pcm, nullptr, frames, output, size);
    if (written < 0) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    *outputBytes = static_cast<std::uint32_t>(written);
    return BE_ERR_SUCCESSFUL;
}

BE_EXPORT BE_ERR beDeinitStream(HBE_STREAM handle, std::uint8_t* output,
                                std::uint32_t* outputBytes) {
    std::lock_guard lock(g_mutex);
    Stream* s = Find(handle);
    if (s == nullptr) {
        return BE_ERR_INVALID_HANDLE;
    }
    if (output == nullptr || outputBytes == nullptr) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    const int written = lame_encode_flush(s->lame.get(), output, static_cast<int>(s->bufferSize));
    if (written < 0) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    *outputBytes = static_cast<std::uint32_t>(written);
    return BE_ERR_SUCCESSFUL;
}

BE_EXPORT BE_ERR beCloseStream(HBE_STREAM handle) {
    std::lock_guard lock(g_mutex);
    return g_streams.erase(handle) == 1 ? BE_ERR_SUCCESSFUL : BE_ERR_INVALID_HANDLE;
}
