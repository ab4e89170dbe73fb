#pragma once
// Encoding of the picture the dialog prepares: JPEG with a quality, PNG with a
// compression level. Safe on any thread.
#include <QByteArray>
#include <QImage>
#include <QString>

enum class TPictureFormat { Png = 0, Jpeg = 1 };

struct TEncodeSettings {
    TPictureFormat Format = TPictureFormat::Jpeg;
    int Quality = 50;     // JPEG: 1..100
    int PngLevel = 9;     // PNG: zlib level 0..9
};

// The file extension of a format, with its dot (".jpg", ".png").
QString PictureFormatExt(TPictureFormat format);

// The picture encoded; empty on failure (`error` then tells why). JPEG has no
// transparency: transparent parts are laid over white. PNG keeps an alpha channel.
QByteArray EncodePicture(const QImage& image, const TEncodeSettings& settings, QString* error = nullptr);

// The encoded size as the dialog shows it: "123,456 bytes" (the user's
// thousands separator), and its colour class.
QString EncodedSizeText(qint64 size);
enum class TSizeLevel { Normal, Large, TooLarge };   // > 120000 large, > 200000 too large
TSizeLevel EncodedSizeLevel(qint64 size);
