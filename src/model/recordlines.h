#pragma once
// The lines of a tag cache record: the record holds a model's lines as one
// comma text in UTF-8, every line break inside a line stored as CR LF.
#include <QByteArray>
#include <QString>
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
