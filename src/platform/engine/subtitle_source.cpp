/*
 * Resolves a SubtitleBurn into a SubtitleTrack: nothing for None, otherwise it opens the separate
 * subtitle file or the source itself and walks its streams in container order. From a separate
 * file the first subtitle stream is taken, from the source the one whose container index equals
 * burn.streamIndex. Bitmap codecs give a Bitmap track; the rest give Text with their place among
 * the subtitle streams and whether they are ASS/SSA.
 */
#include "platform/engine/subtitle_source.h"

#include "platform/av/av_handles.h"
#include "platform/engine/media_input.h"

#include <filesystem>

namespace {

// A codec id without a descriptor gives null and so counts as text.
bool IsBitmap(AVCodecID id) {
    const AVCodecDescriptor* d = avcodec_descriptor_get(id);
    return d != nullptr && (d->props & AV_CODEC_PROP_BITMAP_SUB) != 0;
}

} // namespace

ResultCode FindSubtitleTrack(const SubtitleBurn& burn, const std::string& sourcePath,
                             SubtitleTrack& track, std::string& error) {
    // Cleared first, so None and every failure leave Form::None.
    track = {};
    if (burn.kind == SubtitleBurn::Kind::None) {
        return result::Ok;
    }
    const std::string path = burn.kind == SubtitleBurn::Kind::File ? burn.path : sourcePath;
    std::error_code ec;
    // Only a separate file is checked here; a bad source path is reported by OpenSourceFormat.
    if (burn.kind == SubtitleBurn::Kind::File && !std::filesystem::is_regular_file(path, ec)) {
        error = "Cannot find the subtitles " + path;
        return result::FileNotFound;
    }
    av::InputContext fmt;
    std::string why;
    if (const ResultCode rc = OpenSourceFormat(path, fmt, why); result::Failed(rc)) {
        error = "Cannot read the subtitles of " + path + " (" + why + ")";
        return rc;
    }
    // Counts every subtitle stream passed before the chosen one, bitmap ones included. Example:
    // stream 0 video, 1 and 2 subtitles, streamIndex 2 gives textIndex 1.
    int textIndex = 0;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVCodecParameters* par = fmt->streams[i]->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_SUBTITLE) {
            continue;
        }
        const bool wanted = burn.kind == SubtitleBurn::Kind::File
                                ? true
                                : static_cast<int>(i) == burn.streamIndex;
        if (wanted) {
            track.path = path;
            track.stream = static_cast<int>(i);
            if (IsBitmap(par->codec_id)) {
                track.form = SubtitleTrack::Form::Bitmap;
            } else {
                track.form = SubtitleTrack::Form::Text;
                track.textIndex = textIndex;
                track.styled = par->codec_id == AV_CODEC_ID_ASS || par->codec_id == AV_CODEC_ID_SSA;
            }
            return result::Ok;
        }
        ++textIndex;
    }
    // Reached when no subtitle stream matched, including a source whose streamIndex names a
    // non-subtitle stream.
    error = burn.kind == SubtitleBurn::Kind::File
                ? "No subtitles in " + path
                : "The source " + path + " has no subtitle stream " +
                      std::to_string(burn.streamIndex);
    return result::UnsupportedStream;
}
