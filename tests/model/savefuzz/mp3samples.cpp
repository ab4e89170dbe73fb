// MP3 samples: ID3v2.2/2.3/2.4 tags with and without padding, a footer,
// pictures, APE-like trailing tags and ID3v1, over the audio of the plain
// fixture (whose first frame is a Xing header); and damages to the ID3v2 area.
#include "model/savefuzz/samples.h"
#include "support/testsupport.h"

#include <tuple>

namespace {

QByteArray Latin1(const char* s) { return QByteArray(s); }

QByteArray FrameHeader(int major, const TId3Frame& f)
{
    if (major == 2) return f.Id.left(3) + Be(quint64(f.Payload.size()), 3);
    const quint32 n = quint32(f.Payload.size());
    return f.Id.left(4) + (major == 4 ? SyncSafe(n) : Be(n, 4)) + Be(f.Flags, 2);
}

TId3Frame Text(int major, const char* id22, const char* id, const QString& value)
{
    return {major == 2 ? Latin1(id22) : Latin1(id), Id3TextFrame(major, value)};
}

TId3Frame Comment(int major, const QString& value)
{
    return {major == 2 ? Latin1("COM") : Latin1("COMM"), QByteArray(1, '\0') + "eng" + QByteArray(1, '\0') + value.toLatin1()};
}

TId3Frame Picture(int major)
{
    const QByteArray png = ReadAll(FixturePath(QStringLiteral("cover.png")));
    if (major == 2) return {"PIC", QByteArray(1, '\0') + "PNG" + char(3) + "desc" + QByteArray(1, '\0') + png};
    return {"APIC", QByteArray(1, '\0') + "image/png" + QByteArray(1, '\0') + char(3) + "desc" + QByteArray(1, '\0') + png};
}

QList<TId3Frame> Frames(int major, bool picture)
{
    QList<TId3Frame> f{Text(major, "TT2", "TIT2", QStringLiteral("Old Title")),
                       Text(major, "TP1", "TPE1", QStringLiteral("Old Artist")),
                       Text(major, "TAL", "TALB", QStringLiteral("Old Album")),
                       Text(major, "TRK", "TRCK", QStringLiteral("4/9")), Comment(major, QStringLiteral("old comment"))};
    if (major != 2) f.append({"TXXX", QByteArray(1, '\0') + "MOOD" + QByteArray(1, '\0') + "calm"});
    if (picture) f.append(Picture(major));
    return f;
}

// An APE tag with header and footer and one item, as some encoders append.
QByteArray ApeTag()
{
    const QByteArray item = Le(5, 4) + Le(0, 4) + "Title" + QByteArray(1, '\0') + "apeti";
    const auto part = [&](quint32 flags) {
        return QByteArray("APETAGEX") + Le(2000, 4) + Le(quint64(item.size()) + 32, 4) + Le(1, 4) + Le(flags, 4) +
               QByteArray(8, '\0');
    };
    return part(0xA0000000u) + item + part(0x80000000u);
}

// Where the frames of a tag lie: offset of each frame header in the file.
struct TFramePos {
    qint64 At;
    int HeaderSize;
    qint64 Size;
};

int Major(const QByteArray& f) { return f.size() > 3 ? quint8(f[3]) : 0; }

qint64 TagEnd(const QByteArray& f)
{
    if (!f.startsWith("ID3") || f.size() < 10) return 0;
    return 10 + qint64(ReadSyncSafe(f, 6)) + ((Major(f) == 4 && (quint8(f[5]) & 0x10)) ? 10 : 0);
}

QList<TFramePos> FramePositions(const QByteArray& f)
{
    QList<TFramePos> out;
    if (!f.startsWith("ID3")) return out;
    const int major = Major(f);
    const int header = major == 2 ? 6 : 10;
    const qint64 end = std::min<qint64>(10 + ReadSyncSafe(f, 6), f.size());
    qint64 at = 10;
    while (at + header <= end && f[at] != '\0') {
        const qint64 size = major == 2 ? qint64(ReadBe(f, at + 3, 3))
                            : major == 4 ? qint64(ReadSyncSafe(f, at + 4))
                                         : qint64(ReadBe(f, at + 4, 4));
        out.append({at, header, size});
        if (size <= 0 || at + header + size > end) break;
        at += header + size;
    }
    return out;
}

void SetTagSize(QByteArray& f, quint32 size)
{
    const QByteArray s = SyncSafe(size);
    for (int i = 0; i < 4; ++i) f[6 + i] = s[i];
}

void SetFrameSize(QByteArray& f, const TFramePos& p, quint64 size)
{
    const int major = Major(f);
    if (major == 2) PutBe(f, p.At + 3, size, 3);
    else if (major == 4) {
        const QByteArray s = SyncSafe(quint32(size));
        for (int i = 0; i < 4; ++i) f[p.At + 4 + i] = s[i];
    } else PutBe(f, p.At + 4, size, 4);
}

// The padding of the tag: from the end of the last frame to the end of the area.
QPair<qint64, qint64> Padding(const QByteArray& f)
{
    const auto frames = FramePositions(f);
    const qint64 end = std::min<qint64>(10 + ReadSyncSafe(f, 6), f.size());
    qint64 from = 10;
    if (!frames.isEmpty()) from = frames.last().At + frames.last().HeaderSize + frames.last().Size;
    return {std::min(from, end), end};
}

enum Mp3Damage {
    TagSizeHuge, TagSizeIntoAudio, TagSizeSmaller, TagSizeZero, TagSizeNotSyncSafe, FrameSizeHuge, FrameSizeSmaller,
    FrameSizeZero, FrameFlags, HeaderFlags, VersionByte, PaddingRemoved, PaddingGarbage, FrameDuplicated,
    ApeTrailer, Id3v1Damaged, ByteFlips, FileCutInTag, SecondTag, FrameIdGarbage, Mp3DamageCount
};
const char* const kMp3DamageNames[] = {
    "tag-size-huge", "tag-size-into-audio", "tag-size-smaller", "tag-size-zero", "tag-size-not-syncsafe",
    "frame-size-huge", "frame-size-smaller", "frame-size-zero", "frame-flags", "header-flags", "version-byte",
    "padding-removed", "padding-garbage", "frame-duplicated", "ape-trailer", "id3v1-damaged", "byte-flips",
    "file-cut-in-tag", "second-tag", "frame-id-garbage"};

// Unsynchronisation: a zero byte behind every 0xFF that a sync bit pattern
// or a zero follows, and behind a last 0xFF.
QByteArray Unsynchronised(const QByteArray& b)
{
    QByteArray out;
    for (qsizetype i = 0; i < b.size(); ++i) {
        out += b[i];
        if (quint8(b[i]) == 0xFF && (i + 1 == b.size() || quint8(b[i + 1]) >= 0xE0 || b[i + 1] == '\0')) out += '\0';
    }
    return out;
}

// A tag with the unsynchronisation flag set when `unsync`, with an extended
// header when `extended` (not in 2.2): version 2.2 and 2.3 unsynchronise the
// whole body, 2.4 each frame (with the frame's own flag).
QByteArray UnsyncTag(int major, QList<TId3Frame> frames, int padding, bool unsync, bool extended)
{
    QByteArray body;
    if (extended && major == 3) body += Be(6, 4) + Be(0, 2) + Be(quint64(padding), 4);
    if (extended && major == 4) body += SyncSafe(6) + char(1) + char(0);
    for (TId3Frame& f : frames) {
        if (major == 4 && unsync) {
            f.Payload = Unsynchronised(f.Payload);
            f.Flags |= 0x02;
        }
        body += FrameHeader(major, f) + f.Payload;
    }
    body += QByteArray(padding, '\0');
    if (major != 4 && unsync) body = Unsynchronised(body);
    const quint8 flags = (unsync ? 0x80 : 0) | (extended ? 0x40 : 0);
    return QByteArray("ID3") + char(major) + char(0) + char(flags) + SyncSafe(quint32(body.size())) + body;
}

} // namespace

