#pragma once
// The text conversions of the tag table's clipboard commands, apart from the
// table and the clipboard so that they can be checked on their own.
//
// A copied cell holding a TAB or a line break is enclosed in double quotes
// (doubling the quotes inside), and a paste splits its rows quote-aware, so
// that such values make the round trip table -> clipboard -> table unchanged.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class TStringList;

// Where a line break inside a pasted cell stands in the rows the clipboard
// table reader gives (nine characters, not a line feed).
extern const QString kPasteLineBreakMarker;

// One cell text for the clipboard: CR LF inside the text becomes LF; a text
// holding a line feed or a TAB or opening with a double quote, or any text
// when `noQuote` is off, is quoted
// when it needs it (QuoteIfNeeded with TAB and the double quote). An empty
// text stays empty.
QString FormatClipboardCell(const QString& text, bool noQuote);

// The rows of the clipboard table cut into cells at TAB, quoted cells
// unquoted (a TAB inside quotes belongs to the cell).
QVector<QStringList> SplitPastedRows(const TStringList& rows);

// A table of one row stretched over a selection of `selRows` rows and
// `selCols` columns: a single cell is repeated over the columns, then the row
// over the rows. Tables of several rows and a selection of one row stay as
// they are.
void RepeatOverSelection(QVector<QStringList>& table, int selRows, int selCols);
