#pragma once
// Reading whatever table another program put on the clipboard as rows of
// TAB-separated cells, for pasting into the tag table.
#include <QString>

#include "platform/stringlist.h"

// Fills `rows` with the clipboard's table, top row first, a line break inside a
// cell written as `lineBreakMarker`. `formatNames` is the clipboard's format list
// (GetClipboardFormatNames), built here when empty. LibreOffice data ("Star
// Embed" listed) is read from its HTML, spreadsheet XML from "XML Spreadsheet",
// anything else from the plain text. Returns the rows' text. The clipboard is read
// before `rows` is cleared, so a failed read leaves them as they were.
QString PasteTableFromClipboard(TStringList& rows, const QString& lineBreakMarker, QString formatNames = {});

// The plain-text split: rows end at CR LF, LF or CR, except inside a quoted
// cell (delimitedrows.h), whose line breaks become the marker; the cells keep
// their quotes.
void SplitClipboardTextRows(const QString& text, TStringList& rows, const QString& lineBreakMarker);