QByteArray Id3TextFrame(int major, const QString& text)
{
    if (major == 4) return QByteArray(1, '\3') + text.toUtf8();
    return QByteArray(1, '\0') + text.toLatin1();
}

QByteArray Id3Tag(int major, const QList<TId3Frame>& frames, int padding, quint8 flags)
{
    QByteArray body;
    for (const TId3Frame& f : frames) body += FrameHeader(major, f) + f.Payload;
    body += QByteArray(padding, '\0');
    QByteArray tag = QByteArray("ID3") + char(major) + char(0) + char(flags) + SyncSafe(quint32(body.size())) + body;
    if (major == 4 && (flags & 0x10)) tag += QByteArray("3DI") + char(4) + char(0) + char(flags) + SyncSafe(quint32(body.size()));
    return tag;
}

QByteArray Mp3Audio()
{
    static const QByteArray audio = ReadAll(FixturePath(QStringLiteral("plain.mp3")));
    return audio;
}

QByteArray Id3v1Tag(const QByteArray& title)
{
    QByteArray t = QByteArray("TAG") + title.left(30).leftJustified(30, '\0') + QByteArray("v1 artist").leftJustified(30, '\0') +
                   QByteArray(30, '\0') + "1999" + QByteArray(28, '\0') + char(0) + char(2) + char(17);
    return t;
}

