/*
 * Picks how to read a pasted table from the clipboard's format list. LibreOffice data goes to the
 * HTML parser and spreadsheet XML to its own parser. Plain text is split into rows here.
 */
#include "common/clipboardtable.h"

#include "common/clipboardformats.h"
#include "common/delimitedrows.h"
#include "common/htmltableparser.h"
#include "common/xmlspreadsheetparser.h"

void SplitClipboardTextRows(const QString& text, TStringList& rows, const QString& lineBreakMarker)
{
    rows.Clear();
    for (QString row : SplitDelimitedRows(text, QChar(u'\t'))) {
        // What line breaks are left stand inside quoted cells.
        row.replace(QStringLiteral("\r\n"), lineBreakMarker);
        row.replace(u'\r', lineBreakMarker);
        row.replace(u'\n', lineBreakMarker);
        rows.Add(row);
    }
}

QString PasteTableFromClipboard(TStringList& rows, const QString& lineBreakMarker, QString formatNames)
{
    if (formatNames.isEmpty()) formatNames = GetClipboardFormatNames();
    // This is tested before "XML Spreadsheet", so the HTML parser wins when both are listed.
    if (formatNames.contains(u"Star Embed")) return ParseHtmlClipboardTable(rows, lineBreakMarker);
    if (formatNames.contains(u"XML Spreadsheet")) return ParseXmlSpreadsheetTable(rows, lineBreakMarker);
    // The text is read before SplitClipboardTextRows clears `rows`.
    const QString text = ClipboardSource().AsText();
    SplitClipboardTextRows(text, rows, lineBreakMarker);
    return rows.Text();
}
