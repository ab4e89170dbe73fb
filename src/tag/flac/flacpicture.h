#pragma once
// The PICTURE block: one embedded picture with its type, MIME type,
// description, dimensions and image bytes. The image bytes are not copied out:
// they are the DataLength bytes of the payload buffer from DataOffset.
#include "tag/flac/flacblock.h"

#include <QImage>
#include <QString>

class flacMETADATA_BLOCK_PICTURE : public flacMETADATA_BLOCK_DATA {
public:
    using flacMETADATA_BLOCK_DATA::flacMETADATA_BLOCK_DATA;

    // Decodes the payload; raises EReadError when a length runs past its end.
    void Read(TStream& source, qint64 length) override;
    void Encode() override;

    // Takes a new image from a file; raises EFOpenError or EFormatError when it
    // cannot be read or is no image of a known format. The block is unchanged then.
    void LoadFromFile(const QString& fileName);
    // Takes encoded image bytes (JPEG, PNG, ...) as the picture data with their
    // width and height; JPEG and PNG set the MIME type. Bytes that are no image
    // change nothing.
    void SetGraphic(const QByteArray& imageBytes);
    // Takes picture bytes as they are, also bytes that do not decode (a picture
    // written back as the file held it); width and height come from the bytes
    // when they can be read, else 0. The MIME type is left to the caller.
    void SetPictureBytes(const QByteArray& bytes);
    // Decodes the picture into `image`; a link ("-->"), an empty or an
    // undecodable picture leaves `image` as it was.
    void AssignTo(QImage& image) const;
    // Writes the picture's bytes, in their own format, to a file (replaced
    // atomically). Nothing is written for a picture that cannot be decoded.
    void SaveToFile(const QString& fileName) const;
    // "(image/png) 2,048 bytes", digits grouped by the locale.
    QString GetInfoString() const;
    // The picture's encoded bytes.
    QByteArray PictureData() const;

    quint32 Width = 0;
    quint32 Height = 0;
    quint32 ColorDepth = 0;
    quint32 NumColors = 0;
    quint32 DataOffset = 0;
    quint32 PictureType = 0;
    QString MIMEType = QStringLiteral("image/png");
    QString Description;
    quint32 DataLength = 0;
};
