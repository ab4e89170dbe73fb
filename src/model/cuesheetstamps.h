#pragma once
// The time and size of the cue sheet beside a FLAC image that the image's
// per-track values were read from. The sheet is a file of its own, which
// another program may edit while the image is open: it is watched along with
// the image (the re-read before a save, the refresh of changed files, the tag
// cache's test of a record), so that the tracks shown are the sheet's as it is
// now and a save never writes the old ones back over the user's edit.
#include <QString>

struct TCueSheetStamps {
    qint64 MTimeMSecs = 0;
    qint64 Size = -1;     // -1: no sheet stood beside the image
    bool Asked = false;   // the image was asked for its sheet (a FLAC image read)
    bool Known() const { return Size >= 0; }
    bool operator==(const TCueSheetStamps&) const = default;
};

// The stamps of the sheet beside `audioFileName` (CueFileNameFor); asked but
// not known when there is none.
TCueSheetStamps ReadCueSheetStamps(const QString& audioFileName);
// The stamps of an image read when no sheet stood beside it.
inline TCueSheetStamps NoCueSheet() { return {0, -1, true}; }
// Whether the sheet beside the image was changed, replaced, removed or newly
// written since the image was read with `atRead`; false when the image was
// never asked for its sheet (not a FLAC image). Any difference counts: the
// sheet is small and read whole, and an edit that keeps its size may come
// within seconds.
bool CueSheetChangedSince(const QString& audioFileName, const TCueSheetStamps& atRead);
