#pragma once
// Cue sheets and the tag model: disc-level values as one text, per-track values
// as the tracks' values joined by CR LF, TRCK the track numbers 1 to N.
#include "platform/textfile.h"

#include <QString>

class TTagList;
class TVkCueList;

void CueToTagList(TTagList& model, TVkCueList& sheet);
// `besideComments`: the sheet belongs to a FLAC file whose Vorbis comments
// hold what the sheet cannot (a value with more lines than the sheet has
// tracks is then left out of the sheet instead of being cut to its tracks).
// `asRead`: the values the file held when the save began; a value still the
// same was not edited, and the sheet's lines for it stay as they are.
bool TagListToCue(const TTagList& model, TVkCueList& sheet, bool besideComments = false,
                  const TTagList* asRead = nullptr);

// The encoding a sheet's file is written in under the "CueSheet" option.
// Option 0 keeps the encoding the sheet was read in; a sheet of plain ASCII
// becomes UTF-8 when `text` needs more. `Failure` names the characters a code
// page cannot hold (the sheet is then not to be written).
struct TCueFileEncoding {
    TTextEncoding Encoding = TTextEncoding::Ansi;
    bool Bom = false;
    QString Failure;
};
TCueFileEncoding CueFileEncoding(const TVkCueList& sheet, int cueSheetOption, const QString& text);
// Saves the sheet, with the line ends it was read with, in the encoding
// CueFileEncoding chooses. False on any failure, with the reason in `reason`;
// the old file is then unchanged.
bool SaveCueText(const TVkCueList& sheet, const QString& fileName, int cueSheetOption, QString* reason = nullptr);
