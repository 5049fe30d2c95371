#pragma once

// The video renderer of the preview: a libmpv software render context on the player it joins.
// Frames are rendered into the caller's memory, scaled to the size asked for; the picture
// controls and the zoom are libmpv's settings of that player.
//
// Threads: the update function runs on libmpv's threads and must only hand the work over (see
// UiThreadPoster); everything else runs on the owner's thread.

#include "platform/player/mpv_handles.h"
#include "platform/player/player_filter.h"
#include "platform/result/result_code.h"

#include <cstddef>
#include <functional>

namespace player {

// Picture controls on libmpv's equaliser scale, -100..100 each, 0 leaving the picture as it is.
struct PictureAdjust {
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    int gamma = 0;
    int hue = 0;
};

class FrameRenderer : public Filter {
public:
    explicit FrameRenderer(std::function<void()> update);
    ~FrameRenderer() override;
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    bool Joined() const { return m_context != nullptr; }

    // After an update: whether a new frame waits to be rendered.
    bool TakeFrameUpdate();
    // Renders the current frame (again, if nothing new came) into 32-bit pixels holding
    // 0xffRRGGBB words in native byte order (QImage::Format_RGB32). The picture is stretched to the
    // size, or cropped to fill it with cropToFill (SetScaling).
    ResultCode Render(int width, int height, std::size_t stride, void* pixels);

    // The picture's display size (pixel aspect applied); false while no video is shown.
    bool VideoSize(int& width, int& height) const;

    void SetPictureAdjust(const PictureAdjust& adjust);
    // cropToFill: keep the aspect and cut what overflows; otherwise stretch. zoomPercent (0..99):
    // that share of the picture's width and height is cut away around the centre.
    void SetScaling(bool cropToFill, int zoomPercent);

protected:
    ResultCode Join(mpv_handle* core) override;
    void Leave() override;

private:
    static void UpdateThunk(void* self);

    std::function<void()> m_update;
    mpv_handle* m_core = nullptr;
    MpvRenderContextPtr m_context;
};

} // namespace player
