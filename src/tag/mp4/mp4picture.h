#pragma once
// One cover picture of an MP4 file: the image file's bytes exactly as the
// "covr" item stores them, and the data class of its "data" atom (13 JPEG,
// 14 PNG). The class is always found from the bytes themselves.
#include "platform/streams.h"

#include <QImage>
#include <QString>

class mp4METADATA_PICTURE {
public:
    // With a source: LoadFromStream(source, count).
    explicit mp4METADATA_PICTURE(TStream* source = nullptr, qint32 count = 0);
    // A copy of another picture's bytes (the class is found again from them).
    explicit mp4METADATA_PICTURE(const mp4METADATA_PICTURE* other);
    mp4METADATA_PICTURE(const mp4METADATA_PICTURE&) = delete;
    mp4METADATA_PICTURE& operator=(const mp4METADATA_PICTURE&) = delete;

    qint32 DataType = 13;
    TMemoryStream Data;

    QString MimeType() const;
    // The cover class of a MIME type (13 JPEG, 14 PNG, 12 GIF, 27 BMP); -1 for others.
    static int DataTypeOfMime(const QString& mime);
    // Replaces the data by `count` bytes from the source's position, or by the
    // whole source when count is 0; raises the stream's read error when the
    // source has fewer bytes.
    void LoadFromStream(TStream& source, qint32 count);
    // Loads an image file. JPEG and PNG files are kept byte for byte; any other
    // image the platform can read is stored as PNG, so the class always tells
    // the truth about the bytes. Raises EFOpenError or EFormatError.
    void LoadFromFile(const QString& fileName);
    // Writes the picture as an image file (the bytes as they are).
    void SaveToFile(const QString& fileName) const;
    // Takes a picture from an image, encoded as "JPEG" or "PNG" (any other
    // format name gives PNG). Errors leave the picture empty.
    void Assign(const QImage& image, const char* format = "PNG", int jpegQuality = -1);
    // Decodes the picture into an image; nothing happens when there are no
    // bytes or they cannot be decoded.
    void AssignTo(QImage& destination) const;
    // "(" MIME ") " byte count with thousands separators " bytes".
    QString GetInfoText() const;

private:
    void setTypeFromBytes();
};
