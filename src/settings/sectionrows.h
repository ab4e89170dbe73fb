#pragma once
// Lists and grid rows kept in one section of a settings file: the one reader
// and writer of these layouts, used by the options and by the window state.
//
// A list is "Count" and one key per item, "0" to Count - 1.
// A grid is "Count" (its rows, fixed rows included), "Current" (its current
// row) and one key per stored row holding the comma text of the row's cells.
//
// Cell texts in a grid row: a line break (CR LF) is written as the two
// characters "\n". Sections written by this program also carry the key
// "BackslashEscapes=1", and in them a backslash is written as "\\", a lone CR
// as "\r", a lone LF as "\l" and a NUL as "\0", so that every cell reads back
// exactly as written (a typed "\n" stays two characters). Sections without that
// key were written before and read as they always were: every "\n" becomes a
// line break and any other backslash is kept.
//
// Counts come from a file that may be damaged: a "Count" beyond
// kMaxStoredCount is not trusted, and the keys that exist are counted instead,
// as when "Count" is missing; counting stops at kMaxStoredCount too.
#include <QHash>
#include <QString>
#include <QStringList>

class TMemIniFile;

constexpr int kMaxStoredCount = 10000;

// The items of a comma text (the string list's CommaText rules), and back.
QStringList CommaTextToList(const QString& text);
QString ListToCommaText(const QStringList& items);

// A list: with a usable "Count", that many items (missing keys give empty
// items); otherwise the keys "0", "1", … up to the first missing or empty one.
// A value that is one quoted comma-text field loses its enclosing quotes.
void LoadStringsFromIni(const TMemIniFile& ini, QStringList& list, const QString& section);
// Writes "Count" and the items; with `quote`, each item in double quotes with
// inner quotes doubled. Without it only an item that is itself one quoted field
// is written so, as loading would strip its quotes. Keys of a longer list
// stored earlier stay; "Count" bounds what is read.
void SaveStringsToIni(TMemIniFile& ini, const QStringList& list, const QString& section, bool quote = false);

// The rows of a grid section as stored, read once (lookups do not search the
// section again for every row).
class TStoredGridRows {
public:
    TStoredGridRows(const TMemIniFile& ini, const QString& section);
    // The stored row count: "Count" when present and sane; otherwise the keys
    // counted from "1" when it exists, else from "0", up to the first missing
    // one. May be negative (a damaged "Count" below -1).
    int Count() const { return FCount; }
    // The cells of row `row`, decoded (an empty list for a missing key's empty text).
    QStringList Row(int row) const;
    // "Current", or `def` when missing or not a number.
    int Current(int def) const;

private:
    const TMemIniFile& FIni;
    QString FSection;
    QHash<QString, QString> FValues;   // key in lower case -> value; the first of equal keys
    bool FEscaped = false;
    int FCount = 0;
};

// Writes "Count", "Current" and the escape marker of a grid section.
void WriteGridRowsHead(TMemIniFile& ini, const QString& section, int rowCount, int current);
// Writes the cells of row `row`.
void WriteGridRow(TMemIniFile& ini, const QString& section, int row, const QStringList& cells);

// One cell as written in a marked section, and back; exact inverses.
QString EscapeGridCell(const QString& cell);
QString UnescapeGridCell(const QString& text);
