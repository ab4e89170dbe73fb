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
bool TagListToCue(const TTagList& model, TVkCueList& sheet, bool besideComments = false);
// Saves the sheet in the encoding the "CueSheet" option chooses; option 0 keeps
// the encoding the sheet was read in (`readEncoding`, `readHadBom`). False on
// any failure; the old file is then unchanged.
bool SaveCueText(const TVkCueList& sheet, const QString& fileName, int cueSheetOption,
                 TTextEncoding readEncoding = TTextEncoding::Ansi, bool readHadBom = false);
