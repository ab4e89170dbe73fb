#pragma once
// Changing the ID3 version, text encoding, unsynchronisation and ID3v1 tag of
// an MP3 file through its tag model: the choices become the pseudo keys
// Tag_Style, ID3v2_Encoding and ID3v2_Unsync, which the model's save turns into
// the written tag.
#include <QString>
#include <QStringList>

class TTagList;

// The four choices, as the items of the ID3 conversion dialog number them.
struct TID3ConvertChoices {
    int Version = 0;    // 0 keep, 1 remove the ID3v2 tag, 2 v2.3, 3 v2.4
    int Encoding = 0;   // 0 keep, 1 ISO-8859-1, 2 UTF-16, 3 UTF-16BE, 4 UTF-8, 5 automatic
    int Unsync = 0;     // 0 keep, 1 unsynchronised, 2 not unsynchronised
    int V1Tag = 0;      // 0 keep, 1 add, 2 remove
    bool operator==(const TID3ConvertChoices&) const = default;
};

// The Tag_Style value without its ID3v1 mark (";v1": the first "v1" with the
// character before it, when that "v1" is not at the very start); `had` tells
// whether there was one.
QString RemoveID3v1Mark(const QString& style, bool* had = nullptr);

// The Tag_Style value the choices give a file whose value is `style` (only
// meaningful when the version or the ID3v1 choice is not "keep").
QString ConvertedTagStyle(const QString& style, const TID3ConvertChoices& choices);

// The ID3v2_Encoding value of an encoding choice (1 to 5), empty for "keep".
QString EncodingChoiceValue(int encoding);

// Sets the pseudo keys the choices change on an MP3 file's model. Returns the
// keys whose values changed (none for a file that is not an MP3 file, a model
// being written, or choices that give every key the value it has).
QStringList ApplyID3Conversion(TTagList& model, const TID3ConvertChoices& choices);
