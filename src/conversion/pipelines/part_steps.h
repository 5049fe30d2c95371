#pragma once

// The steps that the video and the audio part share: a clip of the source on a track of its own
// group, the PCM format of the sound group, the render of the time line into the intermediate
// AVI with the wait that keeps the user interface alive, the post-processing by one of the
// writers, and the part's closing status.

#include "conversion/pipelines/part_host.h"
#include "conversion/planner/main_state.h"
#include "conversion/planner/plan.h"
#include "media/pending_output.h"
#include "platform/engine/render_engine.h"
#include "platform/engine/timeline.h"

#include <functional>
#include <memory>
#include <string>

class Mp3ChunkSpool;

// A group of the given major type with one track (inserted at priority) holding one clip of the
// source that covers range.Start..range.Stop and lies at 0..range.Length on the time line.
TimelineClip& AddSourceClip(Timeline& timeline, MajorType major, int priority,
                            const std::string& source, const MediaRange& range);

// The sound group's output: PCM by the audio layout.
void SetPcmFormat(TimelineGroup& group, const AudioLayout& layout);

// The render's part of a part's progress when the sound is coded to MP3 during the render: the
// writer after it then only copies (0.06 s after a 10 s render of a 10-minute clip).
constexpr double RenderShareWithSoundCoded = 0.98;

// One render of a part into MainState::TempAviFileName. While it lives, the engine's position
// source is published in RenderSeeking for the progress timer. Its end stops and scraps the
// engine and withdraws RenderSeeking, on every path, also when an error is being raised.
class PartRender {
public:
    explicit PartRender(MainState& state);
    ~PartRender();
    PartRender(const PartRender&) = delete;
    PartRender& operator=(const PartRender&) = delete;

    RenderEngine& Engine() { return m_engine; }

    // Deletes an old intermediate file and sends the render there.
    void SetOutputToIntermediate();

    // Publishes RenderSeeking and RenderLengthMs; raises "Cannot get IMediaSeeking interface"
    // when the engine offers no position source (its time line could not be connected).
    void PublishPosition();

    // Runs the render with "Processing..." shown and the progress timer on, waiting in 250 ms
    // steps with events processed until it ends or a stop is requested (ConversionState 5, 6).
    // Afterwards ConversionState is 1 (rendered), 4 (error abort), 5 or 6. With sound, the
    // render's sound is coded to MP3 into it on this thread while the render runs (the waits
    // end early when there is sound to code), and finished when the render completes; a spool
    // that fails is only of no use to the writer, which then codes the sound itself.
    // renderShare is the render's part of the progress bar when the writer codes the sound; when
    // the sound is coded during the render the writer only copies, and the render's part is
    // RenderShareWithSoundCoded.
    void RenderAndWait(PartHost& host, double renderShare, Mp3ChunkSpool* sound = nullptr);

    // The sound is encoded to MP3 during or after the render, so a part without the encoder
    // module fails at once ("Missing or wrong LAME_ENC.DLL" in message) instead of rendering in
    // vain; otherwise RenderAndWait.
    void RenderAndWaitWithMp3Encoder(PartHost& host, double renderShare, std::string& message,
                                     Mp3ChunkSpool* sound = nullptr);

private:
    MainState& m_state;
    RenderEngine m_engine;
    std::shared_ptr<IRenderPosition> m_seeking;
};

// Deletes a file; a missing one is no error.
void DeleteFileIfExists(const std::string& path);

// Runs the steps of a part; when they raise an error, the intermediate file is deleted before
// the error travels on, so that no rendered data is left behind in the temporary folder.
void RunPartSteps(MainState& state, const std::function<void()>& steps);

// Ends the part as failed (ConversionState 4) and tells the host why.
void FailPart(MainState& state, PartHost& host, const std::string& reason);

// Before anything is rendered: whether the output's temporary file could be made, which shows
// that the folder takes the output. When not, the part fails with the reason.
bool OutputReserved(MainState& state, PartHost& host, const PendingOutput& output);

// After a completed render (ConversionState 1): the writer turns the intermediate AVI into the
// output's temporary file, which then takes the output's name. ConversionState becomes 3, or 4
// on failure (with the reason told to the host), or keeps the 5 or 6 that stopped the writer;
// the temporary file of an output that did not complete is removed. Writer is CAviWriter or
// CMp3Writer; it takes its MP3 chunks from preEncoded when they fit the intermediate.
template <class Writer>
void PostProcessPart(MainState& state, PartHost& host, PendingOutput& output,
                     const AudioLayout& layout, Mp3ChunkSpool* preEncoded = nullptr);

// Deletes the intermediate, shows the outcome (message, or the status text of the state) unless
// the window is closing, and stops the progress timer.
void FinishPart(MainState& state, PartHost& host, const std::string& message);
