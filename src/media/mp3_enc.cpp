/*
 * Binds the MP3 encoder module once per process in g_module, and wraps one encoder stream per
 * CMp3Enc. Init fills a LAME configuration, opens the stream and keeps its samples per call along
 * with an output buffer. EncodeChunk and Finish return pointers into that one buffer, so their
 * bytes hold only until the next call. Finish and the destructor close the stream.
 */
#include "media/mp3_enc.h"

#include "platform/lame/lame_module.h"

#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// The process-wide binding: the loaded module with its four entry points, or none.
std::unique_ptr<LameModule> g_module;

} // namespace

bool LoadMp3Encoder(const std::string& folder) {
    if (!g_module) {
        g_module = LameModule::Load(folder);
    }
    return g_module != nullptr;
}

void UnloadMp3Encoder() {
    g_module.reset();
}

CMp3Enc::~CMp3Enc() {
    if (m_stream != 0 && g_module) {
        g_module->CloseStream(m_stream);
    }
}

bool CMp3Enc::Init(bool Stereo, std::int32_t SampleRate, std::int32_t BitRate) {
    // Checked in debug builds only: at 32 kHz and above, stereo needs at least 80 kbit/s and mono
    // at least 48.
    assert((SampleRate < 32000 || (Stereo && BitRate >= 80) || (!Stereo && BitRate >= 48)) &&
           "SampleRate < 32000 || (Stereo && BitRate >= 80) || (! Stereo && BitRate >= 48)");
    // A second Init on an open stream is refused, so the first stream is never lost.
    if (!g_module || m_stream != 0) {
        return false;
    }
    BE_CONFIG config;
    // Zeroed first, so every field not set below is 0.
    std::memset(&config, 0, sizeof config);
    config.dwConfig = BE_CONFIG_LAME;
    BE_CONFIG_LHV1& lame = config.format.LHV1;
    lame.dwStructVersion = 1;
    lame.dwStructSize = sizeof config;
    lame.dwSampleRate = static_cast<std::uint32_t>(SampleRate);
    lame.dwReSampleRate = 0;
    lame.nMode = Stereo ? BE_MP3_MODE_JSTEREO : BE_MP3_MODE_MONO;
    lame.dwBitrate = static_cast<std::uint32_t>(BitRate);
    lame.dwMaxBitrate = 0;
    lame.nPreset = LQP_NOPRESET;
    // MPEG-1 defines only 32, 44.1 and 48 kHz, so lower rates are coded as MPEG-2.
    lame.dwMpegVersion = SampleRate >= 32000 ? MPEG1 : MPEG2;
    // With the bit reservoir off, no frame borrows bits from an earlier one.
    lame.bNoRes = 1;

    std::uint32_t samples = 0;
    std::uint32_t bufferSize = 0;
    HBE_STREAM stream = 0;
    if (g_module->InitStream(&config, &samples, &bufferSize, &stream) != BE_ERR_SUCCESSFUL) {
        return false;
    }
    // An encoder that takes no samples per call could never be fed.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[bufferSize + 1]);
    if (samples == 0 || !buffer) {
        g_module->CloseStream(stream);
        return false;
    }
    // Members are set only after every step has succeeded, so a failed Init leaves the object
    // unchanged.
    m_outputBuffer = std::move(buffer);
    m_samplesPerCall = samples;
    m_outputBufferSize = bufferSize;
    m_stream = stream;
    return true;
}

const std::uint8_t* CMp3Enc::EncodeChunk(std::uint32_t count, const std::int16_t* pcm,
                                         std::uint32_t& bytes) {
    bytes = 0;
    if (m_stream == 0) {
        return nullptr;
    }
    // The interface takes a non-const pointer but only reads the samples.
    if (g_module->EncodeChunk(m_stream, count, const_cast<std::int16_t*>(pcm), m_outputBuffer.get(),
                              &bytes) != BE_ERR_SUCCESSFUL) {
        bytes = 0;
        return nullptr;
    }
    return m_outputBuffer.get();
}

const std::uint8_t* CMp3Enc::Finish(std::uint32_t& bytes) {
    bytes = 0;
    if (m_stream == 0) {
        return nullptr;
    }
    const BE_ERR result = g_module->DeinitStream(m_stream, m_outputBuffer.get(), &bytes);
    // The stream is closed and m_stream cleared even when deinit fails, so the destructor never
    // closes it a second time.
    g_module->CloseStream(m_stream);
    m_stream = 0;
    if (result != BE_ERR_SUCCESSFUL) {
        bytes = 0;
        return nullptr;
    }
    return m_outputBuffer.get();
}
