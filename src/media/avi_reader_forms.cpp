// The OpenDML "AVIX" forms past the first RIFF form, and the frame counts over all of them.

#include "media/avi_reader.h"

#include <algorithm>

// Each "AVIX" form that follows holds one more movi list. Forms are walked, not trusted: each step
// moves forward by at least a header, and the walk ends at the first thing that is not such a form.
void CAviFile::FindExtendedForms(std::int64_t riffEnd) {
    for (std::int64_t at = riffEnd;;) {
        std::uint32_t form[3] = {};
        if (m_source->ReadAt(at, form, sizeof form) != sizeof form || form[0] != IdRiff ||
            form[2] != IdAvix) {
            return;
        }
        HasExtendedRiffs = true;
        const std::int64_t formEnd = at + 8 + static_cast<std::int64_t>(RoundUpToEven(form[1]));
        for (std::int64_t p = at + 12; p + 12 <= formEnd;) {
            std::uint32_t list[3] = {};
            if (m_source->ReadAt(p, list, sizeof list) != sizeof list) {
                return;
            }
            if (list[0] == IdList && list[2] == IdMovi) {
                m_moviLists.push_back(
                    {p + 12, p + 8 + static_cast<std::int64_t>(RoundUpToEven(list[1]))});
                break;
            }
            p += 8 + static_cast<std::int64_t>(RoundUpToEven(list[1]));
        }
        at = formEnd;
    }
}

// The first form's header counts its own frames only; the whole file's count is in the OpenDML
// header, or else in the video stream's super index. A legacy index covers the first form only.
void CAviFile::CountEveryForm() {
    const bool videoCounted = VideoStreamId < 0 || m_openDmlTotalFrames > 0 ||
                              (HasVideoChunkTable && m_videoTableFromSuperIndex);
    if (VideoStreamId >= 0) {
        MainHeader.dwTotalFrames =
            m_openDmlTotalFrames > 0
                ? m_openDmlTotalFrames
                : static_cast<std::uint32_t>(std::min<std::size_t>(
                      std::max<std::size_t>(VideoChunkTable.size(), MainHeader.dwTotalFrames),
                      UINT32_MAX));
    }
    const bool audioCounted =
        AudioStreamId < 0 || (HasAudioChunkTable && m_audioTableFromSuperIndex);
    CountsCoverEveryForm = videoCounted && audioCounted;
}
