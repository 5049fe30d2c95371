/*
 * Implements the time line's clips, tracks and groups with setters that check their input and keep
 * the old value on refusal. A group's output frame rate drives both the frame snapping of FixTimes
 * and the time per frame that GetMediaType reports. GetMediaType fills zero fields with proposals
 * on a copy, so the stored type keeps its zeros. SetRecompFormatFromSource and ValidateSourceNames
 * read sources through ProbeSource. Clips and tracks keep a raw pointer to their group, which
 * stays valid because groups live on the heap behind unique_ptr and do not move when the vector
 * grows.
 */
#include "platform/engine/timeline.h"

#include "platform/engine/source_info.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kProposedWidth = 320;
constexpr int kProposedHeight = 240;
constexpr int kProposedBitCount = 16;
constexpr int kProposedSampleRate = 44100;
constexpr int kProposedChannels = 2;

// Rounds to the nearest frame boundary. Example: 1.03 s at 25 fps gives 25.75, rounded to 26, so
// 1.04 s. A non-positive rate returns t unchanged.
double Snap(double t, double fps) {
    return fps > 0 ? std::llround(t * fps) / fps : t;
}

// Rejects NaN and infinities, and an empty range where stop equals start.
bool ValidRange(double start, double stop) {
    return std::isfinite(start) && std::isfinite(stop) && start >= 0 && stop > start;
}

} // namespace

ResultCode TimelineClip::SetStartStop(double start, double stop) {
    if (!ValidRange(start, stop)) {
        return result::InvalidArgument;
    }
    m_start = start;
    m_stop = stop;
    return result::Ok;
}

void TimelineClip::GetStartStop(double* start, double* stop) const {
    *start = m_start;
    *stop = m_stop;
}

ResultCode TimelineClip::SetMediaTimes(double start, double stop) {
    if (!ValidRange(start, stop)) {
        return result::InvalidArgument;
    }
    m_mediaStart = start;
    m_mediaStop = stop;
    return result::Ok;
}

void TimelineClip::GetMediaTimes(double* start, double* stop) const {
    *start = m_mediaStart;
    *stop = m_mediaStop;
}

ResultCode TimelineClip::SetMediaName(const std::string& path) {
    if (path.empty()) {
        return result::InvalidArgument;
    }
    m_mediaName = path;
    return result::Ok;
}

ResultCode TimelineClip::SetStretchMode(int mode) {
    if (mode != StretchToFrame && mode != Crop && mode != PreserveAspectRatio) {
        return result::InvalidArgument;
    }
    m_stretchMode = mode;
    return result::Ok;
}

// Goes through the group, so snapping uses the group's rate at the time of the call, not at the
// clip's creation.
void TimelineClip::FixTimes(double* start, double* stop) const {
    m_group->FixTimes(start, stop);
}

TimelineClip& TimelineTrack::AddClip() {
    m_clips.push_back(std::unique_ptr<TimelineClip>(new TimelineClip(m_group)));
    return *m_clips.back();
}

TimelineGroup::TimelineGroup(MajorType major) {
    m_type.majorType = major;
}

ResultCode TimelineGroup::SetMediaType(const MediaType& type) {
    if (type.majorType != m_type.majorType) {
        return result::InvalidArgument;
    }
    if (type.majorType == MajorType::Video) {
        const VideoInfo& v = type.video;
        // Zero passes here and is filled in later by GetMediaType's proposal.
        if (v.width < 0 || v.height < 0 || v.width > 4096 || v.height > 4096) {
            return result::InvalidArgument;
        }
    } else if (type.majorType == MajorType::Audio) {
        const WaveFormat& w = type.wave;
        // An all-zero format (tag, channels, rate) means the engine should propose one. Anything
        // else must be 16-bit PCM with blockAlign of two bytes per channel, e.g. 6 channels need
        // 12. avgBytesPerSec is not checked.
        bool zero = w.formatTag == 0 && w.channels == 0 && w.samplesPerSec == 0;
        bool valid = w.formatTag == 1 && w.bitsPerSample == 16 && w.channels >= 1 &&
                     w.channels <= 8 && w.samplesPerSec >= 1000 && w.samplesPerSec <= 192000 &&
                     w.blockAlign == w.channels * 2;
        if (!zero && !valid) {
            return result::InvalidArgument;
        }
    }
    m_type = type;
    return result::Ok;
}

