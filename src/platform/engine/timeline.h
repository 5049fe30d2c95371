#pragma once

// The editing time line: groups (one output stream each) holding tracks by priority, tracks
// holding clips of source files. Times are seconds as doubles. The time line owns its groups,
// tracks and clips; the references it hands out stay valid as long as it lives.
//
// The render engine snapshots a time line when it connects to it, so later changes do not reach
// a render in progress.

#include "platform/engine/media_type.h"
#include "platform/engine/picture_steps.h"
#include "platform/result/result_code.h"

#include <memory>
#include <string>
#include <vector>

class TimelineGroup;

// How a clip's picture fits the group's frame.
enum StretchMode {
    StretchToFrame = 0,      // scale to the whole frame, aspect ratio not kept
    Crop = 1,                // centre the picture unscaled, cutting what does not fit
    PreserveAspectRatio = 2, // scale to fit, black bars on the rest
};

class TimelineClip {
public:
    // Where the clip lies on the time line, in seconds (stop > start >= 0).
    ResultCode SetStartStop(double start, double stop);
    void GetStartStop(double* start, double* stop) const;
    // Which stretch of the source it shows, in seconds of the source (stop > start >= 0). A stop
    // beyond the end of the source ends the clip where the source ends.
    ResultCode SetMediaTimes(double start, double stop);
    void GetMediaTimes(double* start, double* stop) const;
    ResultCode SetMediaName(const std::string& path);
    const std::string& GetMediaName() const { return m_mediaName; }
    // Which of the source's streams an audio clip plays (the container's stream index); -1, the
    // default, is the one the source flags as default, else its first sound in its own order.
    void SetStreamIndex(int stream) { m_stream = stream < 0 ? -1 : stream; }
    int GetStreamIndex() const { return m_stream; }
    // StretchToFrame, Crop or PreserveAspectRatio; other values give result::InvalidArgument.
    ResultCode SetStretchMode(int mode);
    int GetStretchMode() const { return m_stretchMode; }
    // Deinterlacing, black-bar crop and burnt subtitles of the clip's pictures (video clips).
    void SetPictureSteps(const PictureSteps& steps) { m_pictureSteps = steps; }
    const PictureSteps& GetPictureSteps() const { return m_pictureSteps; }

    // Rounds both times to the nearest frame of the clip's group's output frame rate.
    void FixTimes(double* start, double* stop) const;

    TimelineGroup& Group() const { return *m_group; }

private:
    friend class TimelineTrack;
    explicit TimelineClip(TimelineGroup* group) : m_group(group) {}

    TimelineGroup* m_group;
    double m_start = 0, m_stop = 0;
    double m_mediaStart = 0, m_mediaStop = 0;
    std::string m_mediaName;
    int m_stream = -1;
    int m_stretchMode = StretchToFrame;
    PictureSteps m_pictureSteps;
};

class TimelineTrack {
public:
    // Adds a new clip to the track and returns it (times, name and mode still to be set).
    TimelineClip& AddClip();
    int GetClipCount() const { return static_cast<int>(m_clips.size()); }
    TimelineClip& GetClip(int index) const { return *m_clips.at(index); }

private:
    friend class TimelineGroup;
    explicit TimelineTrack(TimelineGroup* group) : m_group(group) {}

    TimelineGroup* m_group;
    std::vector<std::unique_ptr<TimelineClip>> m_clips;
};

class TimelineGroup {
public:
    MajorType GetMajorType() const { return m_type.majorType; }

    // Sets the output format. The major type must stay the group's; a video size must be
    // positive (at most 4096 x 4096); a wave format must be 16-bit PCM, 1 to 8 channels, 1000 to
    // 192000 samples per second with a consistent block alignment. result::InvalidArgument else.
    ResultCode SetMediaType(const MediaType& type);
    // The output format with every zero field replaced by what the engine proposes: video
    // 320 x 240, 16 bits per pixel, image size to match, the time per frame of the output frame
    // rate; audio 16-bit PCM stereo at 44100 Hz.
    ResultCode GetMediaType(MediaType* type) const;

    // Output frame rate in frames per second: 15 until set, or the frame rate of the source
    // after SetRecompFormatFromSource. Audio groups keep one too (for FixTimes).
    ResultCode SetOutputFPS(double fps); // fps > 0 and <= 1000, else result::InvalidArgument
    ResultCode GetOutputFPS(double* fps) const;

    // Takes the output frame rate (and the frame size proposal) from the clip's source video.
    // result::FileNotFound / result::UnknownFileType when the source cannot be read,
    // result::UnsupportedStream when it has no video stream; the group is then unchanged.
    ResultCode SetRecompFormatFromSource(const TimelineClip& clip);

    // Inserts a track before the one of the given priority (0 = first); -1 or a priority past
    // the end appends it.
    TimelineTrack& InsertTrack(int priority);
    int GetTrackCount() const { return static_cast<int>(m_tracks.size()); }
    TimelineTrack& GetTrack(int priority) const { return *m_tracks.at(priority); }

    // Rounds both times to the nearest frame of the output frame rate.
    void FixTimes(double* start, double* stop) const;

private:
    friend class Timeline;
    explicit TimelineGroup(MajorType major);

    MediaType m_type;
    double m_outputFps = 15.0;
    int m_sourceWidth = 0, m_sourceHeight = 0;
    std::vector<std::unique_ptr<TimelineTrack>> m_tracks;
};

class Timeline {
public:
    Timeline();
    ~Timeline();
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    // Adds a group with a media type of that major type (video or audio), all else zero.
    TimelineGroup& AddGroup(MajorType major);
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    TimelineGroup& GetGroup(int index) const { return *m_groups.at(index); }

    // The end of the latest clip of any group, in seconds.
    double GetDuration() const;

    // Checks that every clip names a source file that exists and can be read as media. The
    // flags (the platform's SFN_VALIDATEF_* bits) are accepted and do not change the check: no
    // source is replaced and nothing is shown. result::Ok when all are fine, result::False when
    // there are no clips, otherwise the failure of the first bad source.
    ResultCode ValidateSourceNames(int flags) const;

private:
    std::vector<std::unique_ptr<TimelineGroup>> m_groups;
};
