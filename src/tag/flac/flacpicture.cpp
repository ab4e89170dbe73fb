/*
 * Holds one FLAC picture block whose image bytes stay inside the Payload buffer instead of being
 * copied out. Read parses the fixed fields and records DataOffset and DataLength, PictureData cuts
 * the bytes out with them, and the setters cut Payload at DataOffset and append new bytes. The
 * header fields in front of DataOffset stay stale after a setter or a field change until Encode
 * rebuilds the whole payload and moves DataOffset. AssignTo and SaveToFile decode the stored bytes
 * from memory and only read the block.
 */
#include "tag/flac/flacpicture.h"

#include "common/streamroutines.h"
#include "platform/encoding.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLocale>

void flacMETADATA_BLOCK_PICTURE::Read(TStream& source, qint64 length)
{
    flacMETADATA_BLOCK_DATA::Read(source, length);
    TMemoryStream work;
    TStringList workList;
    PictureType = quint32(ReadStreamInt(Payload, 4, true));
    MIMEType = ReadStreamText(Payload, TEncoding::ASCII(), 4, true, &work, &workList);
    Description = ReadStreamText(Payload, TEncoding::UTF8(), 4, true, &work, &workList);
    Width = quint32(ReadStreamInt(Payload, 4, true));
    Height = quint32(ReadStreamInt(Payload, 4, true));
    ColorDepth = quint32(ReadStreamInt(Payload, 4, true));
    NumColors = quint32(ReadStreamInt(Payload, 4, true));
    DataLength = quint32(ReadStreamInt(Payload, 4, true));
    // The image bytes begin just past the length field; PictureData later cuts them out at this
    // offset.
    DataOffset = quint32(Payload.Position());
    // Checked here so that a length beyond the payload fails at once instead of giving a short
    // picture later.
    if (qint64(DataLength) > Payload.Remaining())
        throw EReadError(QStringLiteral("The picture data (%1 bytes) runs past the end of its block (%2 bytes)")
                             .arg(DataLength)
                             .arg(Payload.Size()));
}

QByteArray flacMETADATA_BLOCK_PICTURE::PictureData() const
{
    if (DataLength == 0) return {};
    return Payload.Bytes().mid(DataOffset, DataLength);
}

void flacMETADATA_BLOCK_PICTURE::Encode()
{
    // Taken before Clear, which would otherwise discard the bytes PictureData reads.
    const QByteArray data = PictureData();
    TMemoryStream work;
    TStringList workList;
    Payload.Clear();
    WriteStreamInt(Payload, PictureType, 4, true);
    WriteStreamText(MIMEType, TEncoding::ASCII(), &Payload, 4, true, &work, &workList, false);
    WriteStreamText(Description, TEncoding::UTF8(), &Payload, 4, true, &work, &workList, false);
    WriteStreamInt(Payload, Width, 4, true);
    WriteStreamInt(Payload, Height, 4, true);
    WriteStreamInt(Payload, ColorDepth, 4, true);
    WriteStreamInt(Payload, NumColors, 4, true);
    WriteStreamInt(Payload, quint32(data.size()), 4, true);
    // DataOffset moves with the new header: a longer MIME type or description pushes the image
    // bytes back, and the old offset would then cut into the header.
    DataLength = quint32(data.size());
    DataOffset = quint32(Payload.Position());
    Payload.WriteBytes(data);
}

void flacMETADATA_BLOCK_PICTURE::LoadFromFile(const QString& fileName)
{
    // For "cover.JPG" the suffix is "jpg". With no dot, lastIndexOf gives -1 and the whole name
    // would become the suffix, so the dot test comes first.
    const QByteArray suffix = fileName.mid(fileName.lastIndexOf(QChar('.')) + 1).toLower().toLatin1();
    if (!fileName.contains(QChar('.')) || !QImageReader::supportedImageFormats().contains(suffix))
        throw EFormatError(QStringLiteral("%1: not a picture file of a known format").arg(fileName));
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    const QByteArray bytes = f.readAll();
    QBuffer buf;
    buf.setData(bytes);
    // Probed before SetGraphic so that a file with a known suffix but unreadable content raises an
    // error instead of being passed over silently.
    if (QImageReader(&buf).size().isEmpty())
        throw EFormatError(QStringLiteral("%1: the picture cannot be read").arg(fileName));
    SetGraphic(bytes);
}

void flacMETADATA_BLOCK_PICTURE::SetGraphic(const QByteArray& imageBytes)
{
    QBuffer buf;
    buf.setData(imageBytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    const QSize size = reader.size();
    if (!size.isValid()) return;
    const QByteArray format = reader.format();
    // Other formats keep the MIME type the block already had.
    if (format == "jpeg" || format == "jpg") MIMEType = QStringLiteral("image/jpeg");
    else if (format == "png") MIMEType = QStringLiteral("image/png");
    Width = quint32(size.width());
    Height = quint32(size.height());
    DataLength = quint32(imageBytes.size());
    // The bytes before the picture data stay until Encode rebuilds them.
    Payload.SetSize(DataOffset);
    Payload.Seek(0, soEnd);
    Payload.WriteBytes(imageBytes);
}

void flacMETADATA_BLOCK_PICTURE::SetPictureBytes(const QByteArray& bytes)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buf).size();
    // Bytes that do not decode still replace the picture; only the dimensions fall back to 0.
    Width = size.isValid() ? quint32(size.width()) : 0;
    Height = size.isValid() ? quint32(size.height()) : 0;
    DataLength = quint32(bytes.size());
    Payload.SetSize(DataOffset);
    Payload.Seek(0, soEnd);
    Payload.WriteBytes(bytes);
}

void flacMETADATA_BLOCK_PICTURE::AssignTo(QImage& image) const
{
    if (DataLength == 0 || MIMEType == QStringLiteral("-->")) return;
    // Decoded from memory: the format is recognised from the bytes themselves,
    // and no file named after text from the tag is ever made.
    QImage decoded;
    // A failed decode leaves image as it was.
    if (decoded.loadFromData(PictureData())) image = decoded;
}

void flacMETADATA_BLOCK_PICTURE::SaveToFile(const QString& fileName) const
{
    QImage probe;
    // The decode is only a test: the file gets the stored bytes unchanged, not a re-encoded image.
    AssignTo(probe);
    if (probe.isNull()) return;
    AtomicWriteFile(fileName, PictureData());
}

QString flacMETADATA_BLOCK_PICTURE::GetInfoString() const
{
    return QStringLiteral("(") + MIMEType + QStringLiteral(") ") + QLocale().toString(qint64(DataLength))
         + QStringLiteral(" bytes");
}
