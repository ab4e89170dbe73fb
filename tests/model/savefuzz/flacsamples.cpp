// FLAC samples: the fixture's blocks rearranged with and without padding, with
// seek tables, application blocks, cue sheet blocks and pictures; and damages
// to the metadata blocks.
#include "model/savefuzz/samples.h"
#include "support/testsupport.h"

namespace {

// Type holds the seven-bit block type without the last-block flag, and Payload is the part the
// header's length covered.
struct TBlock {
    int Type;
    QByteArray Payload;
};

struct TFlac {
    QList<TBlock> Blocks;
    QByteArray Audio;
};

// The blocks of a valid file (the fixture).
TFlac Parse(const QByteArray& f)
{
    TFlac out;
    // Each header is one byte, with the last-block flag in bit 7 and the type below it, then a
    // three-byte big-endian length, so a block of n payload bytes moves at forward by n + 4.
    qint64 at = 4;
    bool last = false;
    while (!last && at + 4 <= f.size()) {
        const quint8 h = quint8(f[at]);
        const qint64 n = qint64(ReadBe(f, at + 1, 3));
        last = h & 0x80;
        out.Blocks.append({h & 0x7F, f.mid(at + 4, n)});
        at += 4 + n;
    }
    // Whatever follows the last block read becomes Audio.
    out.Audio = f.mid(at);
    return out;
}

QByteArray Build(const TFlac& flac)
{
    QByteArray f("fLaC");
    // Lengths come from the payloads, and only the final block gets the last flag, so variants can
    // drop or reorder blocks freely.
    for (int i = 0; i < flac.Blocks.size(); ++i) {
        const TBlock& b = flac.Blocks[i];
        f += char((i + 1 == flac.Blocks.size() ? 0x80 : 0) | b.Type) + Be(quint64(b.Payload.size()), 3) + b.Payload;
    }
    return f + flac.Audio;
}

QByteArray SeekTable()
{
    // Each seek point is 18 bytes: sample number, byte offset and sample count.
    QByteArray b = Be(0, 8) + Be(0, 8) + Be(4096, 2);
    b += Be(4096, 8) + Be(1200, 8) + Be(4096, 2);
    b += QByteArray(8, '\xFF') + Be(0, 8) + Be(0, 2);   // a placeholder point
    return b;
}

// A CD cue sheet with one track and the lead-out.
QByteArray CueSheetBlock()
{
    // The fields follow the FLAC cue sheet order: a 128-byte catalogue number, the lead-in, a flag
    // byte and 258 reserved bytes, then a track count of 2, then track 1 with one index point and
    // the lead-out track 170 with none.
    QByteArray b = QByteArray("1234567890123").leftJustified(128, '\0') + Be(88200, 8) + char(0x80) + QByteArray(258, '\0');
    b += char(2);
    b += Be(0, 8) + char(1) + QByteArray(12, '\0') + char(0) + QByteArray(13, '\0') + char(1);
    b += Be(0, 8) + char(1) + QByteArray(3, '\0');
    b += Be(8000, 8) + char(170) + QByteArray(12, '\0') + char(0) + QByteArray(13, '\0') + char(0);
    return b;
}

int IndexOf(const TFlac& f, int type)
{
    for (int i = 0; i < f.Blocks.size(); ++i)
        if (f.Blocks[i].Type == type) return i;
    return -1;
}

// Offsets of the block headers of a file as it is (before any damage).
QList<qint64> BlockHeaders(const QByteArray& f)
{
    QList<qint64> out;
    qint64 at = 4;
    // This also reads damaged files: the block flagged last is listed before the walk stops, and a
    // length that runs past the end ends the walk.
    while (at + 4 <= f.size()) {
        out.append(at);
        const bool last = quint8(f[at]) & 0x80;
        at += 4 + qint64(ReadBe(f, at + 1, 3));
        if (last) break;
    }
    return out;
}

qint64 MetadataEnd(const QByteArray& f)
{
    const auto headers = BlockHeaders(f);
    // The result can exceed f.size() when a length is damaged, so callers clamp or test it.
    return headers.isEmpty() ? 4 : headers.last() + 4 + qint64(ReadBe(f, headers.last() + 1, 3));
}

// The order must match kFlacDamageNames, and FlacDamageCount, kept last, counts the kinds.
enum FlacDamage {
    BlockLengthLonger, BlockLengthShorter, BlockLengthHuge, LastFlagEarly, LastFlagMissing, BlockTypeChanged,
    BlockDuplicated, PaddingEmpty, ZerosAfterMetadata, CommentCounts, PictureLengths, FileCutInMetadata,
    MetadataByteFlips, PaddingGarbage, FlacDamageCount
};
const char* const kFlacDamageNames[] = {
    "block-length-longer", "block-length-shorter", "block-length-huge", "last-flag-early", "last-flag-missing",
    "block-type-changed", "block-duplicated", "padding-empty", "zeros-after-metadata", "comment-counts",
    "picture-lengths", "file-cut-in-metadata", "metadata-byte-flips", "padding-garbage"};

} // namespace

