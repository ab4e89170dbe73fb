/*
 * Decodes dropped pictures with QImageReader within the drop limits. The size in the header is
 * checked before decoding and again on the decoded image, and the reader's allocation limit is set
 * from the pixel cap. The drag image format is instead copied pixel by pixel from its raw block.
 */
#include "model/dropdata/pictureblocks.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QtEndian>
#include <cmath>

namespace {

// The product is taken in 64 bits only after both sides are known to be at most MaxSide, so it
// cannot overflow.
bool sizeAllowed(qint64 width, qint64 height, const TDropLimits& limits)
{
    return width > 0 && height > 0 && width <= limits.MaxSide && height <= limits.MaxSide &&
           width * height <= limits.MaxPixels;
}

} // namespace

QImage DecodePictureBytes(const QByteArray& bytes, const TDropLimits& limits)
{
    static const QSet<QByteArray> formats{"png", "jpeg", "jpg", "gif", "bmp", "tiff", "tif", "webp", "ico", "cur"};
    if (bytes.isEmpty() || bytes.size() > limits.MaxPictureBytes) return {};
    QByteArray copy = bytes;   // QBuffer needs a byte array it may point into
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The format is judged from the content; anything outside the list is refused, even a format
    // Qt could read.
    if (!reader.canRead() || !formats.contains(reader.format().toLower())) return {};
    const QSize size = reader.size();
    if (!sizeAllowed(size.width(), size.height(), limits)) return {};
    // Some decoders allocate more than the header tells: a cap for them too,
    // in megabytes, for the largest picture allowed at 8 bytes a pixel.
    reader.setAllocationLimit(int(qMin<qint64>(limits.MaxPixels * 8 / (1024 * 1024) + 1, 4096)));
    QImage image;
    if (!reader.read(&image)) return {};
    if (!sizeAllowed(image.width(), image.height(), limits)) return {};
    return image;
}

QImage LoadPictureFile(const QString& path, const TDropLimits& limits)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > limits.MaxPictureBytes) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Reads one byte past the limit, so a file that grew after it was measured is refused by the
    // decoder's size check.
    return DecodePictureBytes(file.read(limits.MaxPictureBytes + 1), limits);
}

QImage DecodeDragImageBits(const QByteArray& block, const TDropLimits& limits, bool* found)
{
    if (found) *found = false;
    constexpr qint64 header = 24;
    if (block.size() < header) return {};
    const auto* bytes = reinterpret_cast<const uchar*>(block.constData());
    const qint64 width = qFromLittleEndian<quint32>(bytes);
    const qint64 height = qFromLittleEndian<quint32>(bytes + 4);
    if (height == 0 || width == 0) {
        if (found) *found = true;   // a drag image without pixels
        return {};
    }
    // All rows must fit in the block: a 2 × 3 image needs 24 + 24 bytes.
    if (!sizeAllowed(width, height, limits) || block.size() < header + width * height * 4) return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (qint64 y = 0; y < height; ++y) {
        const uchar* src = bytes + header + y * width * 4;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(int(height - 1 - y)));   // bottom row first
        for (qint64 x = 0; x < width; ++x, src += 4) {
            // Undoes the premultiplication: with alpha 128, a stored 64 becomes trunc(64 × 255 /
            // 128) = 127; alpha 0 leaves the colours as they are.
            const double factor = src[3] ? 255.0 / src[3] : 1.0;
            auto channel = [factor](uchar c) { return int(qMin(255.0, std::trunc(c * factor))); };
            dst[x] = qRgb(channel(src[2]), channel(src[1]), channel(src[0]));
        }
    }
    if (found) *found = true;
    return image;
}
