#include "common/clipboardtable.h"

#include "common/clipboardformats.h"
#include "common/htmltableparser.h"
#include "common/xmlspreadsheetparser.h"

void SplitClipboardTextRows(const QString& text, TStringList& rows, const QString& lineBreakMarker)
{
    rows.Clear();
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype crlf = text.indexOf(QStringLiteral("\r\n"), start);
        const qsizetype end = crlf < 0 ? text.size() : crlf;
        QString row = text.mid(start, end - start);
        row.replace(u'\n', lineBreakMarker);
        rows.Add(row);
        start = crlf < 0 ? text.size() : crlf + 2;
    }
}

QString PasteTableFromClipboard(TStringList& rows, const QString& lineBreakMarker, QString formatNames)
{
    if (formatNames.isEmpty()) formatNames = GetClipboardFormatNames();
    if (formatNames.contains(u"Star Embed")) return ParseHtmlClipboardTable(rows, lineBreakMarker);
    if (formatNames.contains(u"XML Spreadsheet")) return ParseXmlSpreadsheetTable(rows, lineBreakMarker);
    const QString text = ClipboardSource().AsText();
    SplitClipboardTextRows(text, rows, lineBreakMarker);
    return rows.Text();
}
