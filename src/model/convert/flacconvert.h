#pragma once
// FLAC files and the tag model: stream values, Vorbis comments to and from the
// frames that have a FLAC name, combined track by track with a cue sheet when
// the comment block carries one.
#include <QString>

class TTagList;
class TVkTagFLAC;

void FlacToTagList(TTagList& model, TVkTagFLAC& flac, bool infoMode);
// Writes the model into the tag object and starts the writer thread (which
// posts WM_TAGWRITER_DONE). False when nothing was started: no comment block,
// or a cue file whose encoding cannot hold the sheet (the tag object's
// WriteError says which). `asRead`: the values the file held when the save
// began; with a cue sheet, a frame whose value is still the same was not
// edited, and neither its comments nor its sheet lines change.
bool TagListToFlac(TTagList& model, TVkTagFLAC& flac, int resultCode, const TTagList* asRead = nullptr);
// "m:ss" below an hour, "h:mm:ss" from an hour on.
QString PlayTimeText(quint64 seconds);
