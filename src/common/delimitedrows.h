#pragma once
// Rows and fields of delimited text as other programs put it on the clipboard.
//
// A row ends at CR LF, LF or CR: Linux programs end lines with LF alone,
// Windows programs with CR LF, old Mac programs with CR. A text that ends with
// a line break gives no empty last row; an empty text gives no rows.
//
// A field that opens with a double quote and whose closing quote stands right
// before the delimiter, a line break or the end of the text is a quoted field:
// delimiters and line breaks inside it belong to the field, and a doubled quote
// inside it stands for one quote. Any other field is taken as it stands, quotes
// included, and ends at the next delimiter or line break.
#include <QString>
#include <QStringList>
#include <QVector>

// The rows as they stand in the text, without their line breaks: quoted fields
// keep their quotes and their inner line breaks.
QStringList SplitDelimitedRows(const QString& text, QChar delimiter);

// Every row cut into its fields, quoted fields unquoted. An empty row gives one
// empty field, and a row ending with the delimiter has an empty last field.
QVector<QStringList> SplitDelimitedTable(const QString& text, QChar delimiter);
