// Preparing the tag lines for a save: one value under several item names, and
// joined values split into one line per entry.
#include "common/delimitedtext.h"
#include "common/streamroutines.h"
#include "platform/strutils.h"
#include "tag/mp4/tagmp4.h"

void TVkTagMP4::SetValues(const QString& names, const QString& value)
{
    if (names.isEmpty()) return;
    for (const QString& name : names.split(QLatin1Char('|')))
        if (SetNameValue(Tags, name, value, QString(), false)) Modified = true;
}

void TVkTagMP4::SplitMultiValues(const QString& delimiter, const TStringList* keepLineBreaks)
{
    TStringList lines, pieces;
    for (int i = 0; i < Tags.Count(); ++i) {
        const QString name = Tags.Names(i);
        if (name.isEmpty()) continue;
        QString value = Tags.ValueFromIndex(i);
        // The chapter list holds one chapter per line: it stays one value, as
        // does an item the save writes back as it was read.
        if (name == QLatin1String("chpl") || !ItemAtomsAsRead(i).isEmpty()) {
            lines.Add(Tags[i]);
            continue;
        }
        if (value.contains(QLatin1Char('\n')) && !(keepLineBreaks && keepLineBreaks->IndexOf(name) >= 0)) {
            value.replace(QLatin1String("\r\n"), delimiter);
            value.replace(QLatin1Char('\n'), delimiter);
        }
        SplitDelimitedText(value, pieces, delimiter, QChar());
        for (int k = 0; k < pieces.Count(); ++k) lines.Add(name + QLatin1Char('=') + Trim(pieces[k]));
    }
    Tags.Assign(lines);
}

quint32 TVkTagMP4::WriteAtomText(const QString& text, const TEncoding* encoding, TStream* destination,
                                 quint32 maxLength, quint16 countWidth)
{
    QString copy = text;
    if (maxLength != 0 && quint32(copy.size()) > maxLength) copy.truncate(qsizetype(maxLength));
    // A byte count must hold the bytes that follow it: cut the text (never
    // inside a surrogate pair) until its encoded form fits.
    if (countWidth > 0 && countWidth < 8) {
        const quint64 limit = (quint64(1) << (8 * countWidth)) - 1;
        auto bytes = [&](qsizetype n) {
            return quint64(WriteStreamText(copy.left(n), encoding, nullptr, 0, true, &WorkStream, &WorkList, false));
        };
        if (bytes(copy.size()) > limit) {
            qsizetype low = 0, high = copy.size();
            while (low < high) {
                const qsizetype mid = (low + high + 1) / 2;
                if (bytes(mid) <= limit) low = mid;
                else high = mid - 1;
            }
            if (low > 0 && copy[low - 1].isHighSurrogate()) --low;
            copy.truncate(low);
        }
    }
    return quint32(WriteStreamText(copy, encoding, destination, countWidth, true, &WorkStream, &WorkList, false));
}
