/*
 * Renders a libmpv player's video into caller memory through a software render context. Join
 * creates the context on a player core and registers UpdateThunk, which forwards each libmpv
 * update to the owner's function. The owner then calls TakeFrameUpdate and Render on its own
 * thread. The picture and scaling setters write properties on the joined core and do nothing until
 * Join has succeeded. Leave frees the context and forgets the core, and Join and the destructor
 * both call it.
 */
#include "platform/player/frame_renderer.h"

#include "platform/player/mpv_errors.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace player {

FrameRenderer::FrameRenderer(std::function<void()> update) : m_update(std::move(update)) {}

FrameRenderer::~FrameRenderer() {
    Leave();
}

ResultCode FrameRenderer::Join(mpv_handle* core) {
    // Any earlier context is freed first. If creation then fails, the renderer stays unjoined.
    Leave();
    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, apiType},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context* context = nullptr;
    const int error = mpv_render_context_create(&context, core, params);
    if (error < 0) {
        return ResultFromMpvError(error);
    }
    m_context.reset(context);
    m_core = core;
    // The callback data is this object, so the context must be freed before the object goes away,
    // which the destructor's Leave ensures.
    mpv_render_context_set_update_callback(m_context.get(), &FrameRenderer::UpdateThunk, this);
    return result::Ok;
}

void FrameRenderer::Leave() {
    // Freeing the context returns once its update callback can no longer run.
    m_context.reset();
    m_core = nullptr;
}

void FrameRenderer::UpdateThunk(void* self) {
    // libmpv's thread: only hand over.
    const auto* renderer = static_cast<FrameRenderer*>(self);
    if (renderer->m_update) {
        renderer->m_update();
    }
}

bool FrameRenderer::TakeFrameUpdate() {
    // The update flags are tested for the frame bit. When not joined, the result is false without
    // calling libmpv.
    return m_context && (mpv_render_context_update(m_context.get()) & MPV_RENDER_UPDATE_FRAME);
}

ResultCode FrameRenderer::Render(int width, int height, std::size_t stride, void* pixels) {
    if (!m_context) {
        return result::NotConnected;
    }
    if (width <= 0 || height <= 0 || pixels == nullptr) {
        return result::InvalidArgument;
    }
    // libmpv takes the size as two ints: width, then height.
    int size[2] = {width, height};
    // 0xffRRGGBB words: blue first in memory on little-endian machines.
    char format[] = "bgr0";
    if constexpr (std::endian::native == std::endian::big) {
        // On big-endian machines the padding byte comes first, so the same 0xffRRGGBB word is
        // described as "0rgb".
        format[0] = '0', format[1] = 'r', format[2] = 'g', format[3] = 'b';
    }
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},      {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride}, {MPV_RENDER_PARAM_SW_POINTER, pixels},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return ResultFromMpvError(mpv_render_context_render(m_context.get(), params));
}

bool FrameRenderer::VideoSize(int& width, int& height) const {
    std::int64_t w = 0;
    std::int64_t h = 0;
    // Both outputs stay untouched when either property is unreadable or not positive.
    if (m_core == nullptr || mpv_get_property(m_core, "dwidth", MPV_FORMAT_INT64, &w) < 0 ||
        mpv_get_property(m_core, "dheight", MPV_FORMAT_INT64, &h) < 0 || w <= 0 || h <= 0) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

void FrameRenderer::SetPictureAdjust(const PictureAdjust& adjust) {
    if (m_core == nullptr) {
        return;
    }
    const struct {
        const char* name;
        int value;
    } controls[] = {
        {"brightness", adjust.brightness},
        {"contrast", adjust.contrast},
        {"saturation", adjust.saturation},
        {"gamma", adjust.gamma},
        {"hue", adjust.hue},
    };
    for (const auto& control : controls) {
        // Each control is written as a 64-bit integer property.
        std::int64_t value = control.value;
        mpv_set_property(m_core, control.name, MPV_FORMAT_INT64, &value);
    }
}

void FrameRenderer::SetScaling(bool cropToFill, int zoomPercent) {
    if (m_core == nullptr) {
        return;
    }
    int keepAspect = cropToFill ? 1 : 0;
    double panScan = cropToFill ? 1.0 : 0.0;
    // Cutting z% away enlarges what is left by 100 / (100 - z); libmpv's zoom is a power of two.
    double zoom = std::log2(100.0 / (100.0 - std::clamp(zoomPercent, 0, 99)));
    mpv_set_property(m_core, "keepaspect", MPV_FORMAT_FLAG, &keepAspect);
    mpv_set_property(m_core, "panscan", MPV_FORMAT_DOUBLE, &panScan);
    mpv_set_property(m_core, "video-zoom", MPV_FORMAT_DOUBLE, &zoom);
}

} // namespace player