QList<TSample> Mp3BaseSamples()
{
    QList<TSample> out;
    const QByteArray audio = Mp3Audio();
    const QByteArray v1 = Id3v1Tag("v1 title");
    for (const char* fixture : {"id3v23.mp3", "id3v24_v1.mp3", "plain.mp3"})
        out.append({QString::fromLatin1(fixture), TFormat::Mp3, ReadAll(FixturePath(QString::fromLatin1(fixture)))});
    out.append({"plain+v1", TFormat::Mp3, audio + v1});
    const struct {
        int major, padding;
        bool picture, footer;
        const char* trailer;
    } rows[] = {
        {2, 0, false, false, ""},     {2, 300, true, false, "v1"},  {3, 0, true, false, ""},
        {3, 64, false, false, "ape"}, {3, 2000, true, false, "ape+v1"}, {4, 0, false, false, "v1"},
        {4, 500, true, false, ""},    {4, 0, true, true, "ape+v1"},
    };
    for (const auto& r : rows) {
        QByteArray bytes = Id3Tag(r.major, Frames(r.major, r.picture), r.footer ? 0 : r.padding, r.footer ? 0x10 : 0) + audio;
        const QByteArray trailer = QByteArray(r.trailer);
        if (trailer.startsWith("ape")) bytes += ApeTag();
        if (trailer.endsWith("v1")) bytes += v1;
        out.append({QStringLiteral("v2.%1 pad=%2%3%4%5")
                        .arg(r.major)
                        .arg(r.padding)
                        .arg(r.picture ? QStringLiteral(" pic") : QString())
                        .arg(r.footer ? QStringLiteral(" footer") : QString())
                        .arg(trailer.isEmpty() ? QString() : QStringLiteral(" ") + QString::fromLatin1(trailer)),
                    TFormat::Mp3, bytes});
    }
    // Unsynchronised tags (a Latin-1 "ÿà" and the picture give 0xFF bytes to
    // escape), extended headers, no padding; a tag at the end of the file.
    // (mutagen reads a 2.3 tag with both unsynchronisation and an extended
    // header ten bytes too far, into the audio, and then not unsynchronised.)
    for (const auto& [major, padding, unsync, extended] :
         {std::tuple{2, 0, true, false}, std::tuple{3, 0, false, true}, std::tuple{3, 100, true, false},
          std::tuple{4, 0, true, true}, std::tuple{4, 64, true, false}}) {
        QList<TId3Frame> frames = Frames(major, true);
        frames.append({major == 2 ? "TP2" : "TPE2", QByteArray(1, '\0') + "S\xFF\xE0m \xFF"});
        out.append({QStringLiteral("v2.%1%2 pad=%3%4")
                        .arg(major)
                        .arg(unsync ? " unsync" : "")
                        .arg(padding)
                        .arg(extended ? " extended header" : ""),
                    TFormat::Mp3, UnsyncTag(major, frames, padding, unsync, extended) + audio});
    }
    out.append({"v2.4 tag at the end", TFormat::Mp3, audio + Id3Tag(4, Frames(4, false), 0, 0x10)});
    out.append({"v2.4 tag at the end, v1", TFormat::Mp3, audio + Id3Tag(4, Frames(4, false), 0, 0x10) + v1});
    for (TSample& s : out) s.Audio = audio;
    return out;
}

