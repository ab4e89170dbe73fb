#pragma once
// The item-list atoms the editor treats as tags of their own, with the name of
// the same value in a Nero-style tags block and the data-type code that tells
// how the value is stored; and the media kinds of the "stik" item.
//
// Data-type codes: 0 = the atom's own layout ("gnre", "trkn", "disk", "purl",
// "egid"), 1 = UTF-8 text, 13 = JPEG picture, N * 1000 + 21 = big-endian
// integer of N bytes. The tables are constant; the only state is the scan
// limit, which decides whether the extended atoms count (switched on by the
// command-line switch "/mp4promode").
#include <QString>

class TStringList;

struct TMP4AtomRow {
    QString Atom;
    QString FieldName;
    int DataType;
};

struct TMP4MediaKind {
    QString Name;
    int Number;
};

constexpr int MP4StandardAtomLimit = 99999;
constexpr int MP4ExtendedAtomLimit = 199998;

// The 69 rows, two of them end markers ("EndOfList", "EndOfListPro").
const TMP4AtomRow* MP4AtomTable();
int MP4AtomTableCount();
// The nine media-kind rows, the last a marker ("end of list").
const TMP4MediaKind* MP4MediaKindTable();
int MP4MediaKindTableCount();

// The current scan limit: rows are searched while their code is below it.
int MP4AtomScanLimit();
// True: standard and extended rows are searched; false: standard rows only.
// Process-wide; tests set it back.
void SetMP4ExtendedAtoms(bool extended);

int GetMP4AtomIndex(const QString& atom);
int GetMP4AtomDataType(const QString& atom);
int GetMP4AtomDataType(const char type[4]);
QString GetMP4AtomFieldName(const QString& atom);
// Field names compare without regard to the case of a-z.
QString GetMP4FieldNameAtom(const QString& fieldName);
bool IsMP4TagName(const QString& name);

void ListMP4MediaKindNames(TStringList& list);
int GetMP4MediaKindNumber(const QString& name);
// Name of a "stik" number, empty when the table has none below 100.
QString GetMP4MediaKindName(qint64 number);

// An atom's four type bytes as text, one character per byte (ISO-8859-1), so
// the byte 0xA9 becomes "©".
QString MP4AtomNameFromBytes(const char type[4]);
