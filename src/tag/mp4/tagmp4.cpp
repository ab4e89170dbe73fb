#include "tag/mp4/tagmp4.h"

#include "common/delimitedtext.h"
#include "common/streamroutines.h"
#include "platform/exceptions.h"
#include "tag/mp4/atoms.h"
#include "tag/mp4/mp4numbers.h"
#include "tag/mp4/mp4writer.h"

#include <cmath>

TVkTagMP4::TVkTagMP4() : Latin1Encoding(TEncoding::Latin1()) {}

TVkTagMP4::~TVkTagMP4()
{
    Chapters.Clear();
    Tags.Clear();
    Pictures.clear();
}

bool TVkTagMP4::SetFileName(const QString& name)
{
    if (!FileName.isEmpty()) return false;
    FileName = name;
    Tags.Clear();
    RawTexts.clear();
    RepeatedItems.clear();
    Chapters.Clear();
    DeletePictures();
    TrackIds.clear();
    ChapterTrackId = 0;
    Modified = false;
    CodecInfoText = QStringLiteral("N/A");
    SamplingRateText = QStringLiteral("N/A");
    Channels = 0;
    DurationMs[0] = DurationMs[1] = 0;
    Bitrate[0] = Bitrate[1] = 0;
    return true;
}

bool TVkTagMP4::LoadFromFile(int LoadMode, bool PreferApple, TFileStream* opened)
{
    if (FileName.isEmpty()) return false;
    std::unique_ptr<TFileStream> own;
    TFileStream* file = opened;
    try {
        if (!file) {
            own = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
            file = own.get();
        }
    } catch (const EFOpenError&) {
        if (LoadMode != 2) return false;
        // While the writer swaps files the original may be gone for a moment;
        // the new file beside it holds the same pictures.
        try {
            own = std::make_unique<TFileStream>(FileName + QStringLiteral(".new_mp4"), fmOpenRead | fmShareDenyNone);
            file = own.get();
        } catch (const EFOpenError&) {
            return false;
        }
    }
    FileSize = file->Size();
    TMemoryStream moov;
    ReadTopLevelAtoms(LoadMode, moov, *file);
    if (LoadMode == 2) {
        own.reset();   // closed before the pictures are decoded
        file = nullptr;
    }

    ReadItemList(moov, LoadMode == 2);
    if (LoadMode == 2) return true;

    ReadMovieHeader(moov);
    DurationMs[0] = DurationMs[1] = 0;
    Bitrate[0] = Bitrate[1] = 0;
    ChapterDataOffset = 0;
    // Mode 1 prepares a save: the writer rebuilds the chapter track, the Nero
    // chapter list and the Nero tag atom from the tag lines alone, so all of
    // them are read in full here too. A save that changes only the pictures
    // keeps them.
    ReadTracks(moov, file);
    own.reset();
    ReadNeroData(moov, PreferApple);
    return true;
}

bool TVkTagMP4::Save(void* owner, int index)
{
    TMP4FileWriteThread::StartSave(this, owner, index);
    return true;
}

void TVkTagMP4::DeletePictures()
{
    while (!Pictures.empty()) {
        UdtaSize -= quint32(Pictures.back()->Data.Bytes().size()) + 8u;
        Pictures.pop_back();
    }
    Modified = true;
}

QString TVkTagMP4::GetFirstValue(const QString& names) const
{
    // Each name of the "|"-separated list in turn (empty ones too), looked up
    // without copying it.
    for (qsizetype from = 0;;) {
        const qsizetype bar = names.indexOf(QLatin1Char('|'), from);
        const int i = Tags.IndexOfName(QStringView(names).mid(from, bar < 0 ? names.size() - from : bar - from));
        if (i >= 0) {
            QString v = Tags.ValueFromIndex(i);
            if (!v.isEmpty()) return v;
        }
        if (bar < 0) return QString();
        from = bar + 1;
    }
}

