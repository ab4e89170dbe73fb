#include "common/xmlspreadsheetparser.h"

#include <QList>

#include "common/clipboardformats.h"
#include "common/delimitedtext.h"
#include "common/htmlentities.h"
#include "platform/exceptions.h"
#include "platform/strutils.h"

namespace {

// One "Row" or "Cell" as found in the text: the value of its "ss:Index" (empty
// when it has none) and, for a cell, its text.
struct XmlCell {
    QString index;
    QString text;
};
struct XmlRow {
    QString index;
    QList<XmlCell> cells;
};

// The first tag of `element` in `piece`, from its "<" through its ">" (empty
// when there is none).
QStringView firstTag(const QString& piece, const QString& element)
{
    const qsizetype lt = piece.indexOf(u'<' + element);
    if (lt < 0) return {};
    const qsizetype gt = piece.indexOf(u'>', lt);
    return gt < 0 ? QStringView() : QStringView(piece).mid(lt, gt - lt + 1);
}

// An element written as an empty element ("<Cell ss:Index="3"/>") stands for
// itself and has no end tag: it is taken off the front of the piece as an item
// of its own, so the element after it keeps its own position and content.
QList<QString> splitEmptyElements(const QString& piece, const QString& element)
{
    QList<QString> parts;
    const QString open = u'<' + element;
    qsizetype start = 0;
    for (;;) {
        const qsizetype lt = piece.indexOf(open, start);
        // Text behind the last empty element that starts no element is no item.
        if (lt < 0) return parts.isEmpty() ? QList<QString>{piece} : parts;
        const qsizetype gt = piece.indexOf(u'>', lt);
        if (gt < 0 || piece[gt - 1] != u'/') break;
        parts.append(piece.mid(start, gt + 1 - start));
        start = gt + 1;
    }
    parts.append(piece.mid(start));
    return parts;
}

// The text of one cell from its piece of markup.
QString cellText(QString piece, const QString& marker)
{
    piece.replace(QStringLiteral("ss:Data"), QStringLiteral("Data"));
    const qsizetype data = piece.indexOf(QStringLiteral("<Data"));
    // A cell without data (only a style, a comment or a formula) is empty.
    if (data < 0) return {};
    const qsizetype gt = piece.indexOf(u'>', data);
    if (gt < 0) return {};
    piece.remove(0, gt + 1);
    const qsizetype end = piece.indexOf(QStringLiteral("</Data"));
    if (end >= 0) piece.truncate(end);
    // A line break inside a cell: "&#13;&#10;", "&#10;" (spreadsheets write a
    // line feed alone) or a line feed written as it is.
    piece.replace(QStringLiteral("&#13;&#10;"), marker, Qt::CaseInsensitive);
    piece.replace(QStringLiteral("&#10;"), marker);
    piece.replace(u'\n', marker);
    return DecodeHtmlEntities(piece);
}

QList<XmlCell> parseCells(const QString& rowPiece, const QString& marker)
{
    QList<XmlCell> cells;
    static const QString cellEnd = QStringLiteral("</Cell>");
    qsizetype pos = 0;
    qsizetype end;
    while ((end = rowPiece.indexOf(cellEnd, pos)) >= 0) {
        QString piece = rowPiece.mid(pos, end - pos);
        pos = end + cellEnd.size();
        if (const qsizetype at = piece.indexOf(QStringLiteral("<Cell")); at > 0) piece.remove(0, at);
        for (const QString& part : splitEmptyElements(piece, QStringLiteral("Cell"))) {
            const bool empty = firstTag(part, QStringLiteral("Cell")).endsWith(u"/>");
            cells.append({GetXmlTagAttribute(part, QStringLiteral("Cell"), QStringLiteral("Index")),
                          empty ? QString() : cellText(part, marker)});
        }
    }
    return cells;
}

QList<XmlRow> parseRows(const QString& text, const QString& marker)
{
    QList<XmlRow> rows;
    static const QString rowEnd = QStringLiteral("</Row>");
    qsizetype pos = 0;
    qsizetype end;
    while ((end = text.indexOf(rowEnd, pos)) >= 0) {
        QString piece = text.mid(pos, end - pos);
        pos = end + rowEnd.size();
        piece.remove(QStringLiteral("\r\n"));
        for (const QString& part : splitEmptyElements(piece, QStringLiteral("Row"))) {
            const bool empty = firstTag(part, QStringLiteral("Row")).endsWith(u"/>");
            rows.append({GetXmlTagAttribute(part, QStringLiteral("Row"), QStringLiteral("Index")),
                         empty ? QList<XmlCell>() : parseCells(part, marker)});
        }
    }
    return rows;
}

// The 0-based position of a row or cell: its index minus 1, or one behind the
// one before it.
int nextPosition(const QString& index, int previous)
{
    if (index.isEmpty()) return previous + 1;
    int value = 0;
    if (!TryStrToInt(index, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(index));
    return value - 1;
}

int declaredCount(const QString& text, const QString& attribute)
{
    return StrToIntDef(GetXmlTagAttribute(text, QStringLiteral("Table"), attribute), 0);
}

void checkSize(qint64 rowCount, qint64 columnCount)
{
    if (rowCount > kMaxClipboardTableRows || columnCount > kMaxClipboardTableColumns ||
        rowCount * columnCount > kMaxClipboardTableCells)
        throw EListError(QStringLiteral("The table on the clipboard is too large (%1 rows, %2 columns)")
                             .arg(rowCount)
                             .arg(columnCount));
}

// The size of a table whose Table tag declares none: as far as its rows and
// cells reach.
void sizeFromData(const QList<XmlRow>& rows, int& rowCount, int& columnCount)
{
    int row = -1;
    rowCount = columnCount = 0;
    for (const XmlRow& r : rows) {
        row = nextPosition(r.index, row);
        int col = -1;
        for (const XmlCell& c : r.cells) {
            col = nextPosition(c.index, col);
            if (col < 0) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(col));
            columnCount = std::max(columnCount, std::min(col + 1, kMaxClipboardTableColumns + 1));
        }
        if (row < 0) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(row));
        rowCount = std::max(rowCount, std::min(row + 1, kMaxClipboardTableRows + 1));
        checkSize(rowCount, columnCount);
    }
}

} // namespace

