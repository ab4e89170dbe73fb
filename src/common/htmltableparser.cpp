#include "common/htmltableparser.h"

#include <QRegularExpression>
#include <QStringList>

#include "common/clipboardformats.h"
#include "common/htmlentities.h"

namespace {

// The four table words, in upper case when the markup has an upper-case table
// body ("<TBODY>...</TBODY>"), else in lower case.
struct TagWords {
    QString rowStart = QStringLiteral("<TR>");
    QString rowEnd = QStringLiteral("</TR>");
    QString lineBreak = QStringLiteral("<BR>");
    QString cellEnd = QStringLiteral("</TD>");

    void toLower()
    {
        rowStart = rowStart.toLower();
        rowEnd = rowEnd.toLower();
        lineBreak = lineBreak.toLower();
        cellEnd = cellEnd.toLower();
    }
};

// Merged cells: HTML allows at most 1000 columns and 65534 rows per span; the
// padding they cause stops at kMaxColumns so that a crafted span cannot blow up
// the rows.
const int kMaxColSpan = 1000;
const int kMaxRowSpan = 65534;
const int kMaxColumns = 1024;

struct CellSpan {
    int cols = 1;
    int rows = 1;
};

// The whole-number value of an attribute inside one tag, or `def`.
int tagAttribute(QStringView tag, QStringView name, int def, int max)
{
    qsizetype at = 0;
    while ((at = tag.indexOf(name, at, Qt::CaseInsensitive)) >= 0) {
        qsizetype i = at + name.size();
        const bool wordStart = at > 0 && (tag[at - 1].isSpace() || tag[at - 1] == u'"' || tag[at - 1] == u'\'');
        while (i < tag.size() && tag[i].isSpace()) ++i;
        if (!wordStart || i >= tag.size() || tag[i] != u'=') {
            at = i;
            continue;
        }
        ++i;
        while (i < tag.size() && (tag[i].isSpace() || tag[i] == u'"' || tag[i] == u'\'')) ++i;
        qint64 value = 0;
        qsizetype digits = 0;
        while (i < tag.size() && tag[i].isDigit() && tag[i].unicode() < 128) {
            value = std::min<qint64>(value * 10 + (tag[i].unicode() - u'0'), max);
            ++i;
            ++digits;
        }
        return digits > 0 && value >= 1 ? int(value) : def;
    }
    return def;
}

// The span of a cell from its start tag: the last "<td" in the cell's markup.
CellSpan cellSpan(const QString& cell)
{
    static const QRegularExpression tdTag(QStringLiteral("<td(?=[\\s>/])[^>]*>?"),
                                          QRegularExpression::CaseInsensitiveOption);
    CellSpan span;
    QStringView tag;
    for (auto it = tdTag.globalMatch(cell); it.hasNext();) tag = it.next().capturedView();
    if (tag.isEmpty()) return span;
    span.cols = tagAttribute(tag, u"colspan", 1, kMaxColSpan);
    span.rows = tagAttribute(tag, u"rowspan", 1, kMaxRowSpan);
    return span;
}

// Removes the tags: from each "<" through the next ">". A "<" without a ">"
// behind it, and the rest of the text after it, stay as text.
QString removeTags(const QString& s)
{
    QString out;
    out.reserve(s.size());
    qsizetype from = 0;
    while (from < s.size()) {
        const qsizetype lt = s.indexOf(u'<', from);
        const qsizetype gt = lt < 0 ? -1 : s.indexOf(u'>', lt);
        if (gt < 0) {
            out += QStringView(s).mid(from);
            break;
        }
        out += QStringView(s).mid(from, lt - from);
        from = gt + 1;
    }
    return out;
}

// Cells of the rows above that reach down into the coming rows (rowspan), per
// column: how many more rows each column is taken.
class RowSpans {
public:
    // Lays out one row's cells: empty cells where a cell above reaches into this
    // row, and empty cells after a cell that spans several columns.
    QString layOut(const QStringList& cells, const QList<CellSpan>& spans)
    {
        QStringList out;
        int col = 0;
        for (qsizetype k = 0; k < cells.size(); ++k) {
            skipTaken(out, col);
            out.append(cells[k]);
            const CellSpan span = spans[k];
            for (int c = 0; c < span.cols && col < kMaxColumns; ++c) {
                if (c > 0) out.append(QString());
                take(col, span.rows - 1);
                ++col;
            }
        }
        // Columns taken from above behind the row's last cell.
        int last = int(FRemaining.size()) - 1;
        while (last >= col && FRemaining[last] == 0) --last;
        while (col <= last) {
            if (FRemaining[col] > 0) --FRemaining[col];
            out.append(QString());
            ++col;
        }
        return out.join(u'\t');
    }

private:
    QList<int> FRemaining;

