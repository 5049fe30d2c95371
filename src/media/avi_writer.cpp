#include "media/avi_writer.h"

#include "media/buff_file.h"
#include "media/progress_step.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <unistd.h>

namespace {

constexpr FourCC IdVideoCompressed = MakeFourCC("00dc");
constexpr FourCC IdVideoUncompressed = MakeFourCC("00db");
constexpr FourCC IdAudio = MakeFourCC("01wb");

constexpr std::uint64_t ChunkHeaderBytes = 8;     // id, size
constexpr std::uint64_t ListHeaderBytes = 12;     // "LIST" (or "RIFF"), size, type
constexpr std::uint64_t IndexEntryBytes = 8;      // dwOffset, dwSize
constexpr std::uint32_t SpareAudioIndexSlots = 2; // the final chunk, and one spare

// Where each part of the header stands, for a video format of F bytes, V video chunks and A source
// audio chunks: the parts follow one another in this order, each chunk or list starting where the
// one before it ends. Offsets are those of the chunk (or list) headers.
struct HeaderLayout {
    HeaderLayout(std::uint64_t F, std::uint64_t V, std::uint64_t A)
        : VideoFormatBytes(F), VideoEntryCount(V), AudioSlotCount(A + SpareAudioIndexSlots) {}

    std::uint64_t VideoFormatBytes;
    std::uint64_t VideoEntryCount;
    std::uint64_t AudioSlotCount;

    static constexpr std::uint64_t HeaderList = ListHeaderBytes; // "hdrl"
    static constexpr std::uint64_t MainHeader = HeaderList + ListHeaderBytes;
    static constexpr std::uint64_t VideoList =
        MainHeader + ChunkHeaderBytes + sizeof(MainAVIHeader);
    static constexpr std::uint64_t VideoStreamHeader = VideoList + ListHeaderBytes;
    static constexpr std::uint64_t VideoFormat =
        VideoStreamHeader + ChunkHeaderBytes + sizeof(AVIStreamHeader);
    std::uint64_t VideoIndex() const { return VideoFormat + ChunkHeaderBytes + VideoFormatBytes; }
    std::uint64_t VideoEntries() const {
        return VideoIndex() + ChunkHeaderBytes + sizeof(AviIndexHeader);
    }
    std::uint64_t AudioList() const { return VideoEntries() + IndexEntryBytes * VideoEntryCount; }
    std::uint64_t AudioStreamHeader() const { return AudioList() + ListHeaderBytes; }
    std::uint64_t AudioFormat() const {
        return AudioStreamHeader() + ChunkHeaderBytes + sizeof(AVIStreamHeader);
    }
    std::uint64_t AudioIndex() const {
        return AudioFormat() + ChunkHeaderBytes + sizeof(MPEGLAYER3WAVEFORMAT);
    }
    std::uint64_t AudioEntries() const {
        return AudioIndex() + ChunkHeaderBytes + sizeof(AviIndexHeader);
    }
    std::uint64_t MoviList() const { return AudioEntries() + IndexEntryBytes * AudioSlotCount; }
    // Everything in front of the first movi chunk.
    std::uint64_t Size() const { return MoviList() + ListHeaderBytes; }
};

void Put32(std::vector<std::uint8_t>& block, std::size_t offset, std::uint32_t value) {
    std::memcpy(block.data() + offset, &value, 4);
}

void PutId(std::vector<std::uint8_t>& block, std::size_t offset, const char (&id)[5]) {
    Put32(block, offset, MakeFourCC(id));
}

template <typename T>
void PutRecord(std::vector<std::uint8_t>& block, std::size_t offset, const T& record) {
    std::memcpy(block.data() + offset, &record, sizeof record);
}

void PutChunkHeader(std::vector<std::uint8_t>& block, std::uint64_t offset, const char (&id)[5],
                    std::uint64_t size) {
    PutId(block, offset, id);
    Put32(block, offset + 4, static_cast<std::uint32_t>(size));
}

// A list from offset up to end, that is, up to where the next part begins.
void PutListHeader(std::vector<std::uint8_t>& block, std::uint64_t offset, const char (&id)[5],
                   const char (&type)[5], std::uint64_t end) {
    PutChunkHeader(block, offset, id, end - offset - ChunkHeaderBytes);
    PutId(block, offset + ChunkHeaderBytes, type);
}

void PutIndexHeader(std::vector<std::uint8_t>& block, std::size_t offset, std::uint32_t entries,
                    FourCC chunkId) {
    AviIndexHeader header{};
    header.wLongsPerEntry = 2;
    header.bIndexSubType = 0;
    header.bIndexType = AVI_INDEX_OF_CHUNKS;
    header.nEntriesInUse = entries;
    header.dwChunkId = chunkId;
    PutRecord(block, offset, header);
}

// Whether MP3 frames at this rate carry a padding byte now and then (as the standard says), which
// a constant bit rate needs when a frame's share of it is not a whole number of bytes: at
// 22050 Hz and 64 kbit/s frames of 208 and 209 bytes alternate, at 32000 Hz and 48 kbit/s every
// frame is 216 bytes.
bool FramesArePadded(std::int32_t sampleRate, std::int32_t bitRate) {
    if (sampleRate <= 0 || bitRate <= 0) {
        return false;
    }
    // Bytes per frame = samples per frame / 8 * bit rate / sample rate; the lower sample rates
    // (MPEG-2 and 2.5) have half as many samples per frame.
    const std::int64_t bytesTimesRate =
        (sampleRate >= 32000 ? 144000 : 72000) * std::int64_t{bitRate};
    return bytesTimesRate % sampleRate != 0;
}

} // namespace

