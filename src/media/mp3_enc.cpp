#include "media/mp3_enc.h"

#include "platform/lame/blade_enc.h"
#include "settings/store/settings.h"

#include <cassert>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <new>
#include <string>

namespace {

struct ModuleCloser {
    void operator()(void* handle) const { dlclose(handle); }
};
using ModuleHandle = std::unique_ptr<void, ModuleCloser>;

// The process-wide binding: one module, four entry points.
struct Binding {
    ModuleHandle module;
    BEINITSTREAM initStream = nullptr;
    BEENCODECHUNK encodeChunk = nullptr;
    BEDEINITSTREAM deinitStream = nullptr;
    BECLOSESTREAM closeStream = nullptr;
};
Binding g_binding;

template <typename F> bool Resolve(void* module, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(module, name));
    return function != nullptr;
}

} // namespace

bool LoadMp3Encoder() {
    if (g_binding.module) {
        return true;
    }
    // The full path: a module elsewhere on the search path must never be picked up, so a bare
    // or relative name (AppDir not yet known) loads nothing.
    if (AppDir.empty() || AppDir.front() != '/') {
        return false;
    }
    const std::string path = AppDir + "lame_enc.so";
    Binding binding;
    binding.module.reset(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!binding.module || !Resolve(binding.module.get(), "beInitStream", binding.initStream) ||
        !Resolve(binding.module.get(), "beEncodeChunk", binding.encodeChunk) ||
        !Resolve(binding.module.get(), "beDeinitStream", binding.deinitStream) ||
        !Resolve(binding.module.get(), "beCloseStream", binding.closeStream)) {
        return false; // the module, if any, is released with binding
    }
    g_binding = std::move(binding);
    return true;
}

void UnloadMp3Encoder() {
    g_binding = Binding{};
}

CMp3Enc::~CMp3Enc() {
    if (m_stream != 0 && g_binding.closeStream != nullptr) {
        g_binding.closeStream(m_stream);
    }
}

bool CMp3Enc::Init(bool Stereo, std::int32_t SampleRate, std::int32_t BitRate) {
    assert((SampleRate < 32000 || (Stereo && BitRate >= 80) || (!Stereo && BitRate >= 48)) &&
           "SampleRate < 32000 || (Stereo && BitRate >= 80) || (! Stereo && BitRate >= 48)");
    if (!g_binding.module || m_stream != 0) {
        return false;
    }
    BE_CONFIG config;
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
    lame.dwMpegVersion = SampleRate >= 32000 ? MPEG1 : MPEG2;
    lame.bNoRes = 1;

    std::uint32_t samples = 0;
    std::uint32_t bufferSize = 0;
    HBE_STREAM stream = 0;
    if (g_binding.initStream(&config, &samples, &bufferSize, &stream) != BE_ERR_SUCCESSFUL) {
        return false;
    }
    // An encoder that takes no samples per call could never be fed.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[bufferSize + 1]);
    if (samples == 0 || !buffer) {
        g_binding.closeStream(stream);
        return false;
    }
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
    if (g_binding.encodeChunk(m_stream, count, const_cast<std::int16_t*>(pcm), m_outputBuffer.get(),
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
    const BE_ERR result = g_binding.deinitStream(m_stream, m_outputBuffer.get(), &bytes);
    g_binding.closeStream(m_stream);
    m_stream = 0;
    if (result != BE_ERR_SUCCESSFUL) {
        bytes = 0;
        return nullptr;
    }
    return m_outputBuffer.get();
}
