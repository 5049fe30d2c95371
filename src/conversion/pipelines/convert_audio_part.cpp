/*
 * Converts the selected stretch of a source into an MP3 file. One audio clip on a time line is
 * rendered into the intermediate AVI while its sound is coded into an MP3 spool, and CMp3Writer
 * then builds the output from them. AudioRenderShare sets the render's share of the progress bar
 * when the writer has to code the sound itself. A failed output reservation, a missing encoder or
 * a stop leaves ConversionState off Rendering, which skips post-processing, and FinishPart then
 * reports the outcome.
 */
#include "conversion/pipelines/convert_part.h"

#include "conversion/pipelines/part_steps.h"
#include "conversion/planner/temp_avi.h"
#include "media/mp3_chunk_spool.h"
#include "media/mp3_writer.h"

#include <algorithm>
#include <cctype>

double AudioRenderShare(const std::string& source, bool stereo) {
    std::string upper = source;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const bool vob = upper.find(".VOB") != std::string::npos;
    // The ".VOB" test is case-insensitive and matches anywhere in the path. For example,
    // "movie.vob" in stereo gives 0.4, and "song.wav" in mono gives 0.25.
    if (vob) {
        return stereo ? 0.4 : 0.5;
    }
    return stereo ? 0.15 : 0.25;
}

namespace {

void ConvertAudioPartSteps(MainState& state, PartHost& host, const std::string& source,
                           const std::string& output) {
    const MediaRange range = MediaRangeOf(state.SelectionStart, state.SelectionEnd);
    const AudioLayout layout = AudioLayoutOf(state.SourceChannels);
    std::string message;
    // This is reset so that a render that never starts leaves no stale share for the progress
    // timer.
    state.RenderShare = 0;

    Timeline timeline;
    TimelineClip& clip = AddSourceClip(timeline, MajorType::Audio, -1, source, range);
    clip.SetStreamIndex(state.SoundStream);
    SetPcmFormat(clip.Group(), layout);
    // The sound is coded to MP3 while the render runs, so the writer only copies it.
    Mp3ChunkSpool sound(SoundSpoolFileName(state.TempAviFileName), layout.StereoFlag,
                        layout.SampleRate, layout.Mp3BitRate);

    PendingOutput pending(output, state.OutputMayBeReplaced);
    // When the output cannot be reserved, FailPart sets Failed, so nothing is rendered and
    // post-processing is skipped.
    if (OutputReserved(state, host, pending)) {
        // The PartRender lives only in this block, so the engine is stopped and scrapped and
        // RenderSeeking withdrawn before the writer reads the intermediate.
        PartRender render(state);
        render.Engine().ConnectFrontEnd(timeline);
        render.SetOutputToIntermediate();
        for (int group = 0; group < render.Engine().GetGroupCount(); ++group) {
            render.Engine().RenderGroup(group, nullptr);
        }
        timeline.ValidateSourceNames(0x1F);
        render.PublishPosition();
        // With a working spool, RenderAndWait uses RenderShareWithSoundCoded instead, so this
        // share counts only when the spool cannot be used.
        render.RenderAndWaitWithMp3Encoder(host, AudioRenderShare(source, layout.StereoFlag),
                                           message, &sound);
    }

    // Rendering is left only when the render completed; Failed, Cancelled and WindowClosing all
    // skip the writer.
    if (state.ConversionState == conversion_state::Rendering) {
        PostProcessPart<CMp3Writer>(state, host, pending, layout, &sound);
    }
    FinishPart(state, host, message);
}

} // namespace

void ConvertAudioPart(MainState& state, PartHost& host, const std::string& source,
                      const std::string& output) {
    // When a step raises an error, RunPartSteps deletes the intermediate before the error travels
    // on.
    RunPartSteps(state, [&] { ConvertAudioPartSteps(state, host, source, output); });
}
