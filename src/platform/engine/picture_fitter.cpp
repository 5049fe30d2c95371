/*
 * Fits a decoded picture into a YUV 4:2:0 output frame of fixed size through one swscale context,
 * which is rebuilt only when the source size, format, level range or target rectangle changes. Fit
 * works out the target rectangle from the stretch mode. When the picture will not cover the whole
 * frame, it starts from a black frame. It then points the scaler at the cropped source and at the
 * picture's offset inside the output planes. Black and Fit both take their frames from NewFrame.
 */
#include "platform/engine/picture_fitter.h"

#include "platform/engine/timeline.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

// Allocates a frame of the output size in YUV420P with fresh buffers; null when either the frame
// or its buffers cannot be had.
av::Frame PictureFitter::NewFrame() const {
    av::Frame f = av::MakeFrame();
    if (!f) {
        return f;
    }
    f->format = AV_PIX_FMT_YUV420P;
    f->width = m_width;
    f->height = m_height;
    if (av_frame_get_buffer(f.get(), 0) < 0) {
        return nullptr;
    }
    return f;
}

// Video-level black: luma 16 and both chroma planes at the neutral 128. The chroma planes are half
// the size rounded up, so 5 lines of luma give 3 of chroma.
av::Frame PictureFitter::Black() const {
    av::Frame f = NewFrame();
    if (!f) {
        return f;
    }
    for (int y = 0; y < m_height; ++y) {
        std::memset(f->data[0] + y * f->linesize[0], 16, static_cast<size_t>(m_width));
    }
    for (int p = 1; p < 3; ++p) {
        for (int y = 0; y < (m_height + 1) / 2; ++y) {
            std::memset(f->data[p] + y * f->linesize[p], 128,
                        static_cast<size_t>((m_width + 1) / 2));
        }
    }
    return f;
}