    void skipTaken(QStringList& out, int& col)
    {
        while (col < FRemaining.size() && FRemaining[col] > 0) {
            --FRemaining[col];
            out.append(QString());
            ++col;
        }
    }
    void take(int col, int rows)
    {
        if (rows <= 0 && col >= FRemaining.size()) return;
        if (col >= FRemaining.size()) FRemaining.resize(col + 1, 0);
        FRemaining[col] = rows;
    }
};

// Replaces every occurrence, ignoring letter case, left to right; the inserted
// text is not searched again.
void replaceAllNoCase(QString& s, const QString& from, const QString& to)
{
    s.replace(from, to, Qt::CaseInsensitive);
}

// One table row from its piece of markup (everything up to and including its row
// end).
QString cleanRow(QString piece, const TagWords& w, const QString& marker, RowSpans& spans)
{
    // Spaces next to tags are layout, not cell text.
    static const QRegularExpression spacesBeforeTag(QStringLiteral(" +<"));
    static const QRegularExpression spacesAfterTag(QStringLiteral("> +"));
    piece.replace(spacesBeforeTag, QStringLiteral("<"));
    piece.replace(spacesAfterTag, QStringLiteral(">"));
    piece.remove(u'\t');
    piece.remove(QStringLiteral("\r\n"));
    // A line break standing alone between two tags is an empty cell's filler.
    replaceAllNoCase(piece, u'>' + w.lineBreak + u'<', QStringLiteral("><"));
    replaceAllNoCase(piece, w.cellEnd + w.rowEnd, QString());
    replaceAllNoCase(piece, w.rowEnd, QString());
    replaceAllNoCase(piece, w.rowStart, QString());

    const QStringList rawCells = piece.split(w.cellEnd, Qt::KeepEmptyParts, Qt::CaseInsensitive);
    QStringList cells;
    QList<CellSpan> cellSpans;
    for (QString cell : rawCells) {
        cellSpans.append(cellSpan(cell));
        replaceAllNoCase(cell, w.lineBreak, marker);
        cells.append(DecodeHtmlEntities(removeTags(cell)));
    }
    return spans.layOut(cells, cellSpans);
}

} // namespace

QString ParseHtmlTableText(const QString& html, TStringList& rows, const QString& marker)
{
    QString text = html;
    TagWords words;
    static const QString bodyStart = QStringLiteral("<TBODY>");
    if (const qsizetype at = text.indexOf(bodyStart); at >= 0) text.remove(0, at + bodyStart.size());
    if (const qsizetype at = text.indexOf(QStringLiteral("</TBODY>")); at >= 0) {
        text.truncate(at);
    } else {
        words.toLower();
        static const QString headEnd = QStringLiteral("</head>");
        if (const qsizetype at2 = text.indexOf(headEnd); at2 >= 0) text.remove(0, at2 + headEnd.size());
        if (const qsizetype at2 = text.indexOf(QStringLiteral("</body>")); at2 >= 0) text.truncate(at2);
    }

    rows.Clear();
    RowSpans spans;
    qsizetype pos = 0;
    qsizetype end;
    while ((end = text.indexOf(words.rowEnd, pos)) >= 0) {
        const qsizetype next = end + words.rowEnd.size();
        rows.Add(cleanRow(text.mid(pos, next - pos), words, marker, spans));
        pos = next;
    }
    return rows.Text();
}

QString ParseHtmlClipboardTable(TStringList& rows, const QString& marker)
{
    return ParseHtmlTableText(ReadClipboardFormatText(HtmlFormatId), rows, marker);
}
