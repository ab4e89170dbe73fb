#include "settings/optiongrid.h"

#include "common/delimitedtext.h"
#include "platform/memini.h"
#include "platform/stringlist.h"
#include "platform/strutils.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// A count read from the file beyond this is taken as this: no settings list or
// grid comes near it, and a damaged file must not make us allocate without end.
constexpr int kMaxStoredCount = 10000;
const QString kEscapedBreak = QStringLiteral("\\n");

} // namespace

QStringList CommaTextToList(const QString& text)
{
    TStringList l;
    l.SetCommaText(text);
    return l.ToQStringList();
}

QString ListToCommaText(const QStringList& items)
{
    return TStringList::FromQStringList(items).CommaText();
}

void TOptionGrid::SetRowCount(int count)
{
    if (count <= FixedRows) count = FixedRows + 1;
    while (Rows.size() > count) Rows.removeLast();
    while (Rows.size() < count) {
        QStringList row;
        for (int c = 0; c < ColCount; ++c) row.append(QString());
        Rows.append(row);
    }
}

QString TOptionGrid::Cell(int col, int row) const
{
    if (row < 0 || row >= Rows.size() || col < 0 || col >= Rows[row].size()) return QString();
    return Rows[row][col];
}

void TOptionGrid::SetCell(int col, int row, const QString& text)
{
    if (row < 0 || row >= Rows.size() || col < 0 || col >= ColCount) return;
    while (Rows[row].size() < ColCount) Rows[row].append(QString());
    Rows[row][col] = text;
}

void LoadGridRowsFromIni(const TMemIniFile& ini, TOptionGrid& grid, const QString& section, int firstRow)
{
    int count = ini.ReadInteger(section, QStringLiteral("Count"), -1);
    if (count == -1) {
        count = ini.ValueExists(section, QStringLiteral("1")) ? 1 : 0;
        while (ini.ValueExists(section, QString::number(count))) ++count;
    }
    grid.SetRowCount(qMin(count, kMaxStoredCount));
    const int fixed = grid.FixedRows;
    if (fixed >= 0 && fixed < grid.RowCount())
        for (int c = 0; c < grid.ColCount; ++c) grid.SetCell(c, fixed, QString());
    for (int r = firstRow; r < grid.RowCount(); ++r) {
        QStringList fields = CommaTextToList(ini.ReadString(section, QString::number(r), QString()));
        fields.append(QString());
        for (int c = 0; c < fields.size(); ++c)
            grid.SetCell(c, r, QString(fields[c]).replace(kEscapedBreak, kCrLf));
    }
    if (grid.RowCount() > firstRow) grid.FixedRows = firstRow;
}

void SaveGridRowsToIni(TMemIniFile& ini, const TOptionGrid& grid, const QString& section, int firstRow)
{
    ini.WriteInteger(section, QStringLiteral("Count"), grid.RowCount());
    ini.WriteInteger(section, QStringLiteral("Current"), grid.CurrentRow);
    for (int r = firstRow; r < grid.RowCount(); ++r) {
        // Quotes that only the line breaks made necessary go away in the second pass.
        const QString escaped = ListToCommaText(grid.Rows[r]).replace(kCrLf, kEscapedBreak);
        ini.WriteString(section, QString::number(r), ListToCommaText(CommaTextToList(escaped)));
    }
}

void LoadColWidthsFromIni(const TMemIniFile& ini, TOptionGrid& grid, const QString& section, const QString& key)
{
    QStringList current;
    for (int w : grid.ColWidths) current.append(QString::number(w));
    const QStringList fields = CommaTextToList(ini.ReadString(section, key, ListToCommaText(current)));
    for (int i = 0; i < fields.size() && i < grid.ColWidths.size(); ++i)
        grid.ColWidths[i] = StrToIntDef(fields[i], 0);
}

void SaveColWidthsToIni(TMemIniFile& ini, const TOptionGrid& grid, const QString& section, const QString& key)
{
    QStringList widths;
    for (int w : grid.ColWidths) widths.append(QString::number(w));
    ini.WriteString(section, key, ListToCommaText(widths));
}

void LoadStringsFromIni(const TMemIniFile& ini, QStringList& list, const QString& section)
{
    list.clear();
    int count = ini.ReadInteger(section, QStringLiteral("Count"), -1);
    if (count < 0) {
        count = 0;
        while (!ini.ReadString(section, QString::number(count), QString()).isEmpty()) ++count;
    }
    count = qMin(count, kMaxStoredCount);
    for (int i = 0; i < count; ++i)
        list.append(StripQuotes(ini.ReadString(section, QString::number(i), QString()), QChar('"')));
}

void SaveStringsToIni(TMemIniFile& ini, const QStringList& list, const QString& section, bool quote)
{
    ini.WriteInteger(section, QStringLiteral("Count"), int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        QString item = list[i];
        // Loading strips one quoted field's quotes, so an item that is itself
        // one quoted field is written quoted: it then reads back unchanged.
        if (quote || StripQuotes(item, QChar('"')) != item)
            item = QChar('"') + item.replace(QChar('"'), QStringLiteral("\"\"")) + QChar('"');
        ini.WriteString(section, QString::number(i), item);
    }
}