av::Frame PictureFitter::Fit(const AVFrame& source, AVRational sampleAspect, int stretchMode) {
    int srcW = source.width, srcH = source.height;
    int dstW = m_width, dstH = m_height, dstX = 0, dstY = 0;
    int cropX = 0, cropY = 0;
    // Example: a 720x480 source with square samples in a 720x576 frame has display aspect 1.5.
    // Since 1.5 x 576 = 864 is wider than 720, the picture becomes 720x480, placed (576-480)/2 =
    // 48 lines down.
    if (stretchMode == PreserveAspectRatio) {
        double displayAspect = srcW * av_q2d(sampleAspect) / srcH;
        if (displayAspect * m_height > m_width) {
            dstW = m_width;
            dstH = static_cast<int>(std::lround(m_width / displayAspect));
        } else {
            dstH = m_height;
            dstW = static_cast<int>(std::lround(m_height * displayAspect));
        }
        // Even sizes and offsets keep the chroma planes aligned with the luma.
        dstW = std::clamp(dstW & ~1, 2, m_width & ~1);
        dstH = std::clamp(dstH & ~1, 2, m_height & ~1);
        dstX = ((m_width - dstW) / 2) & ~1;
        dstY = ((m_height - dstH) / 2) & ~1;
    } else if (stretchMode == Crop) {
        dstW = std::min(srcW, m_width) & ~1;
        dstH = std::min(srcH, m_height) & ~1;
        cropX = ((srcW - dstW) / 2) & ~1;
        cropY = ((srcH - dstH) / 2) & ~1;
        dstX = ((m_width - dstW) / 2) & ~1;
        dstY = ((m_height - dstH) / 2) & ~1;
        srcW = dstW;
        srcH = dstH;
    }
    // A picture covering every pixel needs no black background; otherwise the bars come from
    // Black. A Crop-mode source under two pixels wide or high gives a zero size, and the black
    // frame is returned as it is.
    bool whole = dstW == m_width && dstH == m_height;
    av::Frame out = whole ? NewFrame() : Black();
    if (!out || dstW <= 0 || dstH <= 0) {
        return out;
    }
    // JPEG-style sources carry full-range levels; the encoders take video levels.
    AVPixelFormat format = static_cast<AVPixelFormat>(source.format);
    bool fullRange = source.color_range == AVCOL_RANGE_JPEG;
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        format = AV_PIX_FMT_YUV420P;
        fullRange = true;
        break;
    case AV_PIX_FMT_YUVJ422P:
        format = AV_PIX_FMT_YUV422P;
        fullRange = true;
        break;
    case AV_PIX_FMT_YUVJ444P:
        format = AV_PIX_FMT_YUV444P;
        fullRange = true;
        break;
    case AV_PIX_FMT_YUVJ440P:
        format = AV_PIX_FMT_YUV440P;
        fullRange = true;
        break;
    default:
        break;
    }
    // The cached context is kept across calls. m_srcFormat records the frame's own format, so a
    // YUVJ source and its plain counterpart get separate contexts. When creation fails the cache
    // fields are still set, but the null m_scaler makes the next call try again.
    if (!m_scaler || srcW != m_srcW || srcH != m_srcH || source.format != m_srcFormat ||
        fullRange != m_fullRange || dstW != m_dstW || dstH != m_dstH) {
        m_scaler.reset(sws_getContext(srcW, srcH, format, dstW, dstH, AV_PIX_FMT_YUV420P,
                                      SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (m_scaler) {
            // The same matrix is used on both sides, with the source range as found and the output
            // at video levels. Brightness 0 and contrast and saturation of 1<<16 (16.16 fixed
            // point) leave the picture otherwise unchanged.
            const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
            sws_setColorspaceDetails(m_scaler.get(), coefficients, fullRange ? 1 : 0, coefficients,
                                     0, 0, 1 << 16, 1 << 16);
        }
        m_srcW = srcW;
        m_srcH = srcH;
        m_srcFormat = source.format;
        m_fullRange = fullRange;
        m_dstW = dstW;
        m_dstH = dstH;
        if (!m_scaler) {
            return nullptr;
        }
    }
    const std::uint8_t* srcPlanes[4] = {};
    int srcStrides[4] = {};
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(source.format));
    // In Crop mode each source plane pointer moves to the crop's corner. Chroma offsets are
    // shifted by the format's subsampling. Bytes per pixel come from the whole pixel for packed
    // formats or from one component's depth for planar ones.
    for (int p = 0; p < 4 && source.data[p] != nullptr; ++p) {
        int sx = cropX, sy = cropY;
        bool chroma = (p == 1 || p == 2) && desc != nullptr && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
        if (chroma) {
            sx >>= desc->log2_chroma_w;
            sy >>= desc->log2_chroma_h;
        }
        int bytesPerPixel = desc != nullptr && !(desc->flags & AV_PIX_FMT_FLAG_PLANAR)
                                ? av_get_bits_per_pixel(desc) / 8
                                : (desc != nullptr ? (desc->comp[0].depth + 7) / 8 : 1);
        if (desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_PAL) && p == 1) {
            sx = sy = 0; // the palette, not a picture plane
        }
        srcPlanes[p] = source.data[p] + sy * source.linesize[p] + sx * bytesPerPixel;
        srcStrides[p] = source.linesize[p];
    }
    // The destination pointers start at the picture's place in the frame. The 4:2:0 chroma planes
    // take half the offsets, which is exact because the offsets are even.
    std::uint8_t* dstPlanes[4] = {out->data[0] + dstY * out->linesize[0] + dstX,
                                  out->data[1] + dstY / 2 * out->linesize[1] + dstX / 2,
                                  out->data[2] + dstY / 2 * out->linesize[2] + dstX / 2, nullptr};
    int dstStrides[4] = {out->linesize[0], out->linesize[1], out->linesize[2], 0};
    // srcH rows of the source, cropped in Crop mode, are scaled into dstW x dstH.
    sws_scale(m_scaler.get(), srcPlanes, srcStrides, 0, srcH, dstPlanes, dstStrides);
    return out;
}
