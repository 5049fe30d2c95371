#pragma once

// The memory a frame is rendered into: 64-byte aligned rows (libmpv's software renderer takes its
// fast path only then), seen as a QImage for painting without a copy.

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdlib>
#include <memory>

class FrameImage {
public:
    // Keeps the memory when the size is unchanged.
    void Resize(const QSize& size);

    const QImage& Image() const { return m_image; }
    void* Bits() { return m_memory.get(); }
    std::size_t Stride() const { return m_stride; }

private:
    struct Free {
        void operator()(unsigned char* memory) const { std::free(memory); }
    };
    std::unique_ptr<unsigned char, Free> m_memory;
    std::size_t m_stride = 0;
    QImage m_image;
};
