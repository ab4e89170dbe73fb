#pragma once
// Cue sheets and the tag model: disc-level values as one text, per-track values
// as the tracks' values joined by CR LF, TRCK the track numbers 1 to N.
#include "platform/textfile.h"

#include <QString>

class TTagList;
class TVkCueList;

void CueToTagList(TTagList& model, TVkCueList& sheet);
bool TagListToCue(const TTagList& model, TVkCueList& sheet);
// Saves the sheet in the encoding the "CueSheet" option chooses; option 0 keeps
// the encoding the sheet was read in (`readEncoding`, `readHadBom`). False on
// any failure; the old file is then unchanged.
bool SaveCueText(const TVkCueList& sheet, const QString& fileName, int cueSheetOption,
                 TTextEncoding readEncoding = TTextEncoding::Ansi, bool readHadBom = false);
