/*
 * Keeps one 64-byte-aligned RGB32 buffer and a QImage that paints straight from it. Resize frees
 * and reallocates; an empty size or a failed allocation leaves an empty image, a null buffer and
 * stride 0.
 */
#include "playback/video_window/frame_image.h"

void FrameImage::Resize(const QSize& size) {
    if (size == m_image.size() && m_memory) {
        return;
    }
    constexpr std::size_t kAlign = 64;
    m_image = QImage();
    m_memory.reset();
    m_stride = 0;
    if (size.isEmpty()) {
        return;
    }
    // Rows are padded to 64 bytes: a width of 100 needs 400 bytes, rounded up to 448.
    m_stride = (static_cast<std::size_t>(size.width()) * 4 + kAlign - 1) / kAlign * kAlign;
    m_memory.reset(static_cast<unsigned char*>(
        std::aligned_alloc(kAlign, m_stride * static_cast<std::size_t>(size.height()))));
    if (!m_memory) {
        m_stride = 0;
        return;
    }
    m_image = QImage(m_memory.get(), size.width(), size.height(), static_cast<qsizetype>(m_stride),
                     QImage::Format_RGB32);
    m_image.fill(Qt::black);
}