int Mp3DamageKinds() { return Mp3DamageCount; }
QString Mp3DamageName(int kind) { return QString::fromLatin1(kMp3DamageNames[kind]); }

void ApplyMp3Damage(TSample& s, int kind, TRandom& r)
{
    QByteArray& f = s.Bytes;
    const bool tagged = f.startsWith("ID3") && f.size() >= 10;
    const auto frames = FramePositions(f);
    const qint64 end = TagEnd(f);
    switch (kind) {
    case TagSizeHuge:
        if (tagged) SetTagSize(f, quint32(f.size() + r.Below(100000)));
        break;
    case TagSizeIntoAudio:
        if (tagged) SetTagSize(f, ReadSyncSafe(f, 6) + 1 + quint32(r.Below(400)));
        break;
    case TagSizeSmaller:
        if (tagged) SetTagSize(f, quint32(r.Below(ReadSyncSafe(f, 6))));
        break;
    case TagSizeZero:
        if (tagged) SetTagSize(f, 0);
        break;
    case TagSizeNotSyncSafe:
        if (tagged) f[6 + r.Below(4)] = char(quint8(f[6 + r.Below(4)]) | 0x80);
        break;
    case FrameSizeHuge:
        if (!frames.isEmpty()) SetFrameSize(f, r.Pick(frames), 0x0FFFFFFF - quint64(r.Below(1000)));
        break;
    case FrameSizeSmaller:
        if (!frames.isEmpty()) {
            const TFramePos& p = r.Pick(frames);
            SetFrameSize(f, p, quint64(r.Below(p.Size)));
        }
        break;
    case FrameSizeZero:
        if (!frames.isEmpty()) SetFrameSize(f, r.Pick(frames), 0);
        break;
    case FrameFlags:
        if (!frames.isEmpty() && Major(f) != 2) {
            const TFramePos& p = r.Pick(frames);
            // Any flags but grouping, whose group byte mutagen does not skip
            // in version 2.4 frames (it could not check those frames).
            f[p.At + 8] = char(r.Byte());
            f[p.At + 9] = char(r.Byte() & (Major(f) == 4 ? 0xBF : 0xDF));
        }
        break;
    case HeaderFlags:
        if (tagged) f[5] = char(r.Byte() & 0xF0);
        break;
    case VersionByte:
        if (tagged) f[3] = char(r.Pick(QList<int>{0, 1, 2, 3, 4, 5, 0xFF}));
        break;
    case PaddingRemoved:
        if (tagged) {
            const auto [from, to] = Padding(f);
            if (to > from) {
                f.remove(from, to - from);
                SetTagSize(f, ReadSyncSafe(f, 6) - quint32(to - from));
            }
        }
        break;
    case PaddingGarbage:
        if (tagged) {
            const auto [from, to] = Padding(f);
            for (qint64 i = from; i < to; ++i) f[i] = char(r.Byte());
        }
        break;
    case FrameDuplicated:
        if (!frames.isEmpty()) {
            const TFramePos& p = r.Pick(frames);
            const QByteArray copy = f.mid(p.At, p.HeaderSize + p.Size);
            f.insert(p.At, copy);
            SetTagSize(f, ReadSyncSafe(f, 6) + quint32(copy.size()));
        }
        break;
    case ApeTrailer: {
        const qint64 at = f.size() >= 128 && f.mid(f.size() - 128, 3) == "TAG" ? f.size() - 128 : f.size();
        f.insert(at, ApeTag());
        break;
    }
    case Id3v1Damaged:
        if (f.size() >= 128 && f.mid(f.size() - 128, 3) == "TAG") {
            for (int i = 0; i < 8; ++i) f[f.size() - 125 + r.Below(125)] = char(r.Byte());
        } else {
            f += QByteArray("TAG") + r.Bytes(r.Below(125));   // a cut-off ID3v1 tag
        }
        break;
    case ByteFlips:
        if (end > 10) {
            const int n = 1 + r.Below(6);
            for (int i = 0; i < n; ++i) {
                const qint64 at = 10 + r.Below(std::min<qint64>(end, f.size()) - 10);
                f[at] = char(quint8(f[at]) ^ (1u << r.Below(8)));
            }
        }
        break;
    case FileCutInTag:
        if (end > 12 && end <= f.size()) f.truncate(10 + r.Below(end - 10));
        break;
    case SecondTag:
        if (tagged && end <= f.size()) f.insert(end, Id3Tag(3, {{"TIT2", Id3TextFrame(3, QStringLiteral("Second"))}}, 20));
        else f.prepend(Id3Tag(3, {{"TIT2", Id3TextFrame(3, QStringLiteral("Second"))}}, 20));
        break;
    case FrameIdGarbage:
        if (!frames.isEmpty()) {
            const TFramePos& p = r.Pick(frames);
            f[p.At + r.Below(Major(f) == 2 ? 3 : 4)] = char(r.Pick(QList<int>{0, ' ', 'a', 0xFF, '#'}));
        }
        break;
    default: break;
    }
}

