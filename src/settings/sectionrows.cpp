#include "settings/sectionrows.h"

#include "common/delimitedtext.h"
#include "platform/memini.h"
#include "platform/stringlist.h"

namespace {

const QString kCount = QStringLiteral("Count");
const QString kCurrent = QStringLiteral("Current");
const QString kEscapeMarker = QStringLiteral("BackslashEscapes");
const QString kCrLf = QStringLiteral("\r\n");
const QString kEscapedBreak = QStringLiteral("\\n");

// The name=value lines of a section as a lookup table, built in one pass, so
// that reading N rows costs N lookups and not N searches of the section.
QHash<QString, QString> sectionValues(const TMemIniFile& ini, const QString& section)
{
    TStringList lines;
    ini.ReadSectionValues(section, lines);
    QHash<QString, QString> values;
    values.reserve(lines.Count());
    for (int i = 0; i < lines.Count(); ++i) {
        const QString name = lines.Names(i).toLower();
        if (!name.isEmpty() && !values.contains(name)) values.insert(name, lines.ValueFromIndex(i));
    }
    return values;
}

// "Count" as stored, or -1 when it is missing, not a number or beyond what
// this program ever writes (a damaged file: the keys present decide instead).
int storedCount(const TMemIniFile& ini, const QString& section)
{
    const int count = ini.ReadInteger(section, kCount, -1);
    return count > kMaxStoredCount ? -1 : count;
}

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

void LoadStringsFromIni(const TMemIniFile& ini, QStringList& list, const QString& section)
{
    list.clear();
    const QHash<QString, QString> values = sectionValues(ini, section);
    int count = storedCount(ini, section);
    if (count < 0) {
        count = 0;
        while (count < kMaxStoredCount && !values.value(QString::number(count)).isEmpty()) ++count;
    }
    list.reserve(count);
    for (int i = 0; i < count; ++i) list.append(StripQuotes(values.value(QString::number(i)), QChar('"')));
}

void SaveStringsToIni(TMemIniFile& ini, const QStringList& list, const QString& section, bool quote)
{
    ini.WriteInteger(section, kCount, int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        QString item = list[i];
        // Loading strips one quoted field's quotes, so an item that is itself
        // one quoted field is written quoted: it then reads back unchanged.
        if (quote || StripQuotes(item, QChar('"')) != item)
            item = QChar('"') + item.replace(QChar('"'), QStringLiteral("\"\"")) + QChar('"');
        ini.WriteString(section, QString::number(i), item);
    }
}

TStoredGridRows::TStoredGridRows(const TMemIniFile& ini, const QString& section)
    : FIni(ini), FSection(section), FValues(sectionValues(ini, section))
{
    FEscaped = FValues.value(kEscapeMarker.toLower()) == QLatin1String("1");
    FCount = ini.ReadInteger(section, kCount, -1);
    // Exactly -1 (or no usable number) counts the keys; other negative counts
    // stay for the caller, which treats them as too few rows.
    if (FCount == -1 || FCount > kMaxStoredCount) {
        FCount = FValues.contains(QStringLiteral("1")) ? 1 : 0;
        while (FCount < kMaxStoredCount && FValues.contains(QString::number(FCount))) ++FCount;
    }
}

QStringList TStoredGridRows::Row(int row) const
{
    QStringList cells = CommaTextToList(FValues.value(QString::number(row)));
    for (QString& cell : cells) cell = FEscaped ? UnescapeGridCell(cell) : cell.replace(kEscapedBreak, kCrLf);
    return cells;
}

int TStoredGridRows::Current(int def) const
{
    return FIni.ReadInteger(FSection, kCurrent, def);
}

void WriteGridRowsHead(TMemIniFile& ini, const QString& section, int rowCount, int current)
{
    ini.WriteInteger(section, kCount, rowCount);
    ini.WriteInteger(section, kCurrent, current);
    ini.WriteInteger(section, kEscapeMarker, 1);
}

void WriteGridRow(TMemIniFile& ini, const QString& section, int row, const QStringList& cells)
{
    QStringList escaped;
    escaped.reserve(cells.size());
    for (const QString& cell : cells) escaped.append(EscapeGridCell(cell));
    ini.WriteString(section, QString::number(row), ListToCommaText(escaped));
}

QString EscapeGridCell(const QString& cell)
{
    QString out;
    out.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell[i];
        if (c == QLatin1Char('\\')) out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\r') && i + 1 < cell.size() && cell[i + 1] == QLatin1Char('\n')) out += kEscapedBreak, ++i;
        else if (c == QLatin1Char('\r')) out += QLatin1String("\\r");
        else if (c == QLatin1Char('\n')) out += QLatin1String("\\l");
        else if (c == QChar(0)) out += QLatin1String("\\0");
        else out += c;
    }
    return out;
}

QString UnescapeGridCell(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        switch (text[i + 1].unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case 'n': out += kCrLf; break;
        case 'r': out += QLatin1Char('\r'); break;
        case 'l': out += QLatin1Char('\n'); break;
        case '0': out += QChar(0); break;
        default: out += c; continue;   // not an escape: the backslash stays, the next character follows
        }
        ++i;
    }
    return out;
}
