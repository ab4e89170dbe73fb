#pragma once
// Value lookups with fall-backs over a tag model.
#include <QString>

class TTagList;

// The value of the first key of the "|"-separated list that has a non-empty value.
QString GetFirstValue(const TTagList& model, const QString& keys);
// The first non-empty value among the frame and its related frames; a year
// frame's value is cut to its first four characters.
QString GetFrameValueOrRelated(const TTagList& model, const QString& id);
// "albumartist#album" (then "#disc" when asked): files of one album share it.
QString GetAlbumKey(const TTagList& model, bool withDisc);
// The key of GetAlbumKey without the disc, from the values of TPE2, TSO2 and
// TALB (for a caller that has read them already).
QString AlbumKeyOf(QStringView tpe2, QStringView tso2, QStringView talb);