QString GetXmlTagAttribute(const QString& xml, const QString& element, const QString& attribute)
{
    const qsizetype lt = xml.indexOf(u'<' + element);
    if (lt < 0) return {};
    const qsizetype gt = xml.indexOf(u'>', lt);
    if (gt < 0) return {};
    const QStringView tag = QStringView(xml).mid(lt, gt - lt + 1);
    const QString key = QStringLiteral("ss:") + attribute + QStringLiteral("=\"");
    const qsizetype at = tag.indexOf(key);
    if (at < 0) return {};
    const qsizetype from = at + key.size();
    const qsizetype to = tag.indexOf(u'"', from);
    return to < 0 ? QString() : tag.mid(from, to - from).toString();
}

QString ParseXmlSpreadsheetText(const QString& xml, TStringList& rows, const QString& marker)
{
    QString text = xml;
    static const QString stylesEnd = QStringLiteral("</Styles>");
    if (const qsizetype at = text.indexOf(stylesEnd); at >= 0) text.remove(0, at + stylesEnd.size());
    rows.Clear();

    // A Table tag without a size (spreadsheets other than the one that made the
    // format leave it out) is as large as its data.
    const bool sizeDeclared = !GetXmlTagAttribute(text, QStringLiteral("Table"), QStringLiteral("ExpandedColumnCount")).isEmpty() ||
                              !GetXmlTagAttribute(text, QStringLiteral("Table"), QStringLiteral("ExpandedRowCount")).isEmpty();
    int columnCount = declaredCount(text, QStringLiteral("ExpandedColumnCount"));
    int rowCount = declaredCount(text, QStringLiteral("ExpandedRowCount"));
    const QList<XmlRow> parsed = parseRows(text, marker);
    if (!sizeDeclared && text.contains(QStringLiteral("<Table"))) sizeFromData(parsed, rowCount, columnCount);
    if (rowCount <= 0 || columnCount <= 0) return rows.Text();
    checkSize(rowCount, columnCount);

    TStringList cells;
    for (int i = 0; i < columnCount; ++i) cells.Add(QString());
    const QString emptyRow = JoinQuoted(cells, QString());
    for (int i = 0; i < rowCount; ++i) rows.Add(emptyRow);

    int row = -1;
    for (const XmlRow& r : parsed) {
        row = nextPosition(r.index, row);
        for (int i = 0; i < columnCount; ++i) cells.SetStrings(i, QString());
        int col = -1;
        for (const XmlCell& c : r.cells) {
            col = nextPosition(c.index, col);
            cells.SetStrings(col, c.text);   // raises EListError outside the table
        }
        rows.SetStrings(row, JoinQuoted(cells, QString()));
    }
    return rows.Text();
}

QString ParseXmlSpreadsheetTable(TStringList& rows, const QString& marker)
{
    return ParseXmlSpreadsheetText(ReadClipboardFormatText(XmlSpreadsheetFormatId), rows, marker);
}
