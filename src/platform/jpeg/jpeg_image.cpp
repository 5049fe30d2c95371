/*
 * Bridges QImage and the plain RGB codec. Decoding copies the codec's packed rows into an RGB888
 * QImage, and encoding converts any QImage to RGB888 and copies its rows into packed RgbPixels.
 * Each failure, whether the file would not open or the codec failed, returns a null image or an
 * empty array, with the reason in the optional error string.
 */
#include "platform/jpeg/jpeg_image.h"

#include "platform/jpeg/jpeg_codec.h"

#include <QFile>
#include <cstring>

namespace jpeg {

QImage DecodeImage(const QByteArray& file, QString* error) {
    RgbPixels pixels;
    std::string reason;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.constData());
    if (!Decode({bytes, static_cast<std::size_t>(file.size())}, pixels, reason)) {
        if (error != nullptr) {
            *error = QString::fromStdString(reason);
        }
        return {};
    }
    // QImage pads each scanline to a multiple of four bytes, so rows are copied one by one rather
    // than in a single block: width 5 is 15 bytes per row in the codec's buffer but 16 in the
    // image.
    QImage image(pixels.width, pixels.height, QImage::Format_RGB888);
    const std::size_t stride = static_cast<std::size_t>(pixels.width) * 3;
    for (int y = 0; y < pixels.height; ++y) {
        std::memcpy(image.scanLine(y), pixels.bytes.data() + y * stride, stride);
    }
    return image;
}

QImage LoadImage(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error != nullptr) {
            *error = file.errorString();
        }
        return {};
    }
    // The whole file is read into memory, because the codec decodes only from a complete in-memory
    // buffer.
    return DecodeImage(file.readAll(), error);
}

QByteArray EncodeImage(const QImage& image, int quality, QString* error) {
    // Converting first means each scanline holds exactly three bytes per pixel, in the order the
    // codec expects, whatever the source format.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    RgbPixels pixels;
    pixels.width = rgb.width();
    pixels.height = rgb.height();
    const std::size_t stride = static_cast<std::size_t>(rgb.width()) * 3;
    // The codec takes rows with no padding: a 4 by 2 image needs 4 * 3 * 2 = 24 bytes.
    pixels.bytes.resize(stride * rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        std::memcpy(pixels.bytes.data() + y * stride, rgb.constScanLine(y), stride);
    }
    std::vector<std::uint8_t> file;
    std::string reason;
    if (!Encode(pixels, quality, file, reason)) {
        if (error != nullptr) {
            *error = QString::fromStdString(reason);
        }
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(file.data()),
                      static_cast<qsizetype>(file.size()));
}

} // namespace jpeg
