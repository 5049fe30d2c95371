// The track listing over libavformat: the streams of each kind in the source's own order, with
// what the container and the decoder's parameters say about each.

#include "platform/av/av_handles.h"
#include "platform/av/log_level.h"
#include "platform/dvd/title_input.h"
#include "platform/probe/source_tracks.h"
#include "platform/probe/stream_order.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

// The names people know codecs by; libav's own short name for the rest.
std::string CodecName(AVCodecID id) {
    // Several PCM layouts share one name, as do ASS and SSA; every other ID falls through to
    // libav's own name below.
    switch (id) {
    case AV_CODEC_ID_AC3:
        return "AC-3";
    case AV_CODEC_ID_EAC3:
        return "E-AC-3";
    case AV_CODEC_ID_DTS:
        return "DTS";
    case AV_CODEC_ID_MP1:
        return "MP1";
    case AV_CODEC_ID_MP2:
        return "MP2";
    case AV_CODEC_ID_MP3:
        return "MP3";
    case AV_CODEC_ID_AAC:
        return "AAC";
    case AV_CODEC_ID_VORBIS:
        return "Vorbis";
    case AV_CODEC_ID_OPUS:
        return "Opus";
    case AV_CODEC_ID_FLAC:
        return "FLAC";
    case AV_CODEC_ID_TRUEHD:
        return "TrueHD";
    case AV_CODEC_ID_PCM_DVD:
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_U8:
        return "PCM";
    case AV_CODEC_ID_MPEG1VIDEO:
        return "MPEG-1";
    case AV_CODEC_ID_MPEG2VIDEO:
        return "MPEG-2";
    case AV_CODEC_ID_MPEG4:
        return "MPEG-4";
    case AV_CODEC_ID_H264:
        return "H.264";
    case AV_CODEC_ID_HEVC:
        return "H.265";
    case AV_CODEC_ID_VP8:
        return "VP8";
    case AV_CODEC_ID_VP9:
        return "VP9";
    case AV_CODEC_ID_AV1:
        return "AV1";
    case AV_CODEC_ID_DVVIDEO:
        return "DV";
    case AV_CODEC_ID_SUBRIP:
        return "SubRip";
    case AV_CODEC_ID_ASS:
    case AV_CODEC_ID_SSA:
        return "ASS";
    case AV_CODEC_ID_WEBVTT:
        return "WebVTT";
    case AV_CODEC_ID_MOV_TEXT:
        return "MP4 text";
    case AV_CODEC_ID_TEXT:
        return "text";
    case AV_CODEC_ID_DVD_SUBTITLE:
        return "DVD subpictures";
    case AV_CODEC_ID_HDMV_PGS_SUBTITLE:
        return "PGS";
    case AV_CODEC_ID_DVB_SUBTITLE:
        return "DVB subtitles";
    default:
        break;
    }
    // Unlisted codecs get libav's short name in capitals, so "wmav2" becomes "WMAV2"; an ID with
    // no name gives "UNKNOWN".
    const char* name = avcodec_get_name(id);
    std::string upper = name != nullptr ? name : "unknown";
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// Keeps only whether fields are interlaced: all four field orderings become Interlaced, and
// AV_FIELD_UNKNOWN or any other value becomes Unknown.
FieldOrder FieldOrderOf(AVFieldOrder order) {
    switch (order) {
    case AV_FIELD_PROGRESSIVE:
        return FieldOrder::Progressive;
    case AV_FIELD_TT:
    case AV_FIELD_BB:
    case AV_FIELD_TB:
    case AV_FIELD_BT:
        return FieldOrder::Interlaced;
    default:
        return FieldOrder::Unknown;
    }
}

// Every type but video and audio maps to Subtitle; ListSourceTracks passes only the three listed
// types, so other stream kinds never reach it.
TrackKind KindOf(AVMediaType type) {
    return type == AVMEDIA_TYPE_VIDEO   ? TrackKind::Video
           : type == AVMEDIA_TYPE_AUDIO ? TrackKind::Sound
                                        : TrackKind::Subtitle;
}

// Appends one track per stream of the type, in StreamsInSourceOrder's order; number restarts at 1
// on each call, so calling it once per kind numbers each kind on its own.
void AddTracks(const AVFormatContext& format, AVMediaType type, SourceTracks& out) {
    const std::vector<int> streams = StreamsInSourceOrder(format, type);
    // A sorted copy gives the container's index order, and streamOrder is the stream's 1-based
    // position in it.
    std::vector<int> inContainerOrder = streams;
    std::sort(inContainerOrder.begin(), inContainerOrder.end());
    int number = 0;
    for (int index : streams) {
        const AVStream* stream = format.streams[index];
        const AVCodecParameters* par = stream->codecpar;
        SourceTrack track;
        track.kind = KindOf(type);
        track.number = ++number;
        track.stream = index;
        // For sound streams at indices 3 and 1 that the source order lists as [3, 1], the sorted
        // copy is [1, 3], so stream 3 gets number 1 and streamOrder 2.
        track.streamOrder =
            static_cast<int>(std::find(inContainerOrder.begin(), inContainerOrder.end(), index) -
                             inContainerOrder.begin() + 1);
        track.streamId = stream->id;
        // language stays empty unless the stream's metadata has a "language" entry.
        if (const AVDictionaryEntry* language =
                av_dict_get(stream->metadata, "language", nullptr, 0)) {
            track.language = language->value;
        }
        track.codec = CodecName(par->codec_id);
        // Only sound tracks take a channel count; the others keep 0.
        track.channels = type == AVMEDIA_TYPE_AUDIO ? par->ch_layout.nb_channels : 0;
        track.width = par->width;
        track.height = par->height;
        // For sounds this is replaced in ListSourceTracks by the DefaultSoundStream choice.
        track.isDefault = (stream->disposition & AV_DISPOSITION_DEFAULT) != 0;
        if (type == AVMEDIA_TYPE_SUBTITLE) {
            // A codec ID with no descriptor counts as picture subtitles, since textSubtitles is
            // true only with the text property.
            const AVCodecDescriptor* descriptor = avcodec_descriptor_get(par->codec_id);
            track.textSubtitles =
                descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_TEXT_SUB) != 0;
        }
        if (type == AVMEDIA_TYPE_VIDEO) {
            // Only video tracks get a field order; the rest keep Unknown.
            track.fieldOrder = FieldOrderOf(par->field_order);
        }
        out.tracks.push_back(std::move(track));
    }
}

} // namespace

