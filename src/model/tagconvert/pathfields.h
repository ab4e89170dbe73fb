#pragma once
// Tags read off where a file lies and how it is named, for files laid out as
// ".../Artist/Album/1-05 Title.ext": disc "1", track "05", title "Title",
// artist "Artist", album "Album".
#include "model/tagconvert/tagstore.h"

#include <QString>

class TTagList;
struct TConvertSettings;

struct TPathFields {
    QString Title, Disc, Track, Artist, Album;
};

// The five fields of a path ("/" separates folders; the name has no
// extension). The number token before the name's first blank (or its first
// "_" when "_" does not read as a blank) gives the disc and track: digits, a
// separator, digits ("1-05"), or digits alone (the track). Numbers that are
// not above 0 are left out; the digit choices pad them.
TPathFields SplitPathToFields(const QString& path, const TConvertSettings& settings);

// The file's pending path as the model holds it: its File_Dir value followed
// by its File_Name value (a move or rename not saved yet counts).
QString PendingPathOf(const TTagList& tags);

// Stores the chosen fields of the file's pending path into TPOS, TRCK, TIT2,
// TPE1 and TALB, in this order. A field the path does not give (a name
// without a disc number, a file too near the root for an artist folder)
// leaves its frame as it is. True when any store changed the model.
bool SetTagsFromPath(TTagList& tags, const TConvertSettings& settings, const TStoreTagValue& store);
