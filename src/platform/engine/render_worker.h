#pragma once

// The work of one render, run on the engine's worker thread: reads the clips of the time line,
// fits the pictures into the frame, encodes them, converts the sound and writes the AVI.
// The pictures are read on one thread (which feeds the decoder's own threads) and the sound on
// another; fitting, encoding and writing run on a third, which takes each frame step's picture
// and sound from two short queues. So both cores stay busy.

#include "platform/engine/render_plan.h"
#include "platform/engine/sound_tap.h"
#include "platform/result/result_code.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct RenderProgress {
    std::atomic<bool> stop{false};         // set by Stop(); the work ends at the next frame
    std::atomic<std::int64_t> position{0}; // 100-ns units of the time line written so far
    // Set before the render starts when the caller takes the sound as it is written; closed by
    // the render when it ends.
    std::shared_ptr<SoundTap> soundTap;
};

// Returns EC_COMPLETE, EC_USERABORT or EC_ERRORABORT (with error set).
long RunRender(const RenderPlan& plan, RenderProgress& progress, std::string& error);
