#pragma once
// The reader of what is dropped on the program's windows. One routine answers
// two questions about the same drop: while the drag enters (a query), whether
// it offers what the caller wants (a picture, paths to open, or both); on the
// drop (a read), the picture or the paths themselves.
//
// The kinds of data are tried in a fixed order: the dropped files (file URLs),
// a web link to a picture, picture data (PNG, JPEG, BMP, ...), and the drag
// image of the "DragImageBits" format. A drop that carries files is answered
// from them alone.
//
// The reader never touches the network: a linked picture is handed back as
// its link, for the caller to fetch off the window's thread, together with the
// picture the drop carries itself, which stands in when the fetch fails.
#include "model/dropdata/droplimits.h"

#include <QImage>
#include <QString>
#include <QStringList>

class QMimeData;

// DropDataMode: the bits of what the caller takes.
enum : int {
    DropPicture = 1,   // a picture file, a linked picture, picture data or a drag image
    DropPaths = 2,     // files and folders to open (files that are not audio files removed)
};

// What a read found for a picture.
struct TDroppedPicture {
    QImage Image;   // the picture the drop carries (a picture file, picture data, a drag image)
    QString Link;   // a web link to a picture, fetched first; Image stands in when that fails
};

// names: empty when called; receives the dropped files and folders, and with
// DropPaths (no picture file taken) is filtered: walking from the last name to
// the first, names that are no audio file are removed, until the first folder
// (or a name that cannot be examined), which stays with every name before it.
// picture: null for a query, else receives what a read found.
// Result: a query tells whether a picture is offered; a read whether a picture
// or a picture link was found. Paths are answered through `names` alone.
//
// A query runs while the drag enters and the window waits for it, so it tells
// audio files by their extension; a read looks into the files.
bool ReadDroppedData(const QMimeData& data, QStringList& names, TDroppedPicture* picture, int mode,
                     const TDropLimits& limits = TDropLimits());

// Whether the drop offers picture data in a format the reader decodes, and the
// first such picture (null when none decodes within the limits).
bool OffersPictureData(const QMimeData& data);
QImage DroppedPictureData(const QMimeData& data, const TDropLimits& limits);
// The formats under which a drag image arrives.
QStringList DragImageFormats();
