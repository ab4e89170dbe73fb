#pragma once
// A FLAC image renamed or moved by a save, and the cue sheet beside it. The
// reader finds an image's sheet by the image's name (CueFileNameFor), so the
// sheet the image was read with has to go along. Another sheet that already
// stands under the new name would be read as the image's instead, and the
// write that follows would put the image's tracks into it: that sheet is in
// the way, and the image stays where it is.
#include <QString>

class TTagList;

struct TImageSheetMove {
    QString Sheet;      // the image's sheet, to go along ("" none)
    QString Target;     // where it goes
    QString InTheWay;   // another sheet under the new name ("" none)
};

// What renaming or moving the file of `model` from `from` to `to` means for the
// sheets beside the two names. Empty for any file but a FLAC image read with
// the sheet beside it (one with its sheet embedded ignores the sheets beside).
TImageSheetMove PlanImageSheetMove(const TTagList& model, const QString& from, const QString& to);
