/*
 * Walks every group, track and clip of the time line in order, copying each clip's times, path,
 * stream and picture steps into a PlanClip. Each distinct source and stream is probed once, and a
 * clip asking for more than its source holds is cut to where the source ends. The plan's duration
 * is the latest clip end over all groups, rendered or not.
 */
#include "platform/engine/render_plan.h"

#include "platform/engine/timeline.h"

#include <algorithm>
#include <map>

RenderPlan MakeRenderPlan(const Timeline& timeline) {
    RenderPlan plan;
    // Keyed by path and stream, keeping the probe's result so that a failure reaches every clip of
    // that source.
    std::map<std::pair<std::string, int>, std::pair<ResultCode, SourceInfo>> probed;
    for (int g = 0; g < timeline.GetGroupCount(); ++g) {
        const TimelineGroup& group = timeline.GetGroup(g);
        PlanGroup pg;
        pg.major = group.GetMajorType();
        group.GetMediaType(&pg.type);
        group.GetOutputFPS(&pg.fps);
        for (int t = 0; t < group.GetTrackCount(); ++t) {
            const TimelineTrack& track = group.GetTrack(t);
            for (int c = 0; c < track.GetClipCount(); ++c) {
                const TimelineClip& clip = track.GetClip(c);
                PlanClip pc;
                clip.GetStartStop(&pc.start, &pc.stop);
                clip.GetMediaTimes(&pc.mediaStart, &pc.mediaStop);
                pc.path = clip.GetMediaName();
                // Video clips all use -1, so every video clip of one file shares a single probe.
                pc.stream = pg.major == MajorType::Audio ? clip.GetStreamIndex() : -1;
                pc.requestedMediaStop = pc.mediaStop;
                pc.stretchMode = clip.GetStretchMode();
                pc.steps = clip.GetPictureSteps();
                // Skipped before probing, so a clip never placed never opens its source.
                if (pc.stop <= pc.start) {
                    continue; // never placed
                }
                auto it = probed.find({pc.path, pc.stream});
                if (it == probed.end()) {
                    SourceInfo info;
                    ResultCode rc = ProbeSource(pc.path, info, pc.stream);
                    it =
                        probed.emplace(std::make_pair(pc.path, pc.stream), std::make_pair(rc, info))
                            .first;
                }
                pc.source = it->second.second;
                pc.probeResult = it->second.first;
                const SourceInfo& s = pc.source;
                pc.hasStream = pg.major == MajorType::Video ? s.hasVideo : s.hasAudio;
                pc.streamEndStated =
                    pg.major == MajorType::Video ? s.videoEndStated : s.audioEndStated;
                // A clip asking for more than the source has ends where the source ends.
                double end = pc.hasStream ? (pg.major == MajorType::Video ? s.videoEnd : s.audioEnd)
                                          : s.duration;
                // A stream end not known (0) falls back to the source's whole duration.
                if (end <= 0) {
                    end = s.duration;
                }
                // Example: a clip at 10..20 s showing media 0..20 s (rate 2) from a source ending
                // at 16 s gets available 16, stop 18 and mediaStop 16; a failed probe leaves the
                // clip uncut.
                if (result::Succeeded(it->second.first) && end > 0 && pc.mediaStop > end) {
                    double rate = (pc.mediaStop - pc.mediaStart) / (pc.stop - pc.start);
                    double available = std::max(0.0, end - pc.mediaStart);
                    pc.stop = pc.start + available / rate;
                    pc.mediaStop = pc.mediaStart + available;
                    // A clip whose mediaStart lies at or past the end has available 0, so stop
                    // equals start and it is dropped.
                    if (pc.stop <= pc.start) {
                        continue;
                    }
                }
                pg.clips.push_back(pc);
            }
        }
        plan.groups.push_back(std::move(pg));
    }
    for (const PlanGroup& pg : plan.groups) {
        for (const PlanClip& pc : pg.clips) {
            plan.duration = std::max(plan.duration, pc.stop);
        }
    }
    return plan;
}
