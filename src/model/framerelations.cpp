/*
 * Small helpers over frame ids and text. Two fixed tables, built once on first call, give the
 * frames related to a frame id and the frames a sort frame sorts. The other functions reshape
 * text: they match date-time separators to a sample, trim plain spaces, flatten a string list and
 * test membership in a "|"-separated list.
 */
#include "model/framerelations.h"
#include "platform/strutils.h"

#include <QHash>

QString GetRelatedSortFrames(const QString& id)
{
    static const QHash<QString, QString> related{
        {QStringLiteral("TSOT"), QStringLiteral("|TIT2")},
        {QStringLiteral("TSO2"), QStringLiteral("|TPE2|TSOP|TPE1")},
        {QStringLiteral("TPE2"), QStringLiteral("|TSO2|TPE1|TSOP")},
        {QStringLiteral("TSOP"), QStringLiteral("|TPE1|TSO2|TPE2")},
        {QStringLiteral("TSOC"), QStringLiteral("|TCOM")},
        {QStringLiteral("TSOA"), QStringLiteral("|TALB")},
        {QStringLiteral("TORY"), QStringLiteral("|TDOR|TYER|TDRC")},
        {QStringLiteral("TYER"), QStringLiteral("|TDRC|TORY|TDOR")},
        {QStringLiteral("TDOR"), QStringLiteral("|TORY|TDOR|TYER|TDRC")},
        {QStringLiteral("TDRC"), QStringLiteral("|TYER|TORY|TDOR")},
        {QStringLiteral("IPLS"), QStringLiteral("|TIPL|TMCL")},
        {QStringLiteral("TIPL"), QStringLiteral("|IPLS")},
        {QStringLiteral("TMCL"), QStringLiteral("|IPLS")},
    };
    // An id with no entry gets an empty suffix and comes back alone: "TIT2" gives "TIT2", while
    // "TSOA" gives "TSOA|TALB".
    return id + related.value(id);
}

QString GetSortBaseFrame(const QString& id)
{
    static const QHash<QString, QString> base{
        {QStringLiteral("TSOT"), QStringLiteral("TIT2")}, {QStringLiteral("TSO2"), QStringLiteral("TPE2|TPE1")},
        {QStringLiteral("TSOP"), QStringLiteral("TPE1")}, {QStringLiteral("TSOC"), QStringLiteral("TCOM")},
        {QStringLiteral("TSOA"), QStringLiteral("TALB")},
    };
    return base.value(id);
}

QString MatchDateTimeSeparators(const QString& text, const QString& sample)
{
    // Both separator positions must exist in the sample; a shorter sample leaves the text as it
    // is.
    if (sample.size() < 11) return text;
    QString r = text;
    const QChar dateSep = sample[4];
    if (dateSep == QChar('/')) r.replace(QChar('-'), QChar('/'));
    else r.replace(QChar('/'), dateSep);
    const QChar dtSep = sample[10];
    if (dtSep == QChar(' ')) {
        // Only the first "T" or "t" becomes a space. With sample "2020-01-02 03:04:05", the text
        // "2020/01/02T03:04" turns into "2020-01-02 03:04".
        const qsizetype p = r.indexOf(QChar('T'), 0, Qt::CaseInsensitive);
        if (p >= 0) r[p] = QChar(' ');
    } else {
        const qsizetype p = r.indexOf(QChar(' '));
        if (p >= 0) r[p] = dtSep;
    }
    return r;
}

QString TrimSpaces(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (e > 0 && text[e - 1] == QChar(' ')) --e;
    while (b < e && text[b] == QChar(' ')) ++b;
    return text.mid(b, e - b);
}

QString StringsToTrimmedText(const TStringList& list)
{
    QString t = list.Text();
    // Only one trailing LF or CR LF is removed, and inner line breaks survive the trim.
    if (t.endsWith(QChar('\n'))) {
        t.chop(1);
        if (t.endsWith(QChar('\r'))) t.chop(1);
    }
    return TrimSpaces(t);
}

bool PipeListContains(const QString& list, const QString& name)
{
    // An empty list holds no items, so even an empty name is not found in it.
    if (list.isEmpty()) return false;
    for (const QString& item : list.split(QChar('|')))
        if (SameText(item, name)) return true;
    return false;
}
