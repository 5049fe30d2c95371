#pragma once

// The MP3 encoder module lame_enc.so, loaded at run time from a given folder, with its four
// BladeEnc-style entry points resolved. Owning the loaded module: destruction unloads it.

#include "platform/lame/blade_enc.h"

#include <memory>
#include <string>

class LameModule {
public:
    // The module's file name inside the program folder.
    static constexpr const char* FileName = "lame_enc.so";

    // Loads FileName from folder by its full path and resolves beInitStream, beEncodeChunk,
    // beDeinitStream and beCloseStream in that order. Null when the folder is not an absolute
    // path, the file is no loadable module, or an entry point is missing; a module loaded on the
    // way is released again. A module elsewhere on the library search path is never picked up.
    static std::unique_ptr<LameModule> Load(const std::string& folder);

    ~LameModule();
    LameModule(const LameModule&) = delete;
    LameModule& operator=(const LameModule&) = delete;

    BE_ERR InitStream(BE_CONFIG* config, std::uint32_t* samples, std::uint32_t* bufferSize,
                      HBE_STREAM* stream) const {
        return m_initStream(config, samples, bufferSize, stream);
    }
    BE_ERR EncodeChunk(HBE_STREAM stream, std::uint32_t count, std::int16_t* pcm,
                       std::uint8_t* output, std::uint32_t* outputBytes) const {
        return m_encodeChunk(stream, count, pcm, output, outputBytes);
    }
    BE_ERR DeinitStream(HBE_STREAM stream, std::uint8_t* output, std::uint32_t* outputBytes) const {
        return m_deinitStream(stream, output, outputBytes);
    }
    BE_ERR CloseStream(HBE_STREAM stream) const { return m_closeStream(stream); }

private:
    explicit LameModule(void* handle) : m_handle(handle) {}

    void* m_handle;
    BEINITSTREAM m_initStream = nullptr;
    BEENCODECHUNK m_encodeChunk = nullptr;
    BEDEINITSTREAM m_deinitStream = nullptr;
    BECLOSESTREAM m_closeStream = nullptr;
};
