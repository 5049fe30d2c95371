#pragma once

// Helpers of the media suites: hand-built RIFF files, intermediates made by ffmpeg, and the
// checks of a written file by the independent readers (ffprobe, ffmpeg, GStreamer, mplayer).

#include <cstdint>
#include <string>
#include <vector>

namespace mediatest {

// Builds RIFF bytes: chunks with their pad byte, lists whose sizes are patched when they close.
class RiffWriter {
public:
    RiffWriter& Raw(const void* data, std::size_t size);
    RiffWriter& U32(std::uint32_t value);
    RiffWriter& U16(std::uint16_t value);
    RiffWriter& Id(const char* id);
    RiffWriter& Chunk(const char* id, const std::string& data);
    // A list (or the RIFF form) whose size is written by End.
    RiffWriter& Begin(const char* id, const char* type);
    RiffWriter& End();
    std::size_t Position() const { return m_bytes.size(); }
    void Patch32(std::size_t at, std::uint32_t value);
    const std::string& Bytes() const { return m_bytes; }
    std::vector<std::uint8_t> Vector() const { return {m_bytes.begin(), m_bytes.end()}; }

private:
    std::string m_bytes;
    std::vector<std::size_t> m_open;
};

std::string Le32(std::uint32_t value);

// Chunk payloads of hand-built files.
std::string MainHeaderBytes(std::uint32_t totalFrames, std::uint32_t flags, std::uint32_t streams);
// dwScale / dwRate give the stream's time base (25 units a second unless told).
std::string StreamHeaderBytes(const char* type, std::uint32_t suggestedBufferSize = 0,
                              std::uint32_t scale = 1, std::uint32_t rate = 25);
std::string BitmapInfoBytes(std::uint32_t width = 16, std::uint32_t height = 16);
std::string PcmFormatBytes(int channels, int sampleRate);

// An intermediate as the render engine writes it, by libavformat's AVI muxer: MPEG-4 ASP video
// (XVID) as stream 0 at 12.5 frames per second, 16-bit PCM as stream 1.
struct Intermediate {
    double seconds = 2.0;
    bool stereo = false;
    int sampleRate = 32000;
    int gop = 12; // key frame interval
    std::string videoCodec = "libxvid";
    int width = 208;
    int height = 176;
    std::string extra; // more ffmpeg output options
};
bool MakeIntermediate(const std::string& path, const Intermediate& options);

// One line per stream from ffprobe: "codec_type,codec_name,width,height,sample_rate,channels".
std::vector<std::string> ProbeStreams(const std::string& path);
// Stream durations in seconds, from the decoded packets.
double ProbeDuration(const std::string& path, const std::string& stream);
// A stream's duration in seconds: its decoded frames times the length of one frame.
double DecodedSeconds(const std::string& path, const std::string& stream, double frameSeconds);
// Decodes all streams with ffmpeg, demuxes and decodes with GStreamer and plays with mplayer;
// returns a description of every complaint (empty when all are content).
std::string CheckWithReaders(const std::string& path, bool avi);

} // namespace mediatest
