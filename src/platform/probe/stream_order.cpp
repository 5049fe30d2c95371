/*
 * Gives the listing and the decoders one stream order: StreamsInSourceOrder filters streams by
 * media type and reorders the "mpeg" demuxer's streams by id, and DefaultSoundStream chooses from
 * that same order.
 */
#include "platform/probe/stream_order.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsProgramStream(const AVFormatContext& format) {
    return format.iformat != nullptr && std::strcmp(format.iformat->name, "mpeg") == 0;
}

} // namespace

std::vector<int> StreamsInSourceOrder(const AVFormatContext& format, AVMediaType type) {
    std::vector<int> streams;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream* stream = format.streams[i];
        if (stream->codecpar->codec_type != type ||
            (type == AVMEDIA_TYPE_VIDEO && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))) {
            continue;
        }
        streams.push_back(static_cast<int>(i));
    }
    if (IsProgramStream(format)) {
        // stable_sort keeps index order among equal ids; id 129 at index 1 and id 128 at index 3
        // give [3, 1].
        std::stable_sort(streams.begin(), streams.end(), [&format](int a, int b) {
            return format.streams[a]->id < format.streams[b]->id;
        });
    }
    return streams;
}

int DefaultSoundStream(const AVFormatContext& format) {
    const std::vector<int> sounds = StreamsInSourceOrder(format, AVMEDIA_TYPE_AUDIO);
    const auto flagged = std::find_if(sounds.begin(), sounds.end(), [&format](int index) {
        return (format.streams[index]->disposition & AV_DISPOSITION_DEFAULT) != 0;
    });
    if (flagged != sounds.end()) {
        return *flagged;
    }
    return sounds.empty() ? -1 : sounds.front();
}
