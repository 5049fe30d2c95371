// Renders one part the way the video or audio pipeline describes it to the engine, for the
// benchmark and for trying sources by hand:
//   pv_render SRC OUT [--start S] [--stop S] [--size WxH] [--keep-aspect] [--threshold F]
//             [--codec xvid|divx] [--rate HZ] [--channels N] [--audio-only]
// The encoder reads its profile from the current user's registry store as at a real render.

#include "platform/engine/render_engine.h"
#include "platform/engine/source_info.h"
#include "platform/engine/timeline.h"
#include "platform/encoders/video_compressor.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Builds a timeline with an optional video group and an always-present audio group over the same
// source span, then sets both output formats. It runs the engine until it completes and prints the
// completion code, wall time and duration. It exits 0 only when the completion code is 1.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SRC OUT [options]\n", argv[0]);
        return 2;
    }
    std::string src = argv[1], out = argv[2];
    double start = 0, stop = -1, threshold = 18;
    int width = 320, height = 240, rate = 32000, channels = 1;
    bool keepAspect = false, audioOnly = false, divx = false;
    // Unknown options are ignored. An option at the end without a value gets an empty string,
    // which atof and atoi turn into 0.
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--start")
            start = std::atof(next().c_str());
        else if (a == "--stop")
            stop = std::atof(next().c_str());
        else if (a == "--size")
            std::sscanf(next().c_str(), "%dx%d", &width, &height);
        else if (a == "--keep-aspect")
            keepAspect = true;
        else if (a == "--threshold")
            threshold = std::atof(next().c_str());
        else if (a == "--codec")
            divx = next() == "divx";
        else if (a == "--rate")
            rate = std::atoi(next().c_str());
        else if (a == "--channels")
            channels = std::atoi(next().c_str());
        else if (a == "--audio-only")
            audioOnly = true;
    }
    // Without --stop the part runs to the source's probed end.
    if (stop < 0) {
        SourceInfo info;
        ProbeSource(src, info);
        stop = info.duration;
    }
    double length = stop - start;

    Timeline timeline;
    TimelineClip* videoClip = nullptr;
    if (!audioOnly) {
        TimelineGroup& video = timeline.AddGroup(MajorType::Video);
        TimelineClip& clip = video.InsertTrack(0).AddClip();
        // The clip fills timeline 0..length while reading media start..stop: --start 10 --stop 40
        // gives timeline 0..30 from media 10..40.
        clip.SetStartStop(0, length);
        clip.SetMediaTimes(start, stop);
        clip.SetMediaName(src);
        videoClip = &clip;
    }
    TimelineGroup& audio = timeline.AddGroup(MajorType::Audio);
    TimelineClip& audioClip = audio.InsertTrack(-1).AddClip();
    audioClip.SetStartStop(0, length);
    audioClip.SetMediaTimes(start, stop);
    audioClip.SetMediaName(src);
    if (videoClip != nullptr) {
        // Group 0 is the video group because it was added before the audio group.
        TimelineGroup& video = timeline.GetGroup(0);
        video.SetRecompFormatFromSource(*videoClip);
        double fps = 0;
        // A source faster than the threshold is halved for both groups: 25 fps with the default 18
        // gives 12.5 fps. The clip times are then passed through FixTimes before being set, with
        // the audio window requested 0.3 s later.
        if (video.GetOutputFPS(&fps) == 0 && fps > threshold) {
            video.SetOutputFPS(fps * 0.5);
            audio.SetOutputFPS(fps * 0.5);
            double s = 0, e = length;
            videoClip->FixTimes(&s, &e);
            videoClip->SetStartStop(s, e);
            double as = 0.3, ae = length + 0.3;
            audioClip.FixTimes(&as, &ae);
            audioClip.SetStartStop(as, ae);
        }
        MediaType vt;
        video.GetMediaType(&vt);
        vt.video.width = width;
        vt.video.height = height;
        // Rows are rounded up to a multiple of 4 pixels: 210 x 176 at 24 bits gives 212 * 176 * 3
        // bytes.
        vt.video.imageSize = ((width + 3) & ~3) * height * (vt.video.bitCount / 8);
        video.SetMediaType(vt);
        videoClip->SetStretchMode(keepAspect ? PreserveAspectRatio : StretchToFrame);
    }
    MediaType at;
    audio.GetMediaType(&at);
    // 16-bit PCM, so block align and byte rate follow from the channels: the default 32000 Hz mono
    // gives 2 bytes a block and 64000 bytes a second.
    at.wave.channels = static_cast<std::uint16_t>(channels);
    at.wave.bitsPerSample = 16;
    at.wave.blockAlign = static_cast<std::uint16_t>(channels * 2);
    at.wave.samplesPerSec = static_cast<std::uint32_t>(rate);
    at.wave.avgBytesPerSec = static_cast<std::uint32_t>(rate * channels * 2);
    audio.SetMediaType(at);

    RenderEngine engine;
    engine.ConnectFrontEnd(timeline);
    engine.SetOutputFileName(out);
    for (int g = 0; g < engine.GetGroupCount(); ++g) {
        bool isVideo = timeline.GetGroup(g).GetMajorType() == MajorType::Video;
        // Only the video group gets a compressor, Xvid unless --codec divx is given. Audio groups
        // get nullptr.
        engine.RenderGroup(
            g, isVideo ? CreateCompressor(divx ? CLSID_DivxCompatibleEncoder : CLSID_XvidEncoder)
                       : nullptr);
    }
    auto t0 = std::chrono::steady_clock::now();
    if (engine.Run() != 0) {
        std::fprintf(stderr, "cannot run\n");
        return 1;
    }
    long code = 0;
    // Polls in steps of 250 until the wait returns anything other than Timeout; code then holds
    // the completion code.
    while (engine.WaitForCompletion(250, &code) == result::Timeout) {
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The engine's duration is divided by 1e7 to print it as seconds, so it is counted in 100 ns
    // units.
    std::printf("code %ld time %.3f s duration %.3f s %s\n", code, secs, engine.GetDuration() / 1e7,
                engine.GetErrorText().c_str());
    return code == 1 ? 0 : 1;
}
