#pragma once

// The JPEG codec for Qt pictures.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace jpeg {

// A null image when the data is not a readable JPEG (the reason goes to `error` when given).
QImage DecodeImage(const QByteArray& file, QString* error = nullptr);
QImage LoadImage(const QString& path, QString* error = nullptr);

// Empty when encoding failed.
QByteArray EncodeImage(const QImage& image, int quality, QString* error = nullptr);

} // namespace jpeg