ResultCode TimelineGroup::GetMediaType(MediaType* type) const {
    MediaType t = m_type;
    if (t.majorType == MajorType::Video) {
        VideoInfo& v = t.video;
        // Either side being zero replaces both, so a half-set size never mixes with a proposal.
        if (v.width == 0 || v.height == 0) {
            v.width = kProposedWidth;
            v.height = kProposedHeight;
        }
        if (v.bitCount == 0) {
            v.bitCount = kProposedBitCount;
        }
        // The pixel count per row is padded to a multiple of 4. Example: width 321 gives 324, so
        // 324 * 240 * 2 = 155520 bytes at 16 bits.
        if (v.imageSize == 0) {
            v.imageSize =
                static_cast<std::uint32_t>(((v.width + 3) & ~3) * v.height * (v.bitCount / 8));
        }
        // Always recomputed in 100 ns units from the output rate: 25 fps gives 400000, the default
        // 15 fps gives 666667.
        v.avgTimePerFrame = static_cast<std::int64_t>(std::llround(1e7 / m_outputFps));
    } else if (t.majorType == MajorType::Audio && t.wave.samplesPerSec == 0) {
        WaveFormat& w = t.wave;
        w.formatTag = 1;
        w.channels = kProposedChannels;
        w.bitsPerSample = 16;
        w.samplesPerSec = kProposedSampleRate;
        w.blockAlign = static_cast<std::uint16_t>(w.channels * 2);
        w.avgBytesPerSec = w.samplesPerSec * w.blockAlign;
    }
    *type = t;
    return result::Ok;
}

ResultCode TimelineGroup::SetOutputFPS(double fps) {
    if (!std::isfinite(fps) || fps <= 0 || fps > 1000) {
        return result::InvalidArgument;
    }
    m_outputFps = fps;
    return result::Ok;
}

ResultCode TimelineGroup::GetOutputFPS(double* fps) const {
    *fps = m_outputFps;
    return result::Ok;
}

ResultCode TimelineGroup::SetRecompFormatFromSource(const TimelineClip& clip) {
    SourceInfo info;
    ResultCode rc = ProbeSource(clip.GetMediaName(), info);
    if (result::Failed(rc)) {
        return rc;
    }
    if (!info.hasVideo) {
        return result::UnsupportedStream;
    }
    // An unknown or out-of-range source rate keeps the current rate, while the size is still
    // taken.
    if (info.frameRate > 0 && info.frameRate <= 1000) {
        m_outputFps = info.frameRate;
    }
    m_sourceWidth = info.width;
    m_sourceHeight = info.height;
    return result::Ok;
}

TimelineTrack& TimelineGroup::InsertTrack(int priority) {
    // The reference is taken before the move; the track object itself stays on the heap, so it
    // remains valid in the vector.
    auto track = std::unique_ptr<TimelineTrack>(new TimelineTrack(this));
    TimelineTrack& ref = *track;
    if (priority < 0 || priority >= static_cast<int>(m_tracks.size())) {
        m_tracks.push_back(std::move(track));
    } else {
        m_tracks.insert(m_tracks.begin() + priority, std::move(track));
    }
    return ref;
}

void TimelineGroup::FixTimes(double* start, double* stop) const {
    *start = Snap(*start, m_outputFps);
    *stop = Snap(*stop, m_outputFps);
}

Timeline::Timeline() = default;
Timeline::~Timeline() = default;

TimelineGroup& Timeline::AddGroup(MajorType major) {
    m_groups.push_back(std::unique_ptr<TimelineGroup>(new TimelineGroup(major)));
    return *m_groups.back();
}

// The latest stop over all clips; 0 without clips. Media times play no part.
double Timeline::GetDuration() const {
    double end = 0;
    for (const auto& group : m_groups) {
        for (int t = 0; t < group->GetTrackCount(); ++t) {
            const TimelineTrack& track = group->GetTrack(t);
            for (int c = 0; c < track.GetClipCount(); ++c) {
                double start, stop;
                track.GetClip(c).GetStartStop(&start, &stop);
                end = std::max(end, stop);
            }
        }
    }
    return end;
}

// Each clip is probed in turn, a source shared by several clips once per clip, and the first
// failure ends the check.
ResultCode Timeline::ValidateSourceNames(int /*flags*/) const {
    bool any = false;
    for (const auto& group : m_groups) {
        for (int t = 0; t < group->GetTrackCount(); ++t) {
            const TimelineTrack& track = group->GetTrack(t);
            for (int c = 0; c < track.GetClipCount(); ++c) {
                any = true;
                SourceInfo info;
                ResultCode rc = ProbeSource(track.GetClip(c).GetMediaName(), info);
                if (result::Failed(rc)) {
                    return rc;
                }
            }
        }
    }
    return any ? result::Ok : result::False;
}
