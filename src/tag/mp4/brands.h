#pragma once
// Readable descriptions of the major brand of an MP4 file's "ftyp" atom.
#include <QString>

// Description of a four-byte brand, or "unknown". Compared exactly, with case.
QString GetMP4BrandDescription(const char brand[4]);
// True when bytes 4 to 7 of the file read "ftyp". Raises EFOpenError when the
// file cannot be opened.
bool HasMP4FileTypeAtom(const QString& fileName);
