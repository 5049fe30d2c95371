#pragma once

// The render engine's own copy of a time line, with what probing the sources added: where each
// clip really ends and whether its source has a stream of the group's kind.

#include "platform/engine/media_type.h"
#include "platform/engine/picture_steps.h"
#include "platform/engine/source_info.h"

#include <memory>
#include <string>
#include <vector>

class Timeline;
class VideoCompressor;

struct PlanClip {
    double start = 0, stop = 0;           // on the time line; stop already cut to the source end
    double mediaStart = 0, mediaStop = 0; // in the source
    double requestedMediaStop = 0;        // before cutting it to the source end
    std::string path;
    int stream = -1; // the chosen stream of the source; -1 for the source's default
    int stretchMode = 0;
    PictureSteps steps; // as asked for
    SourceInfo source;
    ResultCode probeResult = 0; // of probing the source; a failure makes the render fail
    bool hasStream = false;     // the source has a stream of the group's kind
    // That stream states its own length, so that ending well before it means a damaged file.
    // Without (Matroska), an early end is only the end of that stream: silence, or the last
    // picture held.
    bool streamEndStated = false;

    // The source time shown at time-line time t (inside the clip).
    double MediaTimeAt(double t) const {
        double rate = stop > start ? (mediaStop - mediaStart) / (stop - start) : 1.0;
        return mediaStart + (t - start) * rate;
    }
};

struct PlanGroup {
    MajorType major = MajorType::None;
    MediaType type;              // with the engine's proposals filled in
    double fps = 15;             // output frame rate
    std::vector<PlanClip> clips; // by track priority, then by time: the first covering t wins
    bool rendered = false;
    std::shared_ptr<VideoCompressor> compressor;
};

struct RenderPlan {
    std::vector<PlanGroup> groups;
    double duration = 0; // seconds: the end of the latest clip
    std::string outputPath;
};

// Copies the time line and probes every source. A source that cannot be probed is kept with an
// empty SourceInfo; the render then fails on it with a reason.
RenderPlan MakeRenderPlan(const Timeline& timeline);
