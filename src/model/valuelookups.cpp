#include "model/valuelookups.h"
#include "model/framerelations.h"
#include "model/taglist.h"

#include <QDateTime>
#include <QLocale>
#include <iterator>

QString GetFirstValue(const TTagList& model, const QString& keys)
{
    if (keys.isEmpty()) return QString();
    for (const QString& key : keys.split(QChar('|'))) {
        if (key.isEmpty()) continue;
        const QString v = model.Values(key);
        if (!v.isEmpty()) return v;
    }
    return QString();
}

QString GetFrameValueOrRelated(const TTagList& model, const QString& id)
{
    QString r = GetFirstValue(model, GetRelatedSortFrames(id));
    if ((id == QLatin1String("TORY") || id == QLatin1String("TYER")) && r.size() > 4) r.truncate(4);
    return r;
}

QString GetAlbumKey(const TTagList& model, bool withDisc)
{
    static constexpr QStringView names[] = {u"TPE2", u"TSO2", u"TALB", u"TPOS"};
    QString v[std::size(names)];
    // Read from the record when the lines are not made yet: the album runs
    // ask every row of a table for its key.
    if (!model.PeekValues(names, v))
        for (size_t k = 0; k < std::size(names); ++k) v[k] = model.Values(names[k].toString());
    QString r = AlbumKeyOf(v[0], v[1], v[2]);
    if (withDisc) r += QChar('#') + v[3];
    return r;
}

QString AlbumKeyOf(QStringView tpe2, QStringView tso2, QStringView talb)
{
    const QStringView artist = tpe2.isEmpty() ? tso2 : tpe2;
    QString key;
    key.reserve(artist.size() + 1 + talb.size());
    return key.append(artist).append(QLatin1Char('#')).append(talb);
}

TDateTime TTagList::GetDateTimeValue(const QString& key) const
{
    const QString text = Values(key).trimmed();
    if (text.isEmpty()) return 0;
    const QLocale system = QLocale::system();
    const QString date = system.dateFormat(QLocale::ShortFormat);
    const QString time = system.timeFormat(QLocale::LongFormat);
    // The system's own forms first, then the form of the time-stamp values.
    const QString formats[] = {date + QChar(' ') + time, date, QStringLiteral("yyyy/M/d H:m:s"),
                               QStringLiteral("yyyy/M/d H:m"), QStringLiteral("yyyy/M/d")};
    for (const QString& f : formats) {
        const QDateTime dt = QDateTime::fromString(text, f);
        if (!dt.isValid()) continue;
        // Counted from the wall-clock fields, so that no zone rule moves the value.
        return double(QDate(1899, 12, 30).daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    return 0;
}

int TTagList::GetIntValue(const QString& key) const
{
    bool ok = false;
    const int v = Values(key).toInt(&ok, 10);
    return ok ? v : 0;
}
