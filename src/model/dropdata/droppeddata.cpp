#include "model/dropdata/droppeddata.h"

#include "model/dropdata/droppedfiles.h"
#include "model/dropdata/droppedlinks.h"
#include "model/dropdata/pictureblocks.h"
#include "model/filekind.h"
#include "model/pictures/picturefileext.h"

#include <QFileInfo>
#include <QMimeData>

namespace {

const QString kMozUrl = QStringLiteral("text/x-moz-url");
const QString kQtImage = QStringLiteral("application/x-qt-image");
// Picture data is tried under at most this many of the drop's formats: each
// request may be a round trip to the program the drag comes from.
constexpr int kMaxPictureFormats = 4;

bool isPictureDataFormat(const QString& format)
{
    static const QStringList formats{"image/png",  "image/jpeg", "image/jpg",  "image/gif",
                                     "image/bmp",  "image/x-bmp", "image/tiff", "image/webp",
                                     "image/x-icon", "image/vnd.microsoft.icon"};
    return formats.contains(format.toLower());
}

// Whether the drop holds encoded picture data of any kind: Qt would then decode
// it itself, without our limits, when asked for its image.
bool hasEncodedPictures(const QStringList& formats)
{
    for (const QString& f : formats)
        if (f.startsWith(QLatin1String("image/"), Qt::CaseInsensitive)) return true;
    return false;
}

// Walks the names from the last to the first, removing files that are no
// audio file, and stops at the first folder.
void filterPaths(QStringList& names, bool lookInside)
{
    for (int i = int(names.size()) - 1; i >= 0; --i) {
        const QFileInfo info(names[i]);
        if (!info.exists() || info.isDir()) return;   // what cannot be examined counts as a folder
        QString path = names[i];   // the detection may turn a cue sheet into its audio file's name
        if (DetectFileKind(path, lookInside) == fkNone) names.removeAt(i);
    }
}

} // namespace

QStringList DragImageFormats()
{
    return {QStringLiteral("DragImageBits"), QStringLiteral("application/x-qt-windows-mime;value=\"DragImageBits\"")};
}

bool OffersPictureData(const QMimeData& data)
{
    const QStringList formats = data.formats();
    for (const QString& f : formats)
        if (isPictureDataFormat(f)) return true;
    // A picture this program put into the drop itself: already decoded.
    return !hasEncodedPictures(formats) && formats.contains(kQtImage);
}

QImage DroppedPictureData(const QMimeData& data, const TDropLimits& limits)
{
    const QStringList formats = data.formats();
    int tried = 0;
    for (const QString& f : formats) {
        if (!isPictureDataFormat(f)) continue;
        if (tried++ == kMaxPictureFormats) break;
        if (QImage image = DecodePictureBytes(data.data(f), limits); !image.isNull()) return image;
    }
    // Without encoded data the picture can only be one this program put into
    // the drop itself; encoded data is never handed to Qt's own decoding.
    if (!hasEncodedPictures(formats) && formats.contains(kQtImage)) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        if (!image.isNull() && image.width() <= limits.MaxSide && image.height() <= limits.MaxSide &&
            qint64(image.width()) * image.height() <= limits.MaxPixels)
            return image;
    }
    return {};
}

bool ReadDroppedData(const QMimeData& data, QStringList& names, TDroppedPicture* picture, int mode,
                     const TDropLimits& limits)
{
    names += DroppedFileNames(data, limits);
    if (!names.isEmpty()) {
        if (mode & DropPicture) {
            for (const QString& name : names) {
                if (!IsPictureFileExt(name)) continue;
                if (!picture) return true;
                if (QImage image = LoadPictureFile(name, limits); !image.isNull()) {
                    picture->Image = image;
                    return true;
                }
                // A picture file that does not load: a later one may.
            }
        }
        if (mode & DropPaths) filterPaths(names, picture != nullptr);
        return false;
    }
    if (!(mode & DropPicture)) return false;

    if (!picture) {
        if (data.hasFormat(kMozUrl) || OffersPictureData(data)) return true;
        for (const QString& f : DragImageFormats())
            if (data.hasFormat(f)) return true;
        return !DroppedPictureLink(data, limits).isEmpty();
    }

    picture->Link = DroppedPictureLink(data, limits);
    picture->Image = DroppedPictureData(data, limits);
    bool dragImage = false;
    if (picture->Image.isNull())
        for (const QString& f : DragImageFormats())
            if (data.hasFormat(f)) {
                picture->Image = DecodeDragImageBits(data.data(f), limits, &dragImage);
                break;
            }
    return !picture->Link.isEmpty() || !picture->Image.isNull() || dragImage;
}
