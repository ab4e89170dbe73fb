#pragma once
// Drops as other programs make them: the MIME data a file manager or a web
// browser offers, and pictures encoded or damaged on purpose.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QMimeData>
#include <QString>
#include <QtEndian>
#include <memory>
#include <zlib.h>

inline QByteArray EncodedPicture(int width, int height, const char* format, QRgb colour = qRgb(200, 40, 10))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A valid PNG whose header claims another size (the header's checksum fixed,
// so a decoder believes it).
inline QByteArray PngClaiming(quint32 width, quint32 height)
{
    QByteArray png = EncodedPicture(4, 4, "PNG");
    // Signature (8), IHDR length (4), "IHDR" (4), width, height.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17));
    qToBigEndian(crc, png.data() + 29);
    return png;
}

// A "text/x-moz-url" block: UTF-16 little endian, link and title on two lines.
inline QByteArray MozUrlBlock(const QString& text)
{
    QByteArray block;
    for (QChar c : text) {
        const quint16 u = c.unicode();
        block.append(char(u & 0xFF)).append(char(u >> 8));
    }
    return block;
}

// A drag image block: header of width and height, 16 unused bytes, pixels
// bottom row first, each blue, green, red, alpha.
inline QByteArray DragImageBlock(quint32 width, quint32 height, const QByteArray& pixels)
{
    QByteArray block(24, '\0');
    qToLittleEndian(width, block.data());
    qToLittleEndian(height, block.data() + 4);
    return block + pixels;
}

inline std::unique_ptr<QMimeData> Mime(std::initializer_list<std::pair<const char*, QByteArray>> formats)
{
    auto data = std::make_unique<QMimeData>();
    for (const auto& [format, bytes] : formats) data->setData(QString::fromLatin1(format), bytes);
    return data;
}
