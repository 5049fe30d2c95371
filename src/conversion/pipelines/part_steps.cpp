/*
 * Carries out the steps that both part pipelines share, in the order they call them: clip and
 * sound format set-up, output reservation, a render through PartRender, post-processing by a
 * writer, then FinishPart. ConversionState carries the outcome between them. RenderAndWait sets it
 * to Rendering, the host's event processing can switch it to Cancelled or WindowClosing, and each
 * later step looks at it before going on. RenderSeeking is published only between PublishPosition
 * and the end of the PartRender. The intermediate file is deleted before a render, after
 * post-processing, in FinishPart and whenever RunPartSteps sees an error.
 */
#include "conversion/pipelines/part_steps.h"

#include "media/avi_writer.h"
#include "media/mp3_chunk_spool.h"
#include "media/mp3_enc.h"
#include "media/mp3_writer.h"
#include "platform/engine/render_position.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"
#include "playback/errors/ds_error.h"
#include "settings/store/settings.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/statvfs.h>
#include <system_error>
#include <vector>

// Each call adds a new group, so every clip gets a group and a track of its own.
TimelineClip& AddSourceClip(Timeline& timeline, MajorType major, int priority,
                            const std::string& source, const MediaRange& range) {
    TimelineGroup& group = timeline.AddGroup(major);
    TimelineClip& clip = group.InsertTrack(priority).AddClip();
    // As with the platform's time line, these results are not examined: a bad clip surfaces as
    // an error abort of the render.
    clip.SetStartStop(0, range.Length);
    clip.SetMediaTimes(range.Start, range.Stop);
    clip.SetMediaName(source);
    return clip;
}

void SetPcmFormat(TimelineGroup& group, const AudioLayout& layout) {
    MediaType type;
    // Reading the group's current type first keeps every field other than the wave format as the
    // engine proposed it.
    CheckDSError(group.GetMediaType(&type));
    // Format tag 1 is the WAVE PCM tag.
    type.wave.formatTag = 1;
    type.wave.channels = static_cast<std::uint16_t>(layout.Channels);
    type.wave.bitsPerSample = static_cast<std::uint16_t>(layout.BitsPerSample);
    type.wave.blockAlign = static_cast<std::uint16_t>(layout.BlockAlign);
    type.wave.samplesPerSec = static_cast<std::uint32_t>(layout.SampleRate);
    type.wave.avgBytesPerSec = static_cast<std::uint32_t>(layout.AvgBytesPerSec);
    CheckDSError(group.SetMediaType(type));
}

PartRender::PartRender(MainState& state) : m_state(state) {}

PartRender::~PartRender() {
    // Stop comes before ScrapIt so that the running render ends before the engine is torn down.
    m_engine.Stop();
    m_engine.ScrapIt();
    // RenderSeeking points into m_seeking, which is destroyed after this body runs, so the pointer
    // must be cleared here first.
    m_state.RenderSeeking = nullptr;
}

void DeleteFileIfExists(const std::string& path) {
    std::error_code ignored;
    // The error_code overload never throws, so every failure is ignored, not only a missing file.
    std::filesystem::remove(path, ignored);
}

void RunPartSteps(MainState& state, const std::function<void()>& steps) {
    try {
        steps();
    } catch (...) {
        DeleteFileIfExists(state.TempAviFileName);
        // A bare throw re-raises the same exception object after the cleanup.
        throw;
    }
}

void PartRender::SetOutputToIntermediate() {
    // A stale intermediate from an earlier run is removed before the engine writes there.
    DeleteFileIfExists(m_state.TempAviFileName);
    m_engine.SetOutputFileName(m_state.TempAviFileName);
}

void PartRender::PublishPosition() {
    // Clearing the pointer first means that if GetSeeking fails and raises, the timer never sees
    // the previous render's position source.
    m_state.RenderSeeking = nullptr;
    m_seeking = m_engine.GetSeeking();
    if (!m_seeking) {
        throw std::runtime_error(FormatText(user_text::InterfaceMissing, "IMediaSeeking"));
    }
    m_state.RenderSeeking = m_seeking.get();
    std::int64_t duration = 0;
    m_seeking->GetDuration(duration);
    // The duration is in 100 ns units, so 600000000 becomes 60000 ms. The result of GetDuration is
    // not checked, and a duration it leaves untouched gives 0.
    m_state.RenderLengthMs = static_cast<std::int32_t>(duration / 10000);
}

