#pragma once

// Renders a time line into an AVI file on a worker thread: every rendered group becomes one
// stream, the video group (encoded by its compressor, one chunk per frame) as stream 0 and the
// audio group as 16-bit PCM after it; a sound-only time line gives a file with the PCM stream
// only. Every group lasts the time line's whole duration: black frames or silence fill what no
// clip covers.
//
// The calls follow the steps of a conversion part:
//   RenderEngine engine;
//   engine.ConnectFrontEnd(timeline);          // snapshot, probe the sources, duration
//   engine.SetOutputFileName(path);            // the AVI to write
//   engine.RenderGroup(0, compressor);         // video through an encoder
//   engine.RenderGroup(1, nullptr);            // PCM sound
//   seeking = engine.GetSeeking();             // duration and position for the progress timer
//   engine.TapSound(8);                        // optional: the sound for the caller as well
//   engine.Run();
//   while (engine.WaitForCompletion(250, &code) == result::Timeout) {
//       while (engine.TakeSound(pcm)) { use pcm }
//       pump events
//   }
//   while (engine.TakeSound(pcm)) { use pcm }
//   engine.Stop();
//
// Thread safety: all calls come from one thread (the UI thread); GetSeeking()'s object may be
// read from any thread. The destructor stops and joins the worker.

#include "platform/engine/media_type.h"
#include "platform/engine/render_position.h"
#include "platform/engine/timeline.h"
#include "platform/result/result_code.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VideoCompressor;

// Completion codes of WaitForCompletion.
constexpr long EC_COMPLETE = 1;
constexpr long EC_USERABORT = 2;
constexpr long EC_ERRORABORT = 3;

enum class RenderState { Stopped, Running };

class RenderEngine {
public:
    RenderEngine();
    ~RenderEngine();
    RenderEngine(const RenderEngine&) = delete;
    RenderEngine& operator=(const RenderEngine&) = delete;

    // Takes a copy of the time line and probes its sources (lengths, streams), which fixes the
    // duration. result::InvalidArgument for a time line without groups; result::WrongState
    // while running.
    ResultCode ConnectFrontEnd(const Timeline& timeline);
    int GetGroupCount() const;

    // The AVI file to write (replaced when it exists). Must come before Run.
    ResultCode SetOutputFileName(const std::string& path);

    // Puts a group into the output. A video group needs a compressor (result::NotConnected
    // without one); an audio group takes none (a compressor given for it is ignored). Groups not
    // rendered are left out of the file. result::InvalidArgument for a bad index.
    ResultCode RenderGroup(int group, std::shared_ptr<VideoCompressor> compressor);

    // Duration and position of the output in 100-ns units of the time line, readable from any
    // thread for as long as anyone holds it, also after the render has ended (it then keeps the
    // final values). Available after ConnectFrontEnd (null before).
    std::shared_ptr<IRenderPosition> GetSeeking() const;
    // The time line's duration in 100-ns units (0 before ConnectFrontEnd).
    std::int64_t GetDuration() const;

    // Hands the sound to the caller as well: every PCM chunk the render writes into the file
    // (a second at a time, the last one shorter) is kept for TakeSound, in file order. At most
    // capacity chunks wait; beyond that the render waits for the caller to take them, so the
    // caller must keep taking while it waits for the render. Before Run (result::WrongState
    // while running); ConnectFrontEnd and ScrapIt drop the tap.
    ResultCode TapSound(std::size_t capacity);
    // Moves the oldest sound chunk not yet taken into pcm (16-bit values, channels interleaved);
    // false when none waits (or there is no tap). Chunks written before the render ended can
    // still be taken after it.
    bool TakeSound(std::vector<std::int16_t>& pcm);

    // Starts the worker: result::WrongState when already run, result::NotConnected without a
    // connected time line, output file or rendered group. Problems found while rendering (the
    // source cannot be read, the encoder refuses its settings, the disk is full) end the render
    // with EC_ERRORABORT instead.
    ResultCode Run();
    // Ends the render: the worker stops within 250 ms and is joined before this returns. A
    // render that had not finished completes with EC_USERABORT. Stopping a stopped engine is no
    // error.
    ResultCode Stop();
    RenderState GetState() const;

    // Waits up to timeoutMs (0: just look) for the render to end. result::Ok with *eventCode
    // EC_COMPLETE, EC_USERABORT or EC_ERRORABORT once it has ended; result::Timeout with
    // *eventCode 0 while it runs; result::WrongState with 0 when it was never run. With a sound
    // tap it also returns (result::Timeout while the render runs) as soon as a chunk waits.
    ResultCode WaitForCompletion(long timeoutMs, long* eventCode);

    // Why the render ended with EC_ERRORABORT, for a log (empty otherwise).
    std::string GetErrorText() const;

    // Forgets the time line and the output choices (after Stop); the engine can be connected
    // anew.
    void ScrapIt();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