void TVkTagMP4::JoinMultiValues(const QString& delimiter)
{
    // Nearly always each name has one line with a value: then nothing joins,
    // and the list keeps the index of its names for the lookups that follow.
    if (Tags.EveryLineUniquelyNamed()) return;
    TStringList joined;
    // Names that differ only in case (taggers differ in the case of freeform
    // names) are items of their own: only the lines of one exact name join.
    joined.SetCaseSensitive(true);
    if (delimiter.isEmpty()) {
        // Each value replaces the one before (an empty one removes the line):
        // no value grows, so setting them one by one stays linear.
        joined.IndexNames();
        for (int i = 0; i < Tags.Count(); ++i) {
            const QString name = Tags.Names(i);
            if (!name.isEmpty()) SetNameValue(joined, name, Tags.ValueFromIndex(i), delimiter, false);
        }
    } else {
        // The first non-empty value of a name makes its line; every later one
        // is appended after the delimiter. Each joined value is built once, in
        // place, so an item with many values costs time in proportion to them.
        QList<QString> lines;
        QHash<QString, qsizetype> lineOfName;
        for (int i = 0; i < Tags.Count(); ++i) {
            const QString name = Tags.Names(i);
            if (name.isEmpty()) continue;
            const auto at = lineOfName.constFind(name);
            if (at != lineOfName.constEnd()) {
                lines[*at] += delimiter;
                lines[*at] += Tags.ValueFromIndex(i);
            } else if (const QString value = Tags.ValueFromIndex(i); !value.isEmpty()) {
                lineOfName.insert(name, lines.size());
                lines.append(name + joined.NameValueSeparator + value);
            }
        }
        for (const QString& line : lines) joined.Add(line);
        for (auto it = RepeatedItems.begin(); it != RepeatedItems.end(); ++it) {
            const auto at = lineOfName.constFind(it.key());
            if (at != lineOfName.constEnd()) it->Line = lines[*at];
        }
    }
    Tags.Assign(joined);
    Tags.SetCaseSensitive(false);
    Tags.IndexNames();
}

QByteArray TVkTagMP4::ItemAtomsAsRead(int index) const
{
    if (RepeatedItems.isEmpty()) return QByteArray();
    const auto it = RepeatedItems.constFind(Tags.Names(index));
    return it != RepeatedItems.constEnd() && !it->Line.isEmpty() && it->Line == Tags[index] ? it->Atoms : QByteArray();
}

quint32 TVkTagMP4::GetPlayLength() const
{
    quint64 ms = SaturatedInteger<quint32>(DurationMs[0]);
    if (ms == 0) ms = SaturatedInteger<quint32>(DurationMs[1]);
    return quint32((ms + 500u) / 1000u);
}

namespace {
// "n:ss" below an hour, else "h:nn:ss"; fractions of a second dropped and
// whole days wrapped, as a time of day would show them.
QString ClockText(double ms)
{
    const qint64 s = ms > 0 ? SaturatedInteger<qint64>(ms / 1000.0) : 0;
    const qint64 h = s / 3600 % 24, n = s / 60 % 60, sec = s % 60;
    if (ms < 3600000.0) return QString::asprintf("%lld:%02lld", n, sec);
    return QString::asprintf("%lld:%02lld:%02lld", h, n, sec);
}

QString Kilo(quint32 bits) { return QString::number((quint64(bits) + 500) / 1000); }
} // namespace

QString TVkTagMP4::GetDurationText() const
{
    const double d = DurationMs[0], a = DurationMs[1];
    if (a > 0 && d > 0) {
        const qint32 diff = SaturatedInteger<qint32>(a - d);
        const char* sign = diff > 0 ? " (u:+" : diff < 0 ? " (u:-" : " (u: ";
        const qint64 abs = std::llabs(qint64(diff));
        return ClockText(d) + QLatin1String(sign) + QString::asprintf("%lld.%03lld)", abs / 1000, abs % 1000);
    }
    if (d < 0.001) return ClockText(a);
    return ClockText(d);
}

QString TVkTagMP4::GetBitrateText() const
{
    QString text;
    if (Bitrate[1] != 0) text = Kilo(Bitrate[1]) + QLatin1Char('k');
    if (Bitrate[0] != 0) text = QStringLiteral("a:") + text + QStringLiteral(", v:") + Kilo(Bitrate[0]) + QLatin1Char('k');
    return text;
}

mp4METADATA_PICTURE* TVkTagMP4::GetPicture(int index)
{
    if (index < 0 || index >= PictureCount()) {
        Pictures.push_back(std::make_unique<mp4METADATA_PICTURE>());
        return Pictures.back().get();
    }
    return Pictures[size_t(index)].get();
}

void TVkTagMP4::AddPicture(mp4METADATA_PICTURE* picture)
{
    Pictures.emplace_back(picture);
}

QString TVkTagMP4::GetPictureInfoText() const
{
    QStringList texts;
    for (const auto& p : Pictures) texts << p->GetInfoText();
    return texts.join(QLatin1Char('\n'));
}

QString TVkTagMP4::ReadText(TStream& stream, qint64 count, const TEncoding* encoding, qint64 limit)
{
    if (count < 0 || count > limit - stream.Position() || count > stream.Remaining() || count > INT32_MAX)
        throw EReadError(QStringLiteral("MP4: a text of %1 bytes at offset %2 runs past the end of its atom")
                             .arg(count)
                             .arg(stream.Position()));
    return ReadStreamBytesAsText(stream, qint32(count), encoding, &WorkStream, &WorkList);
}

void TVkTagMP4::SetChapterLine()
{
    // Every chapter line followed by CR LF; no chapters removes the line.
    Tags.SetValues(QStringLiteral("chpl"), Chapters.Text());
}