namespace {

// Opens a local file, or a DVD title by its "dvd://" name (its languages from the IFO), with
// its streams found.
ResultCode OpenListed(const std::string& path, av::InputContext& input) {
    av::ApplyLibavLogChoice();
    // A DVD title name opens through the title input into a fresh context; input takes it only
    // when that succeeds, and the DVD code's failure code is returned as it is.
    if (const auto title = dvd::ParseTitleSourceName(path)) {
        AVFormatContext* raw = avformat_alloc_context();
        std::string error;
        if (const ResultCode rc = dvd::OpenTitleInput(*title, raw, error); result::Failed(rc)) {
            return rc;
        }
        input.reset(raw);
        return result::Ok;
    }
    // The error_code overload reports a missing or unreadable path as false instead of throwing;
    // directories and other non-regular files also give FileNotFound.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return result::FileNotFound;
    }
    // Only the file itself, never a protocol or another file a playlist names.
    const std::string fullPath = std::filesystem::absolute(path, ec).string();
    AVDictionary* options = nullptr;
    // libavformat then refuses any protocol but file.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    const int opened = avformat_open_input(&raw, fullPath.c_str(), nullptr, &options);
    // The dictionary is freed right after opening, whatever entries the demuxer left in it.
    av_dict_free(&options);
    if (opened < 0) {
        return result::UnknownFileType;
    }
    // input holds the context before probing, so it is held there on the probing failure return
    // too.
    input.reset(raw);
    // Probing reads packets to fill codec parameters, such as channels, size and field order, that
    // the header alone may leave unset.
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        return result::UnknownFileType;
    }
    return result::Ok;
}

} // namespace

ResultCode ListSourceTracks(const std::string& path, SourceTracks& tracks) {
    // Cleared first, so any failure return leaves an empty listing with duration 0.
    tracks = SourceTracks{};
    av::InputContext input;
    if (const ResultCode opened = OpenListed(path, input); result::Failed(opened)) {
        return opened;
    }
    // The duration is in AV_TIME_BASE units (microseconds): 5400000000 gives 5400 seconds; an
    // unknown or non-positive one leaves 0.
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0) {
        tracks.duration = static_cast<double>(input->duration) / AV_TIME_BASE;
    }
    // This order puts the pictures, then the sounds, then the subtitles, as SourceTracks
    // documents.
    for (AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_SUBTITLE}) {
        AddTracks(*input, type, tracks);
    }
    // The default flag of a sound is what the decoders go by: the listing says the same.
    const int defaultSound = DefaultSoundStream(*input);
    // Exactly one sound ends up flagged when there is any: with two flagged in the container, only
    // the first in source order keeps the flag, and with none flagged the first sound gets it.
    // Without sound, -1 matches no track.
    for (SourceTrack& track : tracks.tracks) {
        if (track.kind == TrackKind::Sound) {
            track.isDefault = track.stream == defaultSound;
        }
    }
    return result::Ok;
}