// The state of one remux: the header image with its index entries, the output through the
// buffered file, and the MP3 bytes of the audio chunk in progress.
class CAviWriter::Session {
public:
    Session(CAviFile& avi, Mp3ChunkSource& sound, int outputHandle, bool stereo,
            std::int32_t sampleRate, std::int32_t bitRate)
        : m_avi(avi), m_sound(sound), m_handle(outputHandle), m_stereo(stereo),
          m_sampleRate(sampleRate), m_bitRate(bitRate) {}

    bool PrepareHeader();
    bool Run(const PumpEvents& pumpEvents);
    bool WriteHeader();

private:
    // data holds size bytes, or with padded size rounded up to even (the pad byte included).
    bool WriteChunk(FourCC id, const std::uint8_t* data, std::uint32_t size, bool padded);
    bool CopyVideoChunk();
    bool TakeAudioChunk();
    bool WriteMp3Chunk();
    bool WriteLegacyIndex();
    bool SoundIsDue(std::uint32_t framesWritten, std::uint32_t soundChunksTaken) const;

    CAviFile& m_avi;
    Mp3ChunkSource& m_sound;
    int m_handle;
    bool m_stereo;
    std::int32_t m_sampleRate;
    std::int32_t m_bitRate;

    std::uint32_t F = 0; // size of the video format copied
    std::uint32_t V = 0; // video chunks
    std::uint32_t A = 0; // source audio chunks
    HeaderLayout m_layout{0, 0, 0};
    std::vector<std::uint8_t> HeaderBlock;
    std::size_t VideoIndexEntries = 0;
    std::size_t AudioIndexEntries = 0;
    std::uint32_t NumVideoChunks = 0;
    std::uint32_t NumMp3Chunks = 0;
    std::uint64_t WrittenSize = 0;
    std::uint64_t m_moviEnd = 0;
    // The legacy index written after the movi list, in chunk order.
    std::vector<AVIINDEXENTRY> m_legacyIndex;
    std::unique_ptr<CBuffFile> m_out;
    std::vector<std::uint8_t> Mp3Stage;
    std::uint64_t m_mp3Total = 0;
    std::uint32_t m_largestMp3Chunk = 0;
    std::uint16_t m_blockSize = 0;
    std::int64_t m_bytesProcessed = 0;
    std::uint64_t m_pcmBytesTaken = 0;
};

