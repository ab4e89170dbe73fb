#pragma once
// The lines of a tag cache record: the record holds a model's lines as one
// comma text in UTF-8, every line break inside a line stored as CR LF.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <span>
#include <vector>

// The text with every line break (CR, LF or CR LF) made CR LF.
QString CrlfLineBreaks(QString text);

// The lines of a record's comma text, as decoding the whole text, making its
// line breaks CR LF and reading it as comma text (TStringList::SetCommaText)
// would give them; the text ends at its first NUL. Appended to `lines`.
//
// Made for thousands of records in a row: the lines are slices of one block
// of memory that they share (each followed by a NUL, as any string's text
// is), so a record costs one allocation instead of one per line. A slice
// behaves as any string: copies share it, a change copies the line out first,
// and the block is freed with its last line.
void ReadRecordLines(const QByteArray& text, std::vector<QString>& lines);

// The value of the first line of each of `names` among a record's lines, as
// ReadRecordLines would make the line, into values[k]. Names compare ignoring
// case, as a string list's names do; an empty name, or one holding "=", names
// no line. Only the values found are made. Returns the set of names found
// (bit k for names[k]); `marked` receives the set of values that hold a CR or
// the line-break mark (U+23CE), for which lineNames[k] receives the name as
// their line spells it. At most 64 names.
quint64 FindRecordValues(const QByteArray& text, std::span<const QStringView> names, std::span<QString> values,
                         std::span<QString> lineNames, quint64& marked);

// Where the named items of a record's text lie, so that finding a few values
// looks at their names alone instead of walking the whole text again (a
// record is mostly values: long comments, the words of a song). The view of
// a large folder reads a few values of every record several times over (the
// filter lists, the sort, the album runs).
struct TRecordIndex {
    struct TItem {
        quint16 At = 0, Size = 0;   // the item's bytes in the text
        quint16 Hash = 0;           // of its name, ASCII letters in lower case
        bool Unquoted = false;      // its bytes differ from the text's (a doubled quote): not at At
    };
    std::vector<TItem> Items;
};

// The index of a record's text. False, with an empty index, where the text
// is longer than 64 KB or an item's name is not plain ASCII: such a record is
// walked in full by every search.
bool BuildRecordIndex(const QByteArray& text, TRecordIndex& index);

// FindRecordValues through the text's index (of BuildRecordIndex), with the
// same result; the text is walked in full where the index cannot tell (a name
// beyond ASCII asked for, or a matching item that held a doubled quote).
quint64 FindRecordValues(const QByteArray& text, const TRecordIndex& index, std::span<const QStringView> names,
                         std::span<QString> values, std::span<QString> lineNames, quint64& marked);
