#include "conversion/pipelines/convert_part.h"

#include "conversion/pipelines/part_bit_rate.h"
#include "conversion/pipelines/part_steps.h"
#include "conversion/planner/temp_avi.h"
#include "media/avi_writer.h"
#include "media/mp3_chunk_spool.h"
#include "playback/devenum/find_encoder.h"
#include "playback/errors/ds_error.h"
#include "settings/codecs/codec_config.h"
#include "settings/store/settings.h"

#include <algorithm>
#include <cmath>

namespace {

// The output frame: the phone screen's size; the image size of the uncompressed frames follows
// (rows padded to four bytes). Everything else stays as the engine proposes it.
void SetOutputFrame(TimelineGroup& group, const MainState& state) {
    MediaType type;
    CheckDSError(group.GetMediaType(&type));
    VideoInfo& video = type.video;
    video.width = state.OutputWidth;
    video.height = state.OutputHeight;
    video.imageSize =
        static_cast<std::uint32_t>(((video.width + 3) & ~3) * video.height * (video.bitCount / 8));
    CheckDSError(group.SetMediaType(type));
}

struct PartTimes {
    double length;    // of the picture
    double outputEnd; // of the picture or the sound, whichever ends later
};

// Above ReduceFramesThreshold the output runs at half the frame rate; the picture is snapped to
// the new frame grid, and so is the sound. The sound stays with the picture: measured with a flash
// and a beep each second, ffmpeg, GStreamer and MPlayer all show our halved pictures on time, so a
// sound placed later (0.3 s, as once made up for a late picture elsewhere) is heard that much
// late. A player that needs it sets SoundDelayAtHalfRate.
PartTimes ApplyFrameRateRule(TimelineClip& videoClip, TimelineClip& audioClip, double length) {
    TimelineGroup& videoGroup = videoClip.Group();
    double proposed = 0;
    if (videoGroup.GetOutputFPS(&proposed) != result::Ok || !ReducesFrameRate(proposed)) {
        return {length, length};
    }
    videoGroup.SetOutputFPS(OutputFrameRate(proposed));
    audioClip.Group().SetOutputFPS(OutputFrameRate(proposed));

    double start = 0, stop = length;
    videoClip.FixTimes(&start, &stop);
    videoClip.SetStartStop(start, stop);

    const double delay = SoundDelayAtHalfRate / 1000.0;
    double soundStart = delay, soundStop = length + delay;
    audioClip.FixTimes(&soundStart, &soundStop);
    audioClip.SetStartStop(soundStart, soundStop);
    return {stop, std::max(stop, soundStop)};
}

// The subtitles the user chose to burn in: a file, else a subtitle track of the source, else none.
SubtitleBurn SubtitlesOf(const MainState& state) {
    if (!state.SubtitleFile.empty()) {
        return SubtitleBurn::FromFile(state.SubtitleFile);
    }
    if (state.SubtitleStream >= 0) {
        return SubtitleBurn::Stream(state.SubtitleStream);
    }
    return SubtitleBurn::None();
}

// Deinterlacing and black-bar crop as remembered (or overridden for this run), with the
// subtitles chosen.
PictureSteps PictureStepsOfSettings(const SubtitleBurn& subtitles) {
    PictureSteps steps;
    steps.deinterlace = Deinterlace == 1   ? DeinterlaceMode::On
                        : Deinterlace == 2 ? DeinterlaceMode::Off
                                           : DeinterlaceMode::Auto;
    steps.crop = CropBlackBars ? BarCropMode::Auto : BarCropMode::Off;
    steps.subtitles = subtitles;
    return steps;
}

} // namespace

namespace {

void ConvertVideoPartSteps(MainState& state, PartHost& host, const std::string& source,
                           const std::string& output) {
    const MediaRange range = MediaRangeOf(state.SelectionStart, state.SelectionEnd);
    const AudioLayout layout = AudioLayoutOf(state.SourceChannels);
    std::string message;
    state.RenderShare = 0;

    Timeline timeline;
    TimelineClip& videoClip = AddSourceClip(timeline, MajorType::Video, 0, source, range);
    TimelineClip& audioClip = AddSourceClip(timeline, MajorType::Audio, -1, source, range);
    audioClip.SetStreamIndex(state.SoundStream);
    TimelineGroup& videoGroup = videoClip.Group();
    // The sound is coded to MP3 while the render runs, so the remux only copies it.
    Mp3ChunkSpool sound(SoundSpoolFileName(state.TempAviFileName), layout.StereoFlag,
                        layout.SampleRate, layout.Mp3BitRate);

    videoGroup.SetRecompFormatFromSource(videoClip);
    const PartTimes times = ApplyFrameRateRule(videoClip, audioClip, range.Length);
    SetOutputFrame(videoGroup, state);
    videoClip.SetStretchMode(host.KeepAspectRatio() ? PreserveAspectRatio : StretchToFrame);
    videoClip.SetPictureSteps(PictureStepsOfSettings(SubtitlesOf(state)));
    SetPcmFormat(audioClip.Group(), layout);

    PendingOutput pending(output, state.OutputMayBeReplaced);
    if (OutputReserved(state, host, pending)) {
        PartRender render(state);
        render.Engine().ConnectFrontEnd(timeline);

        // The size budget covers the whole output: its part of a second and the later sound
        // too, so the seconds are rounded up rather than down.
        const auto seconds = static_cast<std::int32_t>(std::ceil(times.outputEnd));
        const std::int32_t bitRate = PartVideoBitRate(seconds);
        std::string notInProfile;
        const bool inProfile = ApplyEncoderSettings(Codec, bitRate, &notInProfile);
        TBaseFilter encoder;
        if (!inProfile && !host.ContinueWithoutEncoderProfile()) {
            // Which file could not be written, so that the user can mend it.
            FailPart(state, host, notInProfile);
        } else if (message = FindEncoder(Codec == 1, encoder); !message.empty()) {
            state.ConversionState = conversion_state::Failed;
            host.ShowCodecNotFound();
        } else {
            // Our encoder takes the rate from here too: the profile is shared by every
            // converter of the user, and another one may write its own rate before this
            // render starts.
            if (encoder) {
                encoder->SetBitRate(bitRate);
            }
            render.SetOutputToIntermediate();
            for (int group = 0; group < render.Engine().GetGroupCount(); ++group) {
                if (group == 0) {
                    CheckDSError(render.Engine().RenderGroup(group, encoder));
                } else {
                    render.Engine().RenderGroup(group, nullptr);
                }
            }
            timeline.ValidateSourceNames(0x1F);
            render.PublishPosition();
            render.RenderAndWaitWithMp3Encoder(host, 0.9, message, &sound);
        }
    }

    if (state.ConversionState == conversion_state::Rendering) {
        PostProcessPart<CAviWriter>(state, host, pending, layout, &sound);
    }
    FinishPart(state, host, message);
}

} // namespace

void ConvertVideoPart(MainState& state, PartHost& host, const std::string& source,
                      const std::string& output) {
    RunPartSteps(state, [&] { ConvertVideoPartSteps(state, host, source, output); });
}