bool CAviWriter::Session::PrepareHeader() {
    if (m_avi.VideoStreamId < 0 || m_avi.VideoFormat.size() < 4) {
        return false;
    }
    std::memcpy(&F, m_avi.VideoFormat.data(), 4);
    V = m_avi.MainHeader.dwTotalFrames;
    A = static_cast<std::uint32_t>(std::max(m_avi.NumAudioChunks, 0));
    // A format shorter than its own size field, or more video chunks than the file could hold,
    // is a damaged source: refuse it before sizing the header by it.
    const std::uint64_t maxChunks = static_cast<std::uint64_t>(m_avi.FileSize()) / 8;
    if (F < 4 || F > m_avi.VideoFormat.size() || V > maxChunks) {
        return false;
    }
    m_layout = HeaderLayout(F, V, A);
    const std::uint64_t size = m_layout.Size();
    if (size > INT32_MAX) {
        return false;
    }
    HeaderBlock.assign(size, 0);
    VideoIndexEntries = m_layout.VideoEntries();
    AudioIndexEntries = m_layout.AudioEntries();
    FileSink sink(m_handle);
    if (sink.Write(HeaderBlock.data(), static_cast<std::int64_t>(size)) !=
        static_cast<std::int64_t>(size)) {
        return false;
    }
    WrittenSize = size;
    return true;
}

bool CAviWriter::Session::WriteChunk(FourCC id, const std::uint8_t* data, std::uint32_t size,
                                     bool padded) {
    static const std::uint8_t Pad = 0;
    const std::uint32_t header[2] = {id, size};
    const std::uint64_t stored = RoundUpToEven(size);
    const auto body = static_cast<std::int32_t>(padded ? stored : size);
    if (m_out->Write(header, 8) != 8 || (body > 0 && m_out->Write(data, body) != body) ||
        (!padded && stored > size && m_out->Write(&Pad, 1) != 1)) {
        return false;
    }
    WrittenSize += 8 + stored;
    // Every offset of the file is 32-bit.
    return WrittenSize <= UINT32_MAX;
}

bool CAviWriter::Session::CopyVideoChunk() {
    std::uint32_t size = 0;
    bool compressed = false;
    const std::uint8_t* data = m_avi.ReadVideoChunk(size, compressed);
    if (data == nullptr || size >= INT32_MAX) {
        return false;
    }
    const std::uint32_t offset = static_cast<std::uint32_t>(WrittenSize + 8);
    // The source's pad byte is copied with the data.
    if (!WriteChunk(compressed ? IdVideoCompressed : IdVideoUncompressed, data, size, true)) {
        return false;
    }
    // OpenDML marks a frame that is not a key frame by bit 31 of its size; the source's own
    // index says which frames those are.
    const std::uint32_t entry[2] = {offset,
                                    size | (m_avi.LastVideoChunkIsKey() ? 0 : NotKeyFrameBit)};
    std::memcpy(HeaderBlock.data() + VideoIndexEntries + 8ull * NumVideoChunks, entry, 8);
    ++NumVideoChunks;
    m_legacyIndex.push_back({compressed ? IdVideoCompressed : IdVideoUncompressed,
                             m_avi.LastVideoChunkIsKey() ? AVIIF_KEYFRAME : 0u, offset - 8, size});
    m_bytesProcessed += static_cast<std::int64_t>(RoundUpToEven(size));
    return true;
}

bool CAviWriter::Session::WriteMp3Chunk() {
    if (Mp3Stage.empty()) {
        return true;
    }
    assert(NumMp3Chunks <= A + 2 && "NumMp3Chunks <= pAviFile->NumAudioChunks + 2");
    if (NumMp3Chunks >= A + SpareAudioIndexSlots || Mp3Stage.size() > INT32_MAX) {
        return false;
    }
    const auto size = static_cast<std::uint32_t>(Mp3Stage.size());
    const std::uint32_t offset = static_cast<std::uint32_t>(WrittenSize + 8);
    if (!WriteChunk(IdAudio, Mp3Stage.data(), size, false)) {
        return false;
    }
    const std::uint32_t entry[2] = {offset, size};
    std::memcpy(HeaderBlock.data() + AudioIndexEntries + 8ull * NumMp3Chunks, entry, 8);
    ++NumMp3Chunks;
    m_legacyIndex.push_back({IdAudio, AVIIF_KEYFRAME, offset - 8, size});
    m_mp3Total += size;
    m_largestMp3Chunk = std::max(m_largestMp3Chunk, size);
    if (m_blockSize == 0 && size >= 4) {
        const std::uint32_t h = std::uint32_t{Mp3Stage[0]} << 24 |
                                std::uint32_t{Mp3Stage[1]} << 16 | std::uint32_t{Mp3Stage[2]} << 8 |
                                Mp3Stage[3];
        m_blockSize = static_cast<std::uint16_t>(MpegFrameLength(h));
    }
    Mp3Stage.clear();
    return true;
}

