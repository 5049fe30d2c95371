#pragma once

// The binding to the MP3 encoder module lame_enc.so in the program's folder, loaded at run time,
// and CMp3Enc, one encoder stream. Single-threaded: the UI thread only.

#include <cstdint>
#include <memory>
#include <string>

// True when the module and its four entry points are available; true at once when loaded already.
// Loads lame_enc.so from folder (the program folder, an absolute path) by its full path, never
// through the library search path.
bool LoadMp3Encoder(const std::string& folder);
// Releases the module when one is loaded.
void UnloadMp3Encoder();

class CMp3Enc {
public:
    CMp3Enc() = default;
    // Closes a stream still open.
    ~CMp3Enc();
    CMp3Enc(const CMp3Enc&) = delete;
    CMp3Enc& operator=(const CMp3Enc&) = delete;

    // Opens a constant-bit-rate stream for 16-bit PCM (two interleaved channels when Stereo) at
    // SampleRate Hz, coded at BitRate kbit/s. Requires LoadMp3Encoder to have succeeded.
    bool Init(bool Stereo, std::int32_t SampleRate, std::int32_t BitRate);
    // Encodes count 16-bit values; returns the output buffer holding bytes bytes of whole MP3
    // frames (possibly 0), or nullptr on failure.
    const std::uint8_t* EncodeChunk(std::uint32_t count, const std::int16_t* pcm,
                                    std::uint32_t& bytes);
    // The last frames of the stream, or nullptr; closes the stream in any case.
    const std::uint8_t* Finish(std::uint32_t& bytes);

    // 16-bit values per encode call, both channels counted.
    std::uint32_t SamplesPerCall() const { return m_samplesPerCall; }
    // NeedSoundBytes of the writers: the PCM bytes of one full encode call.
    std::uint32_t NeedSoundBytes() const { return m_samplesPerCall * 2; }
    bool IsOpen() const { return m_stream != 0; }

private:
    std::uint32_t m_samplesPerCall = 0;
    std::uint32_t m_outputBufferSize = 0;
    std::uint32_t m_stream = 0;
    std::unique_ptr<std::uint8_t[]> m_outputBuffer;
};
