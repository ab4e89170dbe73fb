/*
 * Holds one cover picture as raw image bytes in Data, with DataType set from those bytes. Both
 * constructors and LoadFromFile fill Data and then call setTypeFromBytes, so the class follows the
 * bytes that were actually stored. Assign instead sets the class from the requested format before
 * encoding. MimeType and DataTypeOfMime map between classes and MIME types. SaveToFile, AssignTo
 * and GetInfoText only read Data.
 */
#include "tag/mp4/mp4picture.h"

#include "platform/exceptions.h"

#include <QBuffer>
#include <QImageReader>
#include <QLocale>

namespace {
// The eight-byte PNG file signature, checked both when classifying bytes and when deciding whether
// a file needs re-encoding.
const char kPngSignature[8] = {char(0x89), 'P', 'N', 'G', '\r', '\n', char(0x1A), '\n'};

bool IsJpeg(const QByteArray& b)
{
    return b.size() >= 3 && uchar(b[0]) == 0xFF && uchar(b[1]) == 0xD8 && uchar(b[2]) == 0xFF;
}
} // namespace

mp4METADATA_PICTURE::mp4METADATA_PICTURE(TStream* source, qint32 count)
{
    if (source) LoadFromStream(*source, count);
}

mp4METADATA_PICTURE::mp4METADATA_PICTURE(const mp4METADATA_PICTURE* other)
{
    // The other picture's bytes are read through a fresh stream with count 0, so all of them are
    // taken from the start, wherever the other's Data position is.
    if (other) {
        TMemoryStream copy(other->Data.Bytes());
        LoadFromStream(copy, 0);
    }
}

QString mp4METADATA_PICTURE::MimeType() const
{
    // Class 13, and any class not listed, reports JPEG.
    switch (DataType) {
    case 12: return QStringLiteral("image/gif");
    case 14: return QStringLiteral("image/png");
    case 27: return QStringLiteral("image/bmp");
    default: return QStringLiteral("image/jpeg");
    }
}

int mp4METADATA_PICTURE::DataTypeOfMime(const QString& mime)
{
    if (mime == QLatin1String("image/jpeg")) return 13;
    if (mime == QLatin1String("image/png")) return 14;
    if (mime == QLatin1String("image/gif")) return 12;
    if (mime == QLatin1String("image/bmp")) return 27;
    return -1;
}

void mp4METADATA_PICTURE::setTypeFromBytes()
{
    // Covers may be GIF or BMP besides JPEG and PNG; their class is kept so a
    // rewrite of the cover list stores them as they came.
    const QByteArray& b = Data.Bytes();
    // The checks run in order: PNG, then GIF, then BMP. Data starting with "BM" but shorter than
    // 14 bytes, and anything unrecognised, gets the JPEG class 13.
    if (b.size() >= 8 && std::equal(kPngSignature, kPngSignature + 8, b.constData()))
        DataType = 14;
    else if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
        DataType = 12;
    else if (b.startsWith("BM") && b.size() >= 14)
        DataType = 27;
    else
        DataType = 13;
    Data.SetPosition(b.size() < 8 ? b.size() : 8);
}

void mp4METADATA_PICTURE::LoadFromStream(TStream& source, qint32 count)
{
    // A count of 0 means the whole source from its first byte. The size is capped at INT32_MAX so
    // it fits the qint32. A nonzero count reads from the current position.
    if (count == 0) {
        source.SetPosition(0);
        count = qint32(qMin<qint64>(source.Size(), INT32_MAX));
    }
    Data = TMemoryStream(source.ReadBytes(count));   // the bytes as read, not copied again
    setTypeFromBytes();
}

void mp4METADATA_PICTURE::LoadFromFile(const QString& fileName)
{
    TMemoryStream file;
    file.LoadFromFile(fileName);
    QByteArray bytes = file.Bytes();
    const bool png = bytes.startsWith(QByteArray(kPngSignature, 8));
    // JPEG is recognised by its first three bytes (FF D8 FF). Any other format is decoded and
    // re-encoded as PNG.
    if (!png && !IsJpeg(bytes)) {
        QImage image;
        if (!image.loadFromData(bytes))
            throw EFormatError(QStringLiteral("\"%1\" is not a picture that can be read").arg(fileName));
        QBuffer buffer(&bytes);
        // The buffer writes into `bytes`, so the original file bytes are cleared first and only
        // the PNG output remains.
        bytes.clear();
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            throw EFormatError(QStringLiteral("\"%1\" cannot be stored as a PNG picture").arg(fileName));
    }
    Data.Clear();
    Data.WriteBytes(bytes);
    setTypeFromBytes();
}

void mp4METADATA_PICTURE::SaveToFile(const QString& fileName) const
{
    TMemoryStream copy(Data.Bytes());
    copy.SaveToFile(fileName);
}

void mp4METADATA_PICTURE::Assign(const QImage& image, const char* format, int jpegQuality)
{
    // Format names are compared case-insensitively, so "jpg" and "Jpeg" also give JPEG.
    const bool jpeg = qstricmp(format, "JPEG") == 0 || qstricmp(format, "JPG") == 0;
    DataType = jpeg ? 13 : 14;
    Data.Clear();
    // A null image, or a failed encode below, leaves Data empty while the class is already set.
    if (image.isNull()) return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, jpeg ? "JPEG" : "PNG", jpeg ? jpegQuality : -1)) return;
    Data.WriteBytes(bytes);
    Data.SetPosition(0);
}

void mp4METADATA_PICTURE::AssignTo(QImage& destination) const
{
    if (Data.Bytes().isEmpty()) return;
    QImage image;
    if (image.loadFromData(Data.Bytes())) destination = image;
}

QString mp4METADATA_PICTURE::GetInfoText() const
{
    return QStringLiteral("(%1) %2 bytes").arg(MimeType(), QLocale().toString(qint64(Data.Bytes().size())));
}