bool CAviWriter::Session::TakeAudioChunk() {
    std::uint32_t size = 0;
    const std::uint8_t* data = m_avi.ReadAudioChunk(size);
    if (data == nullptr) {
        return false;
    }
    if (!m_sound.NextChunk(data, size, Mp3Stage) || !WriteMp3Chunk()) {
        return false;
    }
    m_bytesProcessed += size;
    m_pcmBytesTaken += size;
    return true;
}

// A player that reads the file from the front with small buffers needs each stream's data near
// the time it plays. So the next sound chunk goes out as soon as the pictures written so far reach
// the time its sound begins: the picture never runs ahead of the sound by more than a frame (plus
// what the MP3 encoder holds back), and the sound leads the picture by at most one chunk.
bool CAviWriter::Session::SoundIsDue(std::uint32_t framesWritten,
                                     std::uint32_t soundChunksTaken) const {
    std::uint64_t frameScale = m_avi.VideoStreamHeader.dwScale;
    std::uint64_t frameRate = m_avi.VideoStreamHeader.dwRate;
    if (frameScale == 0 || frameRate == 0) {
        frameScale = m_avi.MainHeader.dwMicroSecPerFrame;
        frameRate = 1000000;
    }
    const std::uint64_t pcmBytesPerSecond =
        static_cast<std::uint64_t>(m_sampleRate) * 2 * (m_stereo ? 2 : 1);
    if (frameScale == 0 || pcmBytesPerSecond == 0) {
        // Without a frame rate only the counts are known: spread the sound evenly by them.
        return std::uint64_t{framesWritten} * A >= std::uint64_t{soundChunksTaken} * V;
    }
    // sound start <= picture end, as pcmBytes / pcmBytesPerSecond <= frames * scale / rate.
    using Wide = unsigned __int128;
    return Wide{m_pcmBytesTaken} * frameRate <=
           Wide{framesWritten} * frameScale * pcmBytesPerSecond;
}

bool CAviWriter::Session::Run(const PumpEvents& pumpEvents) {
    m_out = CBuffFile::NewBuffFile(m_handle, BuffFileWrite, OutputBufferSize);
    if (!m_out) {
        return false;
    }
    Mp3Stage.reserve(32000);
    ProgressStep progress(pumpEvents);

    std::uint64_t chunksProcessed = 0;
    const double totalChunks = static_cast<double>(V) + A;
    for (std::uint32_t v = 0, a = 0; v < V || a < A;) {
        if (a < A && (v == V || SoundIsDue(v, a))) {
            if (!TakeAudioChunk()) {
                return false;
            }
            ++a;
        } else {
            if (!CopyVideoChunk()) {
                return false;
            }
            ++v;
        }
        ++chunksProcessed;
        if (!progress.Advance(m_bytesProcessed, [&] {
                return std::min(static_cast<double>(chunksProcessed) / totalChunks, 0.99);
            })) {
            return false;
        }
    }

    // The end of the sound makes the final chunk.
    m_sound.LastChunk(Mp3Stage);
    if (!WriteMp3Chunk() || !WriteLegacyIndex()) {
        return false;
    }
    const bool flushed = m_out->Flush() == 0;
    m_out.reset();
    return flushed;
}

// Players that do not take a standard index from the stream header (mplayer, GStreamer) seek by
// the legacy index; without it they cannot seek at all, or take every frame for a key frame.
// Offsets count from the "movi" type, as most writers do.
bool CAviWriter::Session::WriteLegacyIndex() {
    m_moviEnd = WrittenSize;
    const auto moviType = static_cast<std::uint32_t>(m_layout.MoviList() + ChunkHeaderBytes);
    for (AVIINDEXENTRY& e : m_legacyIndex) {
        e.dwChunkOffset -= moviType;
    }
    const std::uint64_t bytes = m_legacyIndex.size() * sizeof(AVIINDEXENTRY);
    if (bytes > INT32_MAX) {
        return false;
    }
    return WriteChunk(MakeFourCC("idx1"),
                      reinterpret_cast<const std::uint8_t*>(m_legacyIndex.data()),
                      static_cast<std::uint32_t>(bytes), false);
}