namespace {

// The bytes behind the area the ID3v2 header declares, without an ID3v1
// tag: a save may add, remove or rewrite those two, nothing else.
QByteArray Rest(const QByteArray& f, QString& why)
{
        const qint64 end = TagEnd(f);
        if (end > f.size()) {
            why = QStringLiteral("the tag area (%1 bytes) runs past the end of the file (%2)").arg(end).arg(f.size());
            return QByteArray();
        }
    QByteArray a = f.mid(end);
        if (a.size() >= 128 && a.mid(a.size() - 128, 3) == "TAG") a.chop(128);
        return a;
}

} // namespace

QByteArray Mp3AudioOf(const QByteArray& file)
{
    QString why;
    return Rest(file, why);
}

QString CompareMp3Audio(const QByteArray& before, const QByteArray& after, const QByteArray& audio)
{
    QString whyBefore, whyAfter;
    const QByteArray a = Rest(before, whyBefore), b = Rest(after, whyAfter);
    if (!whyAfter.isEmpty()) return QStringLiteral("saved file: ") + whyAfter;
    if (!whyBefore.isEmpty()) {
        // The file declared more tag than it had: nothing may be lost of what
        // follows the frames, which is the plain audio at least.
        return b.contains(audio) || !before.contains(audio) ? QString() : QStringLiteral("audio frames lost (%1)").arg(whyBefore);
    }
    if (a == b) return QString();
    // A tag area said to run into the audio gives the audio it covered back:
    // behind the new tag stands the old file's end, from a frame header on.
    if (b.size() > a.size() && before.endsWith(b) && quint8(b[0]) == 0xFF) return QString();
    // A removed tag uncovers what followed it, unless that was a second tag,
    // which goes with it.
    QByteArray whole = after;
    if (whole.size() >= 128 && whole.mid(whole.size() - 128, 3) == "TAG") whole.chop(128);
    if (whole == a) return QString();
    QByteArray behindTags = a;
    while (behindTags.startsWith("ID3") && TagEnd(behindTags) <= behindTags.size() && TagEnd(behindTags) > 10)
        behindTags.remove(0, TagEnd(behindTags));
    if (!after.startsWith("ID3") && whole == behindTags) return QString();
    qint64 i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return QStringLiteral("audio differs: %1 bytes before, %2 after, first difference at audio byte %3")
        .arg(a.size())
        .arg(b.size())
        .arg(i);
}