QList<TSample> FlacBaseSamples()
{
    const TFlac fixture = Parse(ReadAll(FixturePath(QStringLiteral("tagged.flac"))));
    QList<TSample> out;
    out.append({"tagged.flac", TFormat::Flac, Build(fixture)});
    // Each variant changes its own copy of the parsed fixture, and Build then rewrites its
    // headers.
    const auto variant = [&](const QString& name, const std::function<void(TFlac&)>& change) {
        TFlac f = fixture;
        change(f);
        out.append({name, TFormat::Flac, Build(f)});
    };
    const auto dropPadding = [](TFlac& f) {
        for (int i = f.Blocks.size() - 1; i >= 0; --i)
            if (f.Blocks[i].Type == 1) f.Blocks.removeAt(i);
    };
    variant("no padding", dropPadding);
    variant("tiny padding", [&](TFlac& f) {
        dropPadding(f);
        f.Blocks.append({1, QByteArray(10, '\0')});
    });
    variant("big padding", [&](TFlac& f) {
        dropPadding(f);
        f.Blocks.append({1, QByteArray(40000, '\0')});
    });
    variant("seektable+application", [&](TFlac& f) {
        // The first existing seek table makes way for this one, which goes right after the stream
        // information; the application block behind it starts with its four-byte id.
        const int seek = IndexOf(f, 3);
        if (seek >= 0) f.Blocks.removeAt(seek);
        f.Blocks.insert(1, {3, SeekTable()});
        f.Blocks.insert(2, {2, QByteArray("ORVx") + "application data"});
    });
    variant("cuesheet block, padding first", [&](TFlac& f) {
        f.Blocks.insert(1, {5, CueSheetBlock()});
        const int p = IndexOf(f, 1);
        if (p > 1) f.Blocks.move(p, 1);
    });
    variant("two pictures, no padding, comment last", [&](TFlac& f) {
        dropPadding(f);
        const int pic = IndexOf(f, 6);
        if (pic >= 0) f.Blocks.append(f.Blocks[pic]);
        const int vc = IndexOf(f, 4);
        if (vc >= 0) f.Blocks.move(vc, f.Blocks.size() - 1);
    });
    variant("no comment, no picture", [&](TFlac& f) {
        for (int t : {4, 6})
            for (int i = f.Blocks.size() - 1; i >= 0; --i)
                if (f.Blocks[i].Type == t) f.Blocks.removeAt(i);
    });
    for (TSample& s : out) s.Audio = fixture.Audio;
    return out;
}

int FlacDamageKinds() { return FlacDamageCount; }
// kind must lie in [0, FlacDamageKinds()), since the table is indexed without a check.
QString FlacDamageName(int kind) { return QString::fromLatin1(kFlacDamageNames[kind]); }

