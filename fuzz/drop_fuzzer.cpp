// What other programs drop on the window: lists of files, links to pictures
// (Mozilla's URL format, an image in dropped HTML), picture data and drag
// images. The first byte chooses the formats offered and whether the drop is
// queried or read; every offered format carries the remaining bytes.
#include "fuzzsupport.h"

#include "model/dropdata/droppeddata.h"
#include "platform/exceptions.h"

#include <QMimeData>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (size == 0) return 0;
    const quint8 pick = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QMimeData mime;
    if (pick & 1) mime.setData(QStringLiteral("text/uri-list"), bytes);
    if (pick & 2) mime.setData(QStringLiteral("text/x-moz-url"), bytes);
    if (pick & 4) mime.setData(QStringLiteral("text/html"), bytes);
    if (pick & 8) mime.setData(QStringLiteral("image/png"), bytes);
    if (pick & 16) mime.setData(DragImageFormats().value(pick & 32 ? 1 : 0), bytes);
    const int mode = (pick >> 6) == 0 ? DropPicture : int(pick >> 6);
    try {
        QStringList names;
        (void)ReadDroppedData(mime, names, nullptr, mode);
        TDroppedPicture picture;
        names.clear();
        (void)ReadDroppedData(mime, names, &picture, mode);
    } catch (const Exception&) {
    }
    return 0;
}
