/*
 * Decodes JPEG bytes to packed 8-bit RGB and encodes such pixels back, both in memory through
 * libjpeg. Each call builds a handle on the stack whose destructor destroys the libjpeg object on
 * every path. Its error manager turns libjpeg's fatal errors into a longjmp back to the setjmp in
 * DecodeInto or EncodeInto, which then return false. The formatted message stays in the handle for
 * Decode and Encode to copy into `error`, while warnings are silenced.
 */
#include "platform/jpeg/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include <jpeglib.h>

namespace jpeg {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return; it jumps back to
// the call that started the work. Only plain data lives between setjmp and the jump.
struct ErrorJump {
    // Must stay the first member: JumpOnError casts the jpeg_error_mgr pointer libjpeg holds back
    // to the whole ErrorJump.
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

// The message is formatted before jumping, because after the jump only this buffer carries the
// reason.
[[noreturn]] void JumpOnError(j_common_ptr info) {
    auto* error = reinterpret_cast<ErrorJump*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Replaces the standard manager's printing of warnings to stderr.
void IgnoreMessage(j_common_ptr) {}

void InstallErrorJump(ErrorJump& error) {
    jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpOnError;
    error.manager.output_message = IgnoreMessage;
}

// The libjpeg work structures, destroyed on every path. jpeg_destroy is safe on a structure
// that was never created (its memory manager is still null).
struct DecompressHandle {
    jpeg_decompress_struct info{};
    ErrorJump error;
    // The error manager is set before any jpeg_create_* call, which needs info.err already in
    // place.
    DecompressHandle() {
        InstallErrorJump(error);
        info.err = &error.manager;
    }
    ~DecompressHandle() { jpeg_destroy_decompress(&info); }
    DecompressHandle(const DecompressHandle&) = delete;
    DecompressHandle& operator=(const DecompressHandle&) = delete;
};

struct CompressHandle {
    jpeg_compress_struct info{};
    ErrorJump error;
    CompressHandle() {
        InstallErrorJump(error);
        info.err = &error.manager;
    }
    ~CompressHandle() { jpeg_destroy_compress(&info); }
    CompressHandle(const CompressHandle&) = delete;
    CompressHandle& operator=(const CompressHandle&) = delete;
};

struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};

// Pixel counts beyond this are refused rather than allocated (a damaged header can claim any).
constexpr std::uint64_t kMaxPixels = 100'000'000;

bool DecodeInto(DecompressHandle& h, std::span<const std::uint8_t> file, RgbPixels& out) {
    // setjmp returns nonzero when JumpOnError jumps back; the handle's destructor in the caller
    // then cleans up.
    if (setjmp(h.error.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&h.info);
    jpeg_mem_src(&h.info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&h.info, TRUE);
    // Asks for RGB output; a result with other than 3 components is refused below.
    h.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&h.info);
    // The 64-bit product cannot overflow: even 65535 x 65535 is about 4.3e9, well past kMaxPixels.
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(h.info.output_width) * h.info.output_height;
    if (pixels > kMaxPixels || h.info.output_components != 3) {
        // The message is written into the same buffer libjpeg uses, so Decode reports it like a
        // library error.
        std::snprintf(h.error.message, sizeof h.error.message, "unsupported picture %ux%u",
                      h.info.output_width, h.info.output_height);
        return false;
    }
    out.width = static_cast<int>(h.info.output_width);
    out.height = static_cast<int>(h.info.output_height);
    out.bytes.resize(static_cast<std::size_t>(pixels) * 3);
    const std::size_t stride = static_cast<std::size_t>(out.width) * 3;
    while (h.info.output_scanline < h.info.output_height) {
        // One row per call, written straight into out.bytes at scanline times stride.
        JSAMPROW row = out.bytes.data() + h.info.output_scanline * stride;
        jpeg_read_scanlines(&h.info, &row, 1);
    }
    jpeg_finish_decompress(&h.info);
    return true;
}

bool EncodeInto(CompressHandle& h, const RgbPixels& pixels, int quality, unsigned char** buffer,
                unsigned long* size) {
    if (setjmp(h.error.jump) != 0) {
        return false;
    }
    jpeg_create_compress(&h.info);
    // jpeg_mem_dest allocates and grows the output itself; *buffer and *size hold the result once
    // compression finishes.
    jpeg_mem_dest(&h.info, buffer, size);
    h.info.image_width = static_cast<JDIMENSION>(pixels.width);
    h.info.image_height = static_cast<JDIMENSION>(pixels.height);
    h.info.input_components = 3;
    h.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&h.info);
    // TRUE keeps the quantization tables within baseline limits.
    jpeg_set_quality(&h.info, quality, TRUE);
    jpeg_start_compress(&h.info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(pixels.width) * 3;
    while (h.info.next_scanline < h.info.image_height) {
        // The cast is needed because libjpeg's row type is non-const; compression only reads the
        // rows.
        auto* row = const_cast<JSAMPROW>(pixels.bytes.data() + h.info.next_scanline * stride);
        jpeg_write_scanlines(&h.info, &row, 1);
    }
    jpeg_finish_compress(&h.info);
    return true;
}

} // namespace

bool Decode(std::span<const std::uint8_t> file, RgbPixels& out, std::string& error) {
    // Cleared first and again on failure, so partly decoded pixels never reach the caller.
    out = {};
    if (file.empty()) {
        error = "empty file";
        return false;
    }
    DecompressHandle h;
    if (!DecodeInto(h, file, out)) {
        error = h.error.message;
        out = {};
        return false;
    }
    return true;
}

bool Encode(const RgbPixels& pixels, int quality, std::vector<std::uint8_t>& file,
            std::string& error) {
    file.clear();
    // Example: 2 x 2 pixels need exactly 12 bytes; any other size is refused before libjpeg runs.
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.bytes.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 3) {
        error = "pixel buffer does not match its size";
        return false;
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool ok = false;
    {
        CompressHandle h;
        ok = EncodeInto(h, pixels, quality, &buffer, &size);
        if (!ok) {
            error = h.error.message;
        }
    } // the compressor is gone before the buffer it wrote into is released
    // Taken over on both paths; on failure the buffer may be null or partly written and is freed
    // all the same.
    std::unique_ptr<unsigned char, FreeDeleter> owned(buffer);
    if (ok) {
        file.assign(buffer, buffer + size);
    }
    return ok;
}

} // namespace jpeg
