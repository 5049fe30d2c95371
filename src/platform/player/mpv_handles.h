#pragma once

// Owners of libmpv's handles. The handle types are only declared here, so that headers which hold
// them need not include libmpv's own headers.

#include <memory>

struct mpv_handle;
struct mpv_render_context;

namespace player {

struct MpvHandleDeleter {
    void operator()(mpv_handle* handle) const; // mpv_terminate_destroy
};

struct MpvRenderContextDeleter {
    void operator()(mpv_render_context* context) const; // mpv_render_context_free
};

struct MpvMemoryDeleter {
    void operator()(char* memory) const; // mpv_free, for strings libmpv hands out
};

using MpvHandlePtr = std::unique_ptr<mpv_handle, MpvHandleDeleter>;
using MpvRenderContextPtr = std::unique_ptr<mpv_render_context, MpvRenderContextDeleter>;
using MpvStringPtr = std::unique_ptr<char, MpvMemoryDeleter>;

} // namespace player