bool CAviWriter::Session::WriteHeader() {
    const auto H = static_cast<std::uint32_t>(HeaderBlock.size());
    const auto fileSize = static_cast<std::uint32_t>(WrittenSize);
    std::vector<std::uint8_t>& b = HeaderBlock;
    const HeaderLayout& L = m_layout;

    PutListHeader(b, 0, "RIFF", "AVI ", fileSize);
    PutListHeader(b, L.HeaderList, "LIST", "hdrl", L.MoviList());
    PutChunkHeader(b, L.MainHeader, "avih", sizeof(MainAVIHeader));
    MainAVIHeader main = m_avi.MainHeader;
    main.dwFlags |= AVIF_HASINDEX;
    PutRecord(b, L.MainHeader + ChunkHeaderBytes, main);

    PutListHeader(b, L.VideoList, "LIST", "strl", L.AudioList());
    PutChunkHeader(b, L.VideoStreamHeader, "strh", sizeof(AVIStreamHeader));
    PutRecord(b, L.VideoStreamHeader + ChunkHeaderBytes, m_avi.VideoStreamHeader);
    PutChunkHeader(b, L.VideoFormat, "strf", F);
    std::memcpy(b.data() + L.VideoFormat + ChunkHeaderBytes, m_avi.VideoFormat.data(), F);
    PutChunkHeader(b, L.VideoIndex(), "indx", L.AudioList() - L.VideoIndex() - ChunkHeaderBytes);
    PutIndexHeader(b, L.VideoIndex() + ChunkHeaderBytes, V, IdVideoUncompressed);

    PutListHeader(b, L.AudioList(), "LIST", "strl", L.MoviList());
    PutChunkHeader(b, L.AudioStreamHeader(), "strh", sizeof(AVIStreamHeader));
    AVIStreamHeader audio{};
    audio.fccType = MakeFourCC("auds");
    audio.dwScale = 1;
    audio.dwRate = static_cast<std::uint32_t>(m_bitRate) * 125;
    audio.dwLength = static_cast<std::uint32_t>(m_mp3Total);
    audio.dwSuggestedBufferSize = m_largestMp3Chunk;
    audio.dwQuality = 0xFFFFFFFFu;
    audio.dwSampleSize = 1;
    PutRecord(b, L.AudioStreamHeader() + ChunkHeaderBytes, audio);
    PutChunkHeader(b, L.AudioFormat(), "strf", sizeof(MPEGLAYER3WAVEFORMAT));
    MPEGLAYER3WAVEFORMAT format{};
    format.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    format.nChannels = m_stereo ? 2 : 1;
    format.nSamplesPerSec = static_cast<std::uint32_t>(m_sampleRate);
    format.nAvgBytesPerSec = static_cast<std::uint32_t>(m_bitRate) * 125;
    format.nBlockAlign = 1;
    format.wBitsPerSample = 0;
    format.cbSize = 12;
    format.wID = MPEGLAYER3_ID_MPEG;
    format.fdwFlags = FramesArePadded(m_sampleRate, m_bitRate) ? MPEGLAYER3_FLAG_PADDING_ISO
                                                               : MPEGLAYER3_FLAG_PADDING_OFF;
    format.nBlockSize = m_blockSize;
    format.nFramesPerBlock = 1;
    format.nCodecDelay = 0;
    PutRecord(b, L.AudioFormat() + ChunkHeaderBytes, format);
    PutChunkHeader(b, L.AudioIndex(), "indx", L.MoviList() - L.AudioIndex() - ChunkHeaderBytes);
    PutIndexHeader(b, L.AudioIndex() + ChunkHeaderBytes, NumMp3Chunks, IdAudio);

    PutListHeader(b, L.MoviList(), "LIST", "movi", m_moviEnd);

    if (::lseek(m_handle, 0, SEEK_SET) != 0) {
        return false;
    }
    FileSink sink(m_handle);
    return sink.Write(b.data(), H) == H;
}

bool CAviWriter::Remux(bool Stereo, std::int32_t SampleRate, std::int32_t BitRate,
                       const PumpEvents& pumpEvents) {
    Mp3ChunkSource* sound = StartWithSound(Stereo, SampleRate, BitRate);
    if (sound == nullptr) {
        return false;
    }
    Session session(*pAviFile, *sound, m_output.Handle(), Stereo, SampleRate, BitRate);
    return session.PrepareHeader() && session.Run(pumpEvents) && session.WriteHeader();
}
