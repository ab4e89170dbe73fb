#pragma once
// One embedded picture of a file as the picture commands handle it: the
// decoded image, the encoded bytes as the file holds them, and its facts.
#include <QByteArray>
#include <QImage>
#include <QString>

struct TPictureListItem {
    QImage Picture;
    QByteArray Data;        // the encoded bytes (written back unchanged)
    int Position = 0;       // index in the file's pictures, file order
    // The picture type as the file holds it: the ID3v2 type byte (0..255, also
    // one above the named types 0..20), the FLAC type number, 0 for MP4.
    int PictureType = 0;
    int ByteSize = 0;
    QString MimeText;
    QString Description;    // as the file holds it (MP4 has none); written back unchanged
};

// The English name of an ID3v2 picture type (0..20); empty for another number.
QString PictureTypeName(int type);
