#pragma once
// Pictures out of dropped bytes and files, decoded only when their content is
// a known picture format and their size stays within the drop's limits.
#include "model/dropdata/droplimits.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes a PNG, JPEG, GIF, BMP, TIFF, WebP or icon picture. The format is
// recognised from the bytes themselves (never from a name or a MIME text), and
// the picture's size is read from its header and checked before any pixel is
// decoded. A null image for anything else.
QImage DecodePictureBytes(const QByteArray& bytes, const TDropLimits& limits);
// The same for a file, whose size is checked before it is read.
QImage LoadPictureFile(const QString& path, const TDropLimits& limits);

// The drag image of the "DragImageBits" format: width and height (32-bit,
// little endian), 16 bytes not read, then the rows bottom-up without padding,
// each pixel blue, green, red, alpha with premultiplied colours. The picture
// is opaque, with the colours brought back from their premultiplied values
// (a colour larger than its alpha stays 255). `found` tells whether the block
// was a drag image at all: a picture with no rows is found but null; a block
// shorter than its header promises, or one beyond the size limits, is not.
QImage DecodeDragImageBits(const QByteArray& block, const TDropLimits& limits, bool* found = nullptr);
