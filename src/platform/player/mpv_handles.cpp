/*
 * Deleters for the libmpv handle types, each handing its pointer to the matching libmpv release
 * function.
 */
#include "platform/player/mpv_handles.h"

#include <mpv/client.h>
#include <mpv/render.h>

namespace player {

void MpvHandleDeleter::operator()(mpv_handle* handle) const {
    mpv_terminate_destroy(handle);
}

void MpvRenderContextDeleter::operator()(mpv_render_context* context) const {
    mpv_render_context_free(context);
}

void MpvMemoryDeleter::operator()(char* memory) const {
    mpv_free(memory);
}

} // namespace player