void ApplyFlacDamage(TSample& s, int kind, TRandom& r)
{
    QByteArray& f = s.Bytes;
    // Header offsets are read once, before any change is made.
    const auto headers = BlockHeaders(f);
    if (headers.isEmpty()) return;
    // Block 0 is the stream information; damages aim at the tag blocks behind it.
    const qint64 h = headers.size() > 1 ? headers[1 + r.Below(headers.size() - 1)] : headers[0];
    const qint64 len = qint64(ReadBe(f, h + 1, 3));
    const auto headerOfType = [&](int type) -> qint64 {
        for (qint64 at : headers)
            if ((quint8(f[at]) & 0x7F) == type) return at;
        return -1;
    };
    switch (kind) {
    // The length grows past the payload by at least one byte, so the next header is read from
    // inside this block.
    case BlockLengthLonger: PutBe(f, h + 1, quint64(len + 1 + r.Below(64)), 3); break;
    case BlockLengthShorter: PutBe(f, h + 1, quint64(r.Below(len)), 3); break;
    case BlockLengthHuge: PutBe(f, h + 1, 0xFFFFFF - quint64(r.Below(16)), 3); break;
    case LastFlagEarly: f[h] = char(quint8(f[h]) | 0x80); break;
    // With no block flagged last, a reader carries on into the audio as if it held more headers.
    case LastFlagMissing: f[headers.last()] = char(quint8(f[headers.last()]) & 0x7F); break;
    case BlockTypeChanged: f[h] = char((quint8(f[h]) & 0x80) | r.Pick(QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 100, 127})); break;
    case BlockDuplicated: {
        QByteArray copy = f.mid(h, 4 + len);
        // The copy goes in front with its last flag cleared, so the chain still ends where it did.
        copy[0] = char(quint8(copy[0]) & 0x7F);
        f.insert(h, copy);
        break;
    }
    case PaddingEmpty: {
        const qint64 p = headerOfType(1);
        if (p >= 0) {
            f.remove(p + 4, qint64(ReadBe(f, p + 1, 3)));
            PutBe(f, p + 1, 0, 3);
        } else {
            // Without padding, a zero-length padding header goes in at offset 4 and then moves
            // behind the stream information, whose length is read at offset 5 once the file is
            // back in its first form.
            f.insert(4, QByteArray(1, '\1') + Be(0, 3));
            if (headers.size() > 0) {
                // The new block stands after the stream information.
                const QByteArray moved = f.mid(4, 4);
                f.remove(4, 4);
                f.insert(4 + 4 + qint64(ReadBe(f, 5, 3)), moved);
            }
        }
        break;
    }
    // Frames skips zero bytes after the metadata, so a save that keeps or drops these zeros still
    // compares equal.
    case ZerosAfterMetadata: f.insert(std::min<qint64>(MetadataEnd(f), f.size()), QByteArray(1 + r.Below(3000), '\0')); break;
    case CommentCounts: {
        const qint64 v = headerOfType(4);
        if (v < 0) break;
        const qint64 payload = v + 4;
        // The little-endian vendor length is built from its two low bytes, and the comment count
        // follows the vendor string.
        const quint32 vendor = quint32(ReadBe(f, payload, 1)) | quint32(ReadBe(f, payload + 1, 1)) << 8;
        const qint64 countAt = payload + 4 + vendor;
        // The vendor length, the comment count or the first comment's length (little-endian fields).
        const qint64 at = r.Pick(QList<qint64>{payload, countAt, countAt + 4});
        const quint32 value = r.Pick(QList<quint32>{0, 1, 0x7FFFFFFF, 0xFFFFFFFF, quint32(r.Below(5000))});
        const QByteArray le = Le(value, 4);
        for (int i = 0; i < 4 && at + i < f.size(); ++i) f[at + i] = le[i];
        break;
    }
    case PictureLengths: {
        const qint64 p = headerOfType(6);
        if (p < 0) break;
        const qint64 payload = p + 4;
        // The picture payload holds the type, the MIME length and MIME, the description length and
        // description, 16 bytes of size and colour fields, then the data length, all big-endian.
        const quint32 mime = quint32(ReadBe(f, payload + 4, 4));
        const quint32 desc = quint32(ReadBe(f, payload + 8 + mime, 4));
        const qint64 dataLen = payload + 8 + mime + 4 + desc + 16;
        const qint64 at = r.Pick(QList<qint64>{payload + 4, payload + 8 + mime, dataLen});
        PutBe(f, at, r.Pick(QList<quint64>{0, 0xFFFFFFFF, quint64(r.Below(100000))}), 4);
        break;
    }
    // The file is cut somewhere inside its metadata, after the magic.
    case FileCutInMetadata: f.truncate(4 + r.Below(MetadataEnd(f) - 4)); break;
    case MetadataByteFlips: {
        const int n = 1 + r.Below(6);
        const qint64 end = std::min<qint64>(MetadataEnd(f), f.size());
        for (int i = 0; i < n; ++i) {
            const qint64 at = 4 + r.Below(end - 4);
            f[at] = char(quint8(f[at]) ^ (1u << r.Below(8)));
        }
        break;
    }
    case PaddingGarbage: {
        const qint64 p = headerOfType(1);
        if (p < 0) break;
        const qint64 n = qint64(ReadBe(f, p + 1, 3));
        // Random bytes replace the padding payload, and its length stays the same.
        for (qint64 i = 0; i < n && p + 4 + i < f.size(); ++i) f[p + 4 + i] = char(r.Byte());
        break;
    }
    default: break;
    }
}

namespace {

// The frames behind the last metadata block, zero bytes in front of them
// being padding. A file whose blocks run past its end has no audio to keep.
QByteArray Frames(const QByteArray& f, bool& ok)
{
    // ok is false without the magic or when the blocks run past the end, in which case mid leaves
    // nothing.
    ok = f.startsWith("fLaC");
    qint64 end = MetadataEnd(f);
    if (end > f.size()) ok = false;
    while (end < f.size() && f[end] == '\0') ++end;
    return f.mid(end);
}

} // namespace

QByteArray FlacAudioOf(const QByteArray& file)
{
    bool ok = false;
    return Frames(file, ok);
}

// Returns an empty string when the audio survived, otherwise the reason.
QString CompareFlacAudio(const QByteArray& before, const QByteArray& after, const QByteArray& frames)
{
    bool okBefore = false, okAfter = false;
    const QByteArray a = Frames(before, okBefore), b = Frames(after, okAfter);
    if (!okAfter) return QStringLiteral("saved file: the metadata blocks do not end inside the file");
    // A broken input, or one whose frames begin unlike the expected ones, passes if the saved
    // frames equal the expected ones or if the input never held them intact.
    if (!okBefore || !a.startsWith(frames.left(2)))
        return b == frames || !before.contains(frames) ? QString() : QStringLiteral("audio frames lost (%1 bytes behind the metadata)").arg(b.size());
    // A valid input must keep its frames byte for byte.
    if (a == b) return QString();
    return QStringLiteral("audio differs: %1 bytes before, %2 after").arg(a.size()).arg(b.size());
}
