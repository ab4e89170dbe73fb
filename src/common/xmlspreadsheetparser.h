#pragma once
// Reading a table from the clipboard's spreadsheet XML ("XML Spreadsheet") as
// rows of TAB-separated cells, each cell at the row and column its "ss:Index"
// attributes give. The markup is searched as text; this is no general XML parser.
#include <QString>

#include "platform/stringlist.h"

// The largest table accepted from the clipboard; a larger declared or indexed
// size raises EListError before anything is allocated for it.
constexpr int kMaxClipboardTableRows = 1048576;
constexpr int kMaxClipboardTableColumns = 16384;
constexpr qint64 kMaxClipboardTableCells = 1000000;

// The value of the attribute "ss:<attribute>" in the first tag that begins with
// "<" + element, empty when the tag or the attribute is not there.
QString GetXmlTagAttribute(const QString& xml, const QString& element, const QString& attribute);

// Reads the clipboard's "XML Spreadsheet" data into `rows`: the table's declared
// size ("ss:ExpandedRowCount" and "ss:ExpandedColumnCount" of the Table tag) is
// filled with empty cells, then every row and cell lands at its position. Each
// row is the cells joined by JoinQuoted; a line break inside a cell becomes
// `marker`. Returns the rows' text. A position outside the table raises
// EListError, an index that is no number EConvertError.
QString ParseXmlSpreadsheetTable(TStringList& rows, const QString& marker);

// The same on spreadsheet XML already at hand.
QString ParseXmlSpreadsheetText(const QString& xml, TStringList& rows, const QString& marker);