void PartRender::RenderAndWaitWithMp3Encoder(PartHost& host, double renderShare,
                                             std::string& message, Mp3ChunkSpool* sound) {
    // Failing here returns before Run, so nothing is rendered in vain. Failed also keeps the
    // caller from post-processing.
    if (!LoadMp3Encoder(ProgramLibraryFolder())) {
        message = user_text::Mp3EncoderMissing;
        m_state.ConversionState = conversion_state::Failed;
        return;
    }
    RenderAndWait(host, renderShare, sound);
}

namespace {

// Seconds of sound that may wait for the coding: the render waits beyond that, so memory stays
// flat however long the part.
constexpr std::size_t SoundChunksInFlight = 8;

// This drains every chunk that is waiting, reusing one buffer. With no spool it does nothing,
// because the sound was never tapped.
void CodeWaitingSound(RenderEngine& engine, Mp3ChunkSpool* sound) {
    if (sound == nullptr) {
        return;
    }
    std::vector<std::int16_t> pcm;
    while (engine.TakeSound(pcm)) {
        sound->Add(pcm.data(), pcm.size());
    }
}

} // namespace

void PartRender::RenderAndWait(PartHost& host, double renderShare, Mp3ChunkSpool* sound) {
    // If the spool cannot open or the engine refuses the tap, the render runs without it, and the
    // writer codes the sound itself later.
    if (sound != nullptr &&
        (!sound->Open() || result::Failed(m_engine.TapSound(SoundChunksInFlight)))) {
        sound = nullptr;
    }
    // For an audio part of "song.wav" in stereo, a working spool gives 0.98, and one that fails
    // gives 0.15.
    m_state.RenderShare = sound != nullptr ? RenderShareWithSoundCoded : renderShare;
    host.SetStatusText(user_text::Processing);
    host.SetEncTimerEnabled(true);
    // Rendering is set before Run, so a Cancel handled in ProcessEvents can overwrite it and end
    // the loop.
    m_state.ConversionState = conversion_state::Rendering;
    m_engine.Run();

    auto stopRequested = [&] {
        return m_state.ConversionState == conversion_state::Cancelled ||
               m_state.ConversionState == conversion_state::WindowClosing;
    };
    long eventCode = 0;
    // Each round waits at most 250 ms and drains the spool, so the render is not held back by the
    // SoundChunksInFlight limit. It also lets the host handle its events.
    do {
        const ResultCode waited = m_engine.WaitForCompletion(250, &eventCode);
        // A render that never started (the engine refused Run) would otherwise be waited for
        // forever; it counts as an error abort.
        if (waited != result::Timeout && result::Failed(waited)) {
            eventCode = EC_ERRORABORT;
        }
        CodeWaitingSound(m_engine, sound);
        host.ProcessEvents();
    } while (!stopRequested() && eventCode == 0);

    // After a stop request, ConversionState keeps 5 or 6, and the spool is left unfinished.
    if (!stopRequested()) {
        // The last chunks may arrive between the final wait and the event, so they are drained
        // before Finish.
        if (eventCode == EC_COMPLETE && sound != nullptr) {
            CodeWaitingSound(m_engine, sound);
            sound->Finish();
        }
        if (eventCode == EC_USERABORT) {
            m_state.ConversionState = conversion_state::Cancelled;
        } else if (eventCode == EC_ERRORABORT) {
            const std::string reason = m_engine.GetErrorText();
            // An engine with no error text gets the RenderNotStarted text instead.
            FailPart(m_state, host, reason.empty() ? user_text::RenderNotStarted : reason);
        }
    }
}

void FailPart(MainState& state, PartHost& host, const std::string& reason) {
    state.ConversionState = conversion_state::Failed;
    host.ShowFailureReason(reason);
}

bool OutputReserved(MainState& state, PartHost& host, const PendingOutput& output) {
    if (output.Created()) {
        return true;
    }
    FailPart(state, host, output.Error());
    return false;
}

