// The item kinds of the item list: genre, track and disc pairs, texts, links
// and integers. Each writes one item payload.
#include "common/streamroutines.h"
#include "platform/strutils.h"
#include "settings/genreservices.h"
#include "tag/mp4/atomtable.h"
#include "tag/mp4/mp4writer.h"
#include "tag/mp4/tagmp4.h"

void WriteItemPayloadHead(TStream& payload, quint32 dataType)
{
    WriteStreamInt(payload, 0, 1, true);
    WriteStreamInt(payload, dataType, 3, true);
    WriteStreamZeros(payload, 4);
}

qint64 ItemTextToInt64(const QString& text)
{
    qint64 value = 0;
    if (TryStrToInt64(text, value)) return value;
    // Unsigned values above the signed range, as an 8-byte item is shown.
    bool ok = false;
    const QString t = TrimLeft(text);
    const quint64 u = t.startsWith(QLatin1Char('+')) ? 0 : t.toULongLong(&ok, 10);
    return ok && !t.isEmpty() && t[0].isDigit() ? qint64(u) : 0;
}

void TMP4FileWriteThread::WriteGenreItem(QString& name, const QString& value, QString& fieldName,
                                         TMemoryStream& payload, TStringList& nero)
{
    nero.Add(fieldName + QLatin1Char('=') + GenreHooks::GenreToNiceGenre(value));
    fieldName.clear();
    // "(n)" is a reference to genre n, stored as "gnre" n + 1. A reference
    // whose inside is no number, or a number no "gnre" code can hold, would
    // become another genre (or none) there; it is kept as text instead.
    if (value.size() >= 3 && value.startsWith(QLatin1Char('(')) && value.endsWith(QLatin1Char(')'))) {
        int n = 0;
        if (TryStrToInt(value.mid(1, value.size() - 2), n) && n >= 0 && n <= 65534) {
            name = QStringLiteral("gnre");
            WriteItemPayloadHead(payload, 0);
            WriteStreamInt(payload, quint32(n + 1), 2, true);
            return;
        }
    }
    name = QStringLiteral("\u00A9gen");
    WriteItemPayloadHead(payload, 1);
    TagObject->WriteAtomText(value, TEncoding::UTF8(), &payload, 0, 0);
}

void TMP4FileWriteThread::WriteNumberPairItem(const QString& name, const QString& value, QString& fieldName,
                                              TMemoryStream& payload, TStringList& nero)
{
    QString numberText = value;
    int total = 0;
    const qsizetype slash = value.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        total = StrToIntDef(value.mid(slash + 1), 0);
        numberText = value.left(slash);
    }
    const quint16 number16 = quint16(StrToIntDef(numberText, 0)), total16 = quint16(total);
    WriteItemPayloadHead(payload, 0);
    WriteStreamZeros(payload, 2);
    WriteStreamInt(payload, number16, 2, true);
    WriteStreamInt(payload, total16, 2, true);
    const bool track = name == QLatin1String("trkn");
    if (track) WriteStreamZeros(payload, 2);
    nero.Add((track ? QStringLiteral("track=") : QStringLiteral("disc=")) + QString::number(number16));
    if (total16 != 0)
        nero.Add((track ? QStringLiteral("totaltracks=") : QStringLiteral("totaldiscs=")) + QString::number(total16));
    fieldName.clear();
}

void TMP4FileWriteThread::WriteTextItem(const QString& value, TMemoryStream& payload, const QByteArray& raw)
{
    WriteItemPayloadHead(payload, 1);
    // Written whole: a text the user did not touch must come back as it was,
    // whatever its length.
    if (!raw.isEmpty()) payload.WriteBytes(raw);
    else TagObject->WriteAtomText(value, TEncoding::UTF8(), &payload, 0, 0);
}

void TMP4FileWriteThread::WriteLinkItem(const QString& value, TMemoryStream& payload)
{
    WriteItemPayloadHead(payload, 0);
    TagObject->WriteAtomText(value, TagObject->Latin1Encoding, &payload, 0, 0);
}

void TMP4FileWriteThread::WriteIntegerItem(const QString& name, const QString& value, int width,
                                           TMemoryStream& payload)
{
    qint64 number = ItemTextToInt64(value);
    if (name == QLatin1String("stik")) {
        // The media kind is shown by name; a kind the table does not name is
        // shown as its number and so written back as it was.
        const int kind = GetMP4MediaKindNumber(value);
        if (kind != 0 || value == GetMP4MediaKindName(0)) number = kind;
    }
    WriteItemPayloadHead(payload, 21);
    WriteStreamInt64(payload, quint64(number), width, true);
}
