/*
 * Hands one DVD title to libavformat as if it were a file. TitleIo puts a TitleReader behind an
 * AVIOContext, and ReadPacket and Seek share one byte position within the title. OpenTitleInput
 * reads the disc's title list for languages, opens the reader, attaches the I/O to the caller's
 * format context, opens it with the MPEG program stream demultiplexer and then labels the streams
 * it found. TitleProblem runs only the reader's opening, to tell beforehand why a title would
 * fail.
 */
#include "platform/dvd/title_input.h"

#include "platform/dvd/dvd_info.h"
#include "platform/dvd/title_reader.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

namespace dvd {

namespace {

// 64 KiB, the same size as the reader's cache of 32 blocks of 2048 bytes.
constexpr int kIoBufferSize = 64 * 1024;

class TitleIo final : public av::CustomIo {
public:
    TitleReader reader;
    // The next byte ReadPacket delivers. Seek sets it, and the reader takes absolute offsets, so
    // nothing else has to follow it.
    std::int64_t position = 0;

    static int ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
        auto* self = static_cast<TitleIo*>(opaque);
        const int got = self->reader.Read(self->position, buffer, size);
        // -1 from the reader (unreadable or scrambled blocks) becomes EIO; 0 (at or past the
        // title's end) becomes EOF.
        if (got < 0) {
            return AVERROR(EIO);
        }
        if (got == 0) {
            return AVERROR_EOF;
        }
        self->position += got;
        return got;
    }

    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<TitleIo*>(opaque);
        const std::int64_t size = self->reader.Size();
        // AVSEEK_FORCE is masked off so the mode itself is matched. AVSEEK_SIZE answers the size
        // without moving the position.
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += self->position;
            break;
        case SEEK_END:
            offset += size;
            break;
        default:
            return AVERROR(EINVAL);
        }
        // A position before the start is refused: SEEK_CUR by -2048 at 1000 gives -1048. A
        // position past the end is kept, and the next read reports EOF.
        if (offset < 0) {
            return AVERROR(EINVAL);
        }
        self->position = offset;
        return offset;
    }
};

// The IFO knows the languages; the program stream does not.
void LabelStreams(AVFormatContext* format, const TitleInfo& title) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        const std::string* language = nullptr;
        for (const SoundTrack& track : title.sound) {
            if (stream->id == track.streamId) {
                language = &track.language;
                // The disc's first sound track is what a player starts with.
                if (&track == &title.sound.front()) {
                    stream->disposition |= AV_DISPOSITION_DEFAULT;
                }
            }
        }
        for (const SubtitleTrack& track : title.subtitles) {
            if (stream->id == track.streamId) {
                language = &track.language;
            }
        }
        // A stream with no IFO track, or with a language that has no three-letter code, gets no
        // language tag.
        if (language != nullptr && !LanguageCode3(*language).empty()) {
            av_dict_set(&stream->metadata, "language", LanguageCode3(*language).c_str(), 0);
        }
    }
}

} // namespace

ResultCode OpenTitleInput(const TitleRef& ref, AVFormatContext*& format, std::string& error) {
    // Each early failure frees the caller's context, so that `format` is null after any failure,
    // as the header says.
    auto fail = [&](ResultCode code) {
        avformat_free_context(format);
        format = nullptr;
        return code;
    };
    DiscInfo disc;
    if (const ResultCode rc = ReadDiscInfo(ref.root, disc, error); result::Failed(rc)) {
        return fail(rc);
    }
    // Stays null when the disc info lists no such number. The streams then go without labels.
    const TitleInfo* title = nullptr;
    for (const TitleInfo& t : disc.titles) {
        if (t.number == ref.title) {
            title = &t;
        }
    }
    auto io = std::make_unique<TitleIo>();
    if (!io->reader.Open(ref.root, ref.title, error)) {
        return fail(result::InvalidFileFormat);
    }
    // The buffer comes from av_malloc because the AVIOContext owns it and may replace it. That is
    // why the failure path below frees context->buffer and not this pointer.
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    AVIOContext* context = avio_alloc_context(buffer, kIoBufferSize, 0, io.get(),
                                              &TitleIo::ReadPacket, nullptr, &TitleIo::Seek);
    if (context == nullptr) {
        av_free(buffer);
        return fail(result::OutOfMemory);
    }
    format->pb = context;
    // Tells libavformat that pb belongs to the caller, so closing the input does not close the
    // AVIOContext.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The url only names the input, because pb supplies the bytes and the forced "mpeg"
    // demultiplexer skips probing.
    const std::string url = TitleSourceName(ref);
    // A failed open frees the format context (null then), never a custom I/O.
    int rc = avformat_open_input(&format, url.c_str(), av_find_input_format("mpeg"), nullptr);
    // The unique_ptr still owns TitleIo here and frees it on return.
    if (rc < 0) {
        av_freep(&context->buffer);
        avio_context_free(&context);
        error = FormatText(user_text::DvdTitleUnreadable, ref.title, ref.root.c_str(),
                           av::ErrorText(rc).c_str());
        return result::UnknownFileType;
    }
    io.release(); // the input owns it from here (av::InputContextDeleter)
    // From here on, a failure closes the input and its I/O through owner. `format` is cleared so
    // the caller is left with null.
    av::InputContext owner(format);
    format = nullptr;
    rc = avformat_find_stream_info(owner.get(), nullptr);
    if (rc < 0) {
        error = FormatText(user_text::DvdTitleUnreadable, ref.title, ref.root.c_str(),
                           av::ErrorText(rc).c_str());
        return result::UnknownFileType;
    }
    if (title != nullptr) {
        LabelStreams(owner.get(), *title);
    }
    format = owner.release();
    return result::Ok;
}

// Runs TitleReader::Open's checks, the scrambling sample included, so the message is the one a
// conversion of this title would give.
std::string TitleProblem(const TitleRef& ref) {
    TitleReader reader;
    std::string error;
    return reader.Open(ref.root, ref.title, error) ? std::string() : error;
}

} // namespace dvd