namespace {

// The overload chosen by the writer type gives each writer its own entry point. Pre-coded sound is
// handed over before the writer runs.
bool RunWriter(CAviWriter& writer, const AudioLayout& layout, const PumpEvents& pumpEvents,
               Mp3ChunkSpool* preEncoded) {
    if (preEncoded != nullptr) {
        writer.TakeSoundFrom(*preEncoded);
    }
    return writer.Remux(layout.StereoFlag, layout.SampleRate, layout.Mp3BitRate, pumpEvents);
}

bool RunWriter(CMp3Writer& writer, const AudioLayout& layout, const PumpEvents& pumpEvents,
               Mp3ChunkSpool* preEncoded) {
    if (preEncoded != nullptr) {
        writer.TakeSoundFrom(*preEncoded);
    }
    return writer.Convert(layout.StereoFlag, layout.SampleRate, layout.Mp3BitRate, pumpEvents);
}

// The writers answer only true or false. What usually stops them can be told afterwards: a full
// disk, or an intermediate file that cannot be read (damaged, cut short, removed meanwhile).
std::string WriterFailureReason(const PendingOutput& output, const std::string& intermediate) {
    struct statvfs disk {};
    // The checks run from the most specific to the most general: full disk, then an unreadable
    // intermediate, then a generic message naming both files.
    if (::statvfs(output.TemporaryPath().c_str(), &disk) == 0 && disk.f_bavail == 0) {
        return FormatText(user_text::OutputDiskFull, output.FinalPath().c_str(),
                          std::strerror(ENOSPC));
    }
    // The CAviFile lives only for this check.
    if (CAviFile rendered(intermediate); !rendered.Open()) {
        return FormatText(user_text::IntermediateUnreadable, intermediate.c_str());
    }
    return FormatText(user_text::OutputNotMade, output.FinalPath().c_str(), intermediate.c_str());
}

} // namespace

template <class Writer>
void PostProcessPart(MainState& state, PartHost& host, PendingOutput& output,
                     const AudioLayout& layout, Mp3ChunkSpool* preEncoded) {
    // PostProcessing marks a writer failure that was not caused by a stop request.
    state.ConversionState = conversion_state::PostProcessing;
    bool written = false;
    {
        Writer writer(state.TempAviFileName, output.TemporaryPath());
        // The writer calls this between its steps, and true tells it to stop.
        const PumpEvents pumpEvents = [&] {
            host.ProcessEvents();
            return state.ConversionState == conversion_state::Cancelled ||
                   state.ConversionState == conversion_state::WindowClosing;
        };
        written = RunWriter(writer, layout, pumpEvents, preEncoded);
    }
    if (written) {
        if (output.Commit()) {
            state.ConversionState = conversion_state::Complete;
        } else {
            FailPart(state, host, output.Error());
        }
    } else if (state.ConversionState == conversion_state::PostProcessing) {
        FailPart(state, host, WriterFailureReason(output, state.TempAviFileName));
    }
    // The encoder is unloaded and the intermediate deleted on each outcome of post-processing.
    UnloadMp3Encoder();
    DeleteFileIfExists(state.TempAviFileName);
}

// The template is defined in this file, so these explicit instantiations provide the two versions
// that the video and audio parts link against.
template void PostProcessPart<CAviWriter>(MainState&, PartHost&, PendingOutput&, const AudioLayout&,
                                          Mp3ChunkSpool*);
template void PostProcessPart<CMp3Writer>(MainState&, PartHost&, PendingOutput&, const AudioLayout&,
                                          Mp3ChunkSpool*);

void FinishPart(MainState& state, PartHost& host, const std::string& message) {
    // Deleting again here covers paths that skipped post-processing, and a file that is already
    // gone is no error.
    DeleteFileIfExists(state.TempAviFileName);
    if (state.ConversionState != conversion_state::WindowClosing) {
        host.SetStatusText(message.empty() ? StatusTextOf(state.ConversionState) : message);
    }
    // The timer is stopped even while the window is closing.
    host.SetEncTimerEnabled(false);
}
