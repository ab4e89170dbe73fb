// MP4 samples: the fixture's atoms laid out anew (movie atom before or after
// the media, 64-bit chunk offsets, free atoms, split media data, user data in
// odd places) with every chunk offset moved along; damages to the movie atom
// and the item list; and a reader of where each track's chunks lie.
#include "model/savefuzz/samples.h"
#include "support/testsupport.h"

#include <QSet>
#include <algorithm>
#include <functional>

namespace {

// One node of the atom tree. A container holds its atoms in Children, and a leaf keeps its bytes
// in Payload. Large and SizeZero record how the size was written, so Serialize writes the header
// back the same way.
struct TAtom {
    QByteArray Type;
    QByteArray Prefix;     // the version and flags in front of a "meta" atom's children
    QByteArray Payload;    // leaves only
    QList<TAtom> Children;
    bool Container = false;
    bool Large = false;    // written with a 64-bit size
    bool SizeZero = false; // written with size 0 ("to the end of the file")
    qint64 Source = -1;    // "mdat": where its payload was in the file it was read from
    // Compares exactly four bytes of t, so t must have at least four characters.
    bool Is(const char* t) const { return Type == QByteArray(t, 4); }
};

// Every direct child of "ilst" counts as a container, so each item atom is walked into its own
// children (data, mean, name) instead of kept as one blob.
bool IsContainerType(const QByteArray& type, const QByteArray& parent)
{
    static const QSet<QByteArray> containers{"moov", "trak", "mdia", "minf", "stbl", "udta", "edts", "dinf", "ilst", "meta", "tref"};
    return containers.contains(type) || parent == "ilst";
}

// Reads the atoms between `from` and `to`; false when a size is out of range.
bool ParseAtoms(const QByteArray& f, qint64 from, qint64 to, const QByteArray& parent, QList<TAtom>& out)
{
    qint64 at = from;
    // Fewer than eight bytes left cannot hold a header, so the walk stops there; the check at the
    // end decides whether such a leftover is allowed.
    while (at + 8 <= to) {
        TAtom a;
        quint64 size = ReadBe(f, at, 4);
        a.Type = f.mid(at + 4, 4);
        qint64 header = 8;
        // Size 1 means the real size follows as a 64-bit value, which makes the header 16 bytes.
        if (size == 1) {
            size = ReadBe(f, at + 8, 8);
            header = 16;
            a.Large = true;
        } else if (size == 0) {
            // Size 0 runs to `to`, the end of the enclosing range, not necessarily the end of the
            // file.
            size = quint64(to - at);
            a.SizeZero = true;
        }
        // Rejects a size smaller than its own header or running past the enclosing range; for
        // example, a size of 4 with an 8-byte header fails and so does the whole parse.
        if (size < quint64(header) || size > quint64(to - at)) return false;
        const qint64 end = at + qint64(size);
        if (IsContainerType(a.Type, parent)) {
            a.Container = true;
            qint64 body = at + header;
            // A "meta" atom has version and flags before its children, unless
            // it is the QuickTime kind whose first child follows at once.
            if (a.Is("meta") && !(end - body >= 8 && f.mid(body + 4, 4) == "hdlr")) {
                a.Prefix = f.mid(body, 4);
                body += 4;
            }
            if (!ParseAtoms(f, body, end, a.Type, a.Children)) return false;
        } else {
            a.Payload = f.mid(at + header, end - at - header);
            // Absolute position of the media bytes in f; Write matches chunk offsets against it.
            if (a.Is("mdat")) a.Source = at + header;
        }
        out.append(a);
        at = end;
    }
    // Inside a container, any leftover bytes (1 to 7) make the parse fail, while trailing bytes at
    // the top level are tolerated.
    return at == to || parent.isEmpty();
}

// One media payload's move: from Source in the parsed file to Target in the output, over Size
// bytes.
struct TPlaced {
    qint64 Source;
    qint64 Target;
    qint64 Size;
};

// Builds the body first (prefix, then children recursively into it) so the size is known before
// the header is written in front.
void Serialize(const TAtom& a, QByteArray& out, QList<TPlaced>& placed)
{
    QByteArray body = a.Prefix;
    if (a.Container)
        for (const TAtom& c : a.Children) Serialize(c, body, placed);
    const qint64 header = a.Large ? 16 : 8;
    if (!a.Container) {
        // out.size() + header is where the payload starts within out; only for a top-level atom is
        // out the whole file, so only then is Target a file offset.
        if (a.Source >= 0) placed.append({a.Source, out.size() + header, a.Payload.size()});
        body += a.Payload;
    }
    const quint64 size = quint64(body.size() + header);
    if (a.Large) out += Be(1, 4) + a.Type + Be(size, 8);
    else out += Be(a.SizeZero ? 0 : size, 4) + a.Type;
    out += body;
}

// Pre-order walk: fn sees a parent before its children and may change it before they are visited.
void ForEach(QList<TAtom>& atoms, const std::function<void(TAtom&)>& fn)
{
    for (TAtom& a : atoms) {
        fn(a);
        ForEach(a.Children, fn);
    }
}

// First direct child with that type, or nullptr; the pointer is good only until the parent's
// Children list changes.
TAtom* Child(TAtom& parent, const char* type)
{
    for (TAtom& c : parent.Children)
        if (c.Is(type)) return &c;
    return nullptr;
}

TAtom* Top(QList<TAtom>& atoms, const char* type)
{
    for (TAtom& a : atoms)
        if (a.Is(type)) return &a;
    return nullptr;
}

// A leaf with Source -1, so Write never treats its payload as media to track.
TAtom Leaf(const char* type, const QByteArray& payload)
{
    TAtom a;
    a.Type = QByteArray(type, 4);
    a.Payload = payload;
    return a;
}

// Writes the atoms, moving every chunk offset from where its media was to
// where the media lands now.
QByteArray Write(QList<TAtom> atoms)
{
    // Two passes: the first serialisation only learns where each media payload lands; then the
    // offset tables are patched and everything is written again. Patching values does not change
    // any table's length, so the second layout equals the first and the new offsets are right.
    QByteArray out;
    QList<TPlaced> placed;
    for (const TAtom& a : atoms) Serialize(a, out, placed);
    ForEach(atoms, [&](TAtom& a) {
        if (!a.Is("stco") && !a.Is("co64")) return;
        const int width = a.Is("co64") ? 8 : 4;
        const qint64 count = qint64(ReadBe(a.Payload, 4, 4));
        // Bounded by both the stored count and the payload length, so a damaged count cannot read
        // past the table.
        for (qint64 i = 0; i < count && 8 + (i + 1) * width <= a.Payload.size(); ++i) {
            const qint64 v = qint64(ReadBe(a.Payload, 8 + i * width, width));
            // An offset moves only when it lies in some media payload's old range; with Source
            // 1000, Target 3000 and Size 500, offset 1200 becomes 3200 and offset 1600 stays as it
            // is.
            for (const TPlaced& p : placed)
                if (v >= p.Source && v < p.Source + p.Size) PutBe(a.Payload, 8 + i * width, quint64(p.Target + v - p.Source), width);
        }
    });
    // placed is cleared too, because the second pass appends every payload again.
    out.clear();
    placed.clear();
    for (const TAtom& a : atoms) Serialize(a, out, placed);
    return out;
}

// Parses the fixture anew on each call, so every variant starts from an untouched tree; the parse
// result is not checked.
QList<TAtom> FixtureAtoms()
{
    QList<TAtom> atoms;
    const QByteArray f = ReadAll(FixturePath(QStringLiteral("tagged.m4a")));
    ParseAtoms(f, 0, f.size(), QByteArray(), atoms);
    return atoms;
}

// Follows the first atom of each kind along moov, trak, mdia, minf, stbl, giving nullptr as soon
// as one is missing, so only the first track is reached.
TAtom* SoundTable(QList<TAtom>& atoms)
{
    TAtom* moov = Top(atoms, "moov");
    TAtom* trak = moov ? Child(*moov, "trak") : nullptr;
    TAtom* mdia = trak ? Child(*trak, "mdia") : nullptr;
    TAtom* minf = mdia ? Child(*mdia, "minf") : nullptr;
    return minf ? Child(*minf, "stbl") : nullptr;
}

// Splits the one chunk of the fixture into chunks of `perChunk` samples, and
// the media data into two atoms with a free atom between them.
void SplitChunks(QList<TAtom>& atoms, int perChunk)
{
    TAtom* stbl = SoundTable(atoms);
    TAtom* mdatAtom = Top(atoms, "mdat");
    if (!stbl || !mdatAtom) return;
    TAtom* stsz = Child(*stbl, "stsz");
    TAtom* stsc = Child(*stbl, "stsc");
    TAtom* stco = Child(*stbl, "stco");
    if (!stsz || !stsc || !stco) return;
    // Only the first chunk offset is read; the chunks are rebuilt from it by adding sample sizes.
    const qint64 first = qint64(ReadBe(stco->Payload, 8, 4));
    // The stsz count sits after version and flags (4 bytes) and the common sample size (4 bytes);
    // the per-sample sizes follow from byte 12.
    const int count = int(ReadBe(stsz->Payload, 8, 4));
    QList<qint64> offsets;
    qint64 at = first;
    for (int i = 0; i < count; ++i) {
        // A chunk starts at every perChunk-th sample; for example, 10 samples with perChunk 4 give
        // chunks at samples 0, 4 and 8, so chunks is 3 and lastSamples is 10 - 2 * 4 = 2.
        if (i % perChunk == 0) offsets.append(at);
        at += qint64(ReadBe(stsz->Payload, 12 + 4 * i, 4));
    }
    const int chunks = int(offsets.size());
    const int lastSamples = count - (chunks - 1) * perChunk;
    // Each stsc entry is first chunk (1-based), samples per chunk and description index 1. A
    // second entry, starting at chunk number `chunks` (the last one), is needed only when that
    // chunk is short, as chunk 3 with 2 samples in the example.
    QByteArray sc = Be(0, 4) + Be(lastSamples == perChunk ? 1 : 2, 4) + Be(1, 4) + Be(quint64(perChunk), 4) + Be(1, 4);
    if (lastSamples != perChunk) sc += Be(quint64(chunks), 4) + Be(quint64(lastSamples), 4) + Be(1, 4);
    stsc->Payload = sc;
    // The new offsets are still in the fixture's coordinates; Write moves them to where the media
    // ends up.
    QByteArray co = Be(0, 4) + Be(quint64(chunks), 4);
    for (qint64 o : offsets) co += Be(quint64(o), 4);
    stco->Payload = co;
    // The second media atom starts at the second chunk.
    if (chunks < 2) return;
    // cut is the length of the first chunk's bytes within the media payload; the second atom's
    // Source moves by the same amount so Write can still map its offsets.
    const qint64 cut = offsets[1] - mdatAtom->Source;
    TAtom second = *mdatAtom;
    second.Payload = mdatAtom->Payload.mid(cut);
    second.Source = mdatAtom->Source + cut;
    mdatAtom->Payload.truncate(cut);
    for (int i = 0; i < atoms.size(); ++i)
        if (atoms[i].Is("mdat")) {
            // The 24-byte free atom puts 32 bytes between the two halves, so chunks from the
            // second on move by 32 more than the first chunk does.
            atoms.insert(i + 1, Leaf("free", QByteArray(24, '\0')));
            atoms.insert(i + 2, second);
            break;
        }
}

// Widens each 32-bit entry to 64 bits, keeping version, flags and count; the new type makes Write
// read the table with width 8.
void ToCo64(QList<TAtom>& atoms)
{
    ForEach(atoms, [](TAtom& a) {
        if (!a.Is("stco")) return;
        const qint64 count = qint64(ReadBe(a.Payload, 4, 4));
        QByteArray p = a.Payload.left(8);
        for (qint64 i = 0; i < count; ++i) p += Be(ReadBe(a.Payload, 8 + 4 * i, 4), 8);
        a.Payload = p;
        a.Type = "co64";
    });
}

// Moves the first movie atom behind all other top-level atoms; Write then moves the offsets for
// the media that now comes earlier.
void MoovLast(QList<TAtom>& atoms)
{
    for (int i = 0; i < atoms.size(); ++i)
        if (atoms[i].Is("moov")) {
            atoms.append(atoms.takeAt(i));
            return;
        }
}

// Atoms in the serialised file, for damages to their headers.
struct TAtomAt {
    QByteArray Path;
    qint64 At;
    qint64 Size;
};

// The same walk as ParseAtoms, but it records positions instead of building a tree and stops
// quietly at the first bad size, so a damaged file still yields the atoms before that point.
void ListAtoms(const QByteArray& f, qint64 from, qint64 to, const QByteArray& path, QList<TAtomAt>& out)
{
    qint64 at = from;
    while (at + 8 <= to) {
        quint64 size = ReadBe(f, at, 4);
        const QByteArray type = f.mid(at + 4, 4);
        qint64 header = 8;
        if (size == 1) {
            size = ReadBe(f, at + 8, 8);
            header = 16;
        } else if (size == 0) size = quint64(to - at);
        if (size < quint64(header) || size > quint64(to - at)) return;
        const QByteArray p = path.isEmpty() ? type : path + '.' + type;
        out.append({p, at, qint64(size)});
        // The last four characters of the path are the parent's type, which gives the same "child
        // of ilst" rule as the tree parser.
        if (IsContainerType(type, path.right(4))) {
            qint64 body = at + header;
            if (type == "meta" && f.mid(body + 4, 4) != "hdlr") body += 4;
            ListAtoms(f, body, at + qint64(size), p, out);
        }
        at += qint64(size);
    }
}

// Mp4DamageCount ends the list and gives the number of kinds; kMp4DamageNames is indexed by kind,
// so both must keep the same order.
enum Mp4Damage {
    ItemSizeWrong, DataAtomDamaged, UdtaSizeWrong, MetaSizeWrong, IlstSizeWrong, TagAtomSizeZero, TagAtomSizeLarge,
    ItemDuplicated, UdtaDuplicated, MetaWithoutVersion, HandlerMissing, UdtaInTrack, FreeInsideItemList,
    MoovSizeWrong, ChunkOffsetOutside, ChunkCountHuge, UdtaByteFlips, TrailingGarbage, JunkTopLevelAtom,
    TagBiggerThanFile, Mp4DamageCount
};
const char* const kMp4DamageNames[] = {
    "item-size-wrong", "data-atom-damaged", "udta-size-wrong", "meta-size-wrong", "ilst-size-wrong",
    "tag-atom-size-zero", "tag-atom-size-large", "item-duplicated", "udta-duplicated", "meta-without-version",
    "handler-missing", "udta-in-track", "free-inside-item-list", "moov-size-wrong", "chunk-offset-outside",
    "chunk-count-huge", "udta-byte-flips", "trailing-garbage", "junk-top-level-atom", "tag-bigger-than-file"};

// The damages that change the atom tree; they need a file that still parses.
bool ChangeTree(QList<TAtom>& atoms, int kind, TRandom& r)
{
    TAtom* moov = Top(atoms, "moov");
    if (!moov) return false;
    TAtom* udta = Child(*moov, "udta");
    // Looks for meta under moov.udta, or directly under moov only when there is no udta.
    TAtom* meta = udta ? Child(*udta, "meta") : Child(*moov, "meta");
    TAtom* ilst = meta ? Child(*meta, "ilst") : nullptr;
    switch (kind) {
    // When a tree damage returns false, ApplyMp4Damage falls through to a switch with no case for
    // it, and the sample stays as it was.
    case ItemDuplicated:
        if (!ilst || ilst->Children.isEmpty()) return false;
        ilst->Children.insert(r.Below(ilst->Children.size()), r.Pick(ilst->Children));
        return true;
    case UdtaDuplicated:
        if (!udta) return false;
        // The copy may land anywhere among moov's children, the end included.
        moov->Children.insert(r.Below(moov->Children.size() + 1), *udta);
        return true;
    case MetaWithoutVersion:
        // Only a meta that had version and flags can lose them; the QuickTime kind is left out.
        if (!meta || meta->Prefix.isEmpty()) return false;
        meta->Prefix.clear();
        return true;
    case HandlerMissing:
        if (!meta) return false;
        meta->Children.erase(std::remove_if(meta->Children.begin(), meta->Children.end(), [](const TAtom& a) { return a.Is("hdlr"); }),
                             meta->Children.end());
        return true;
    case UdtaInTrack: {
        TAtom* trak = Child(*moov, "trak");
        if (!udta || !trak) return false;
        // The copy goes into the first track before every udta is removed from moov, so the one in
        // the track survives.
        trak->Children.append(*udta);
        moov->Children.erase(std::remove_if(moov->Children.begin(), moov->Children.end(), [](const TAtom& a) { return a.Is("udta"); }),
                             moov->Children.end());
        return true;
    }
    case FreeInsideItemList:
        if (!ilst) return false;
        // A free atom with a random zero-filled payload, at any position including the end.
        ilst->Children.insert(r.Below(ilst->Children.size() + 1), Leaf("free", QByteArray(r.Below(40), '\0')));
        return true;
    case ChunkOffsetOutside: {
        bool done = false;
        ForEach(atoms, [&](TAtom& a) {
            if (done || (!a.Is("stco") && !a.Is("co64"))) return;
            const int width = a.Is("co64") ? 8 : 4;
            // The entries the table holds (its count may be damaged already).
            const qint64 count = qMin(qint64(ReadBe(a.Payload, 4, 4)), qint64(a.Payload.size() - 8) / width);
            if (count < 1) return;
            // Write moves the table afterwards; a picked value outside every media range stays
            // exactly as written.
            PutBe(a.Payload, 8 + r.Below(count) * width, r.Pick(QList<quint64>{0, 16, 0x7FFFFFF0, 0xFFFFFFFF}), width);
            // Only the first offset table reached is damaged.
            done = true;
        });
        return done;
    }
    default: return false;
    }
}

} // namespace

// The first sample is the fixture byte for byte; each variant re-parses it, applies its change and
// writes it through Write, so chunk offsets follow the media.
QList<TSample> Mp4BaseSamples()
{
    QList<TSample> out;
    out.append({"tagged.m4a", TFormat::Mp4, ReadAll(FixturePath(QStringLiteral("tagged.m4a")))});
    const auto variant = [&](const QString& name, const std::function<void(QList<TAtom>&)>& change) {
        QList<TAtom> atoms = FixtureAtoms();
        change(atoms);
        out.append({name, TFormat::Mp4, Write(atoms)});
    };
    variant("moov after mdat", MoovLast);
    variant("co64", ToCo64);
    variant("free atoms everywhere", [](QList<TAtom>& a) {
        // Index 1 puts the free atom right after the first top-level atom.
        a.insert(1, Leaf("free", QByteArray(100, '\0')));
        TAtom* moov = Top(a, "moov");
        moov->Children.insert(1, Leaf("free", QByteArray(50, '\0')));
        if (TAtom* udta = Child(*moov, "udta")) udta->Children.append(Leaf("free", QByteArray(10, '\0')));
        a.append(Leaf("free", QByteArray(30, '\0')));
    });
    // Only the header grows to 16 bytes; Write shifts the chunk offsets by the extra 8.
    variant("mdat with 64-bit size", [](QList<TAtom>& a) { Top(a, "mdat")->Large = true; });
    variant("mdat size 0 at the end", [](QList<TAtom>& a) {
        while (!a.isEmpty() && !a.last().Is("mdat")) a.removeLast();
        a.last().SizeZero = true;
    });
    variant("chunks in two mdats", [](QList<TAtom>& a) { SplitChunks(a, 4); });
    variant("chunks in two mdats, moov last, co64", [](QList<TAtom>& a) {
        SplitChunks(a, 3);
        MoovLast(a);
        ToCo64(a);
    });
    variant("no user data", [](QList<TAtom>& a) {
        TAtom* moov = Top(a, "moov");
        moov->Children.erase(std::remove_if(moov->Children.begin(), moov->Children.end(), [](const TAtom& c) { return c.Is("udta"); }),
                             moov->Children.end());
    });
    variant("freeform items of every kind", [](QList<TAtom>& a) {
        // "----" items: texts, binary data, numbers, two values in one item,
        // UTF-16 text, a picture class, a mean other than Apple's.
        const auto freeform = [](const QByteArray& mean, const QByteArray& name, const QList<QPair<int, QByteArray>>& values) {
            TAtom item;
            item.Type = "----";
            item.Container = true;
            item.Children = {Leaf("mean", Be(0, 4) + mean), Leaf("name", Be(0, 4) + name)};
            for (const auto& [cls, value] : values) item.Children.append(Leaf("data", Be(quint64(cls), 4) + Be(0, 4) + value));
            return item;
        };
        const QByteArray apple = "com.apple.iTunes";
        // Assumes the fixture has moov.udta.meta.ilst; the chained lookups dereference each result
        // unchecked.
        TAtom* ilst = Child(*Child(*Child(*Top(a, "moov"), "udta"), "meta"), "ilst");
        ilst->Children += {freeform(apple, "iTunNORM", {{1, " 00000A2B 00000A2B 00003C8D"}}),
                           freeform("org.example", "BINARY", {{0, QByteArray("\x00\x01\xFF\xFE", 4)}}),
                           freeform(apple, "NUMBER", {{21, Be(1234, 4)}}),
                           freeform(apple, "TWO", {{1, "first"}, {1, "second"}}),
                           freeform(apple, "UTF16", {{2, QByteArray("\0W\0i\0d\0e", 8)}}),
                           freeform(apple, "ART", {{13, ReadAll(FixturePath(QStringLiteral("cover.jpg")))}}),
                           freeform("org.example", "Lang", {{1, "same name, other mean"}})};
    });
    variant("cover of the implicit data class", [](QList<TAtom>& a) {
        TAtom* ilst = Child(*Child(*Child(*Top(a, "moov"), "udta"), "meta"), "ilst");
        // The first four bytes of a data payload are its type class; setting them to 0 gives the
        // implicit class.
        if (TAtom* covr = Child(*ilst, "covr"))
            for (TAtom& data : covr->Children) PutBe(data.Payload, 0, 0, 4);
    });
    variant("user data first, meta without padding", [](QList<TAtom>& a) {
        TAtom* moov = Top(a, "moov");
        for (int i = 0; i < moov->Children.size(); ++i)
            if (moov->Children[i].Is("udta")) moov->Children.move(i, 0);
        TAtom* meta = Child(*Child(*moov, "udta"), "meta");
        // Removes only the free atoms that are direct children of that meta.
        meta->Children.erase(std::remove_if(meta->Children.begin(), meta->Children.end(), [](const TAtom& c) { return c.Is("free"); }),
                             meta->Children.end());
    });
    return out;
}

int Mp4DamageKinds() { return Mp4DamageCount; }
QString Mp4DamageName(int kind) { return QString::fromLatin1(kMp4DamageNames[kind]); }

// Tree-level damages go through Write, so chunk offsets stay right. The others edit the bytes in
// place at positions from ListAtoms, which also works on files the tree parser rejects.
void ApplyMp4Damage(TSample& s, int kind, TRandom& r)
{
    QByteArray& f = s.Bytes;
    {
        QList<TAtom> atoms;
        if (ParseAtoms(f, 0, f.size(), QByteArray(), atoms) && ChangeTree(atoms, kind, r)) {
            f = Write(atoms);
            return;
        }
    }
    QList<TAtomAt> list;
    ListAtoms(f, 0, f.size(), QByteArray(), list);
    // Picks one matching atom at random, or nullptr when none matches, in which case each case
    // below changes nothing.
    const auto pick = [&](const std::function<bool(const QByteArray&)>& want) -> const TAtomAt* {
        QList<const TAtomAt*> hits;
        for (const TAtomAt& a : list)
            if (want(a.Path)) hits.append(&a);
        return hits.isEmpty() ? nullptr : hits[r.Below(hits.size())];
    };
    // Matches every atom inside udta, udta itself included, or inside a meta placed directly under
    // moov.
    const auto inTag = [](const QByteArray& p) { return p.contains("udta") || p.contains("moov.meta"); };
    // Writes only the 32-bit size field.
    const auto setSize = [&](const TAtomAt* a, quint64 size) {
        if (a) PutBe(f, a->At, size, 4);
    };
    const auto wrongSize = [&](const TAtomAt* a) {
        if (!a) return;
        // Half the time the size grows by 1 to 200 bytes; otherwise it shrinks, never below 0.
        setSize(a, r.Chance(50) ? quint64(a->Size + 1 + r.Below(200)) : quint64(std::max<qint64>(0, a->Size - 1 - r.Below(a->Size))));
    };
    switch (kind) {
    // Picks the items and their mean and name leaves, but not their data leaves.
    case ItemSizeWrong: wrongSize(pick([](const QByteArray& p) { return p.contains(".ilst.") && !p.endsWith(".data"); })); break;
    case DataAtomDamaged:
        if (const TAtomAt* a = pick([](const QByteArray& p) { return p.endsWith(".data"); })) {
            if (r.Chance(50)) wrongSize(a);
            else PutBe(f, a->At + 8, r.Pick(QList<quint64>{0, 1, 13, 21, 0xFFFFFFFF}), 4);
        }
        break;
    case UdtaSizeWrong: wrongSize(pick([](const QByteArray& p) { return p.endsWith("udta"); })); break;
    case MetaSizeWrong: wrongSize(pick([](const QByteArray& p) { return p.endsWith("meta"); })); break;
    case IlstSizeWrong: wrongSize(pick([](const QByteArray& p) { return p.endsWith("ilst"); })); break;
    case TagAtomSizeZero: setSize(pick(inTag), 0); break;
    case TagAtomSizeLarge:
        if (const TAtomAt* a = pick(inTag)) {
            setSize(a, 1);   // the next eight bytes become a 64-bit size
        }
        break;
    case MoovSizeWrong: wrongSize(pick([](const QByteArray& p) { return p == "moov"; })); break;
    case ChunkCountHuge:
        if (const TAtomAt* a = pick([](const QByteArray& p) { return p.endsWith("stco") || p.endsWith("co64"); }))
            PutBe(f, a->At + 12, r.Pick(QList<quint64>{0, 2, 1000, 0x3FFFFFFF, 0xFFFFFFFF}), 4);
        break;
    case UdtaByteFlips:
        if (const TAtomAt* a = pick(inTag)) {
            for (int i = 0, n = 1 + r.Below(6); i < n; ++i) {
                const qint64 at = a->At + r.Below(a->Size);
                // Flips one bit at a random byte of the atom, its header included.
                f[at] = char(quint8(f[at]) ^ (1u << r.Below(8)));
            }
        }
        break;
    // Appends either random bytes or a small ID3 tag with one TIT2 frame.
    case TrailingGarbage: f += r.Chance(50) ? r.Bytes(1 + r.Below(300)) : Id3Tag(3, {{"TIT2", Id3TextFrame(3, QStringLiteral("tail"))}}, 0); break;
    case JunkTopLevelAtom: {
        const TAtomAt* a = pick([](const QByteArray& p) { return p == "mdat"; });
        // A complete 24-byte atom: its size field matches its 8-byte header plus 16 filler bytes.
        const QByteArray junk = Be(24, 4) + r.Pick(QList<QByteArray>{"uuid", "junk", "wide", "pnot"}) + QByteArray(16, '\x5A');
        // In front of the movie atom: nothing moves the media.
        const TAtomAt* moov = pick([](const QByteArray& p) { return p == "moov"; });
        // When moov comes before the media, inserting there would shift the media and break its
        // offsets, so the junk is appended at the end instead.
        if (moov && a && moov->At > a->At) f.insert(moov->At, junk);
        else f += junk;
        break;
    }
    // A size past the end of the file.
    case TagBiggerThanFile: setSize(pick(inTag), quint64(f.size() + r.Below(100000))); break;
    default: break;
    }
}

namespace {

// Id is the tkhd track ID; Offsets lists every chunk offset of the track's tables in order.
struct TTrack {
    quint32 Id = 0;
    QList<qint64> Offsets;
};
struct TMedia {
    bool Ok = false;
    QList<QPair<qint64, qint64>> Mdat;   // payload offset and size
    QList<TTrack> Tracks;                // chapter text tracks left out
};

TMedia ReadMedia(const QByteArray& f)
{
    TMedia m;
    QList<TAtom> atoms;
    // Even when the tree does not parse, the media atoms are still collected below, so the media
    // check works on damaged files.
    m.Ok = ParseAtoms(f, 0, f.size(), QByteArray(), atoms);
    // The media data atoms as a reader walks the top level.
    QList<TAtomAt> top;
    qint64 at = 0;
    // A separate top-level walk that clips oversized atoms instead of failing; for example, an
    // atom at 100 with size 5000 in a 1000-byte file ends at 1000.
    while (at + 8 <= f.size()) {
        quint64 size = ReadBe(f, at, 4);
        qint64 header = 8;
        if (size == 1) {
            size = ReadBe(f, at + 8, 8);
            header = 16;
        } else if (size == 0) size = quint64(f.size() - at);
        if (size < quint64(header)) break;
        const qint64 end = std::min<qint64>(at + qint64(std::min<quint64>(size, quint64(f.size()))), f.size());
        if (f.mid(at + 4, 4) == "mdat") m.Mdat.append({at + header, end - at - header});
        at = end;
    }
    TAtom* moov = Top(atoms, "moov");
    if (!m.Ok || !moov) return m;
    QSet<quint32> chapterIds;
    // Each chap payload is a list of 32-bit track IDs; those tracks are left out of the
    // comparison.
    ForEach(moov->Children, [&](TAtom& a) {
        if (a.Is("chap"))
            for (int i = 0; i + 4 <= a.Payload.size(); i += 4) chapterIds.insert(quint32(ReadBe(a.Payload, i, 4)));
    });
    for (TAtom& trak : moov->Children) {
        if (!trak.Is("trak")) continue;
        TTrack t;
        // tkhd version 1 has 64-bit times, so the track ID sits at 4 + 8 + 8 = 20 bytes instead of
        // 4 + 4 + 4 = 12.
        if (TAtom* tkhd = Child(trak, "tkhd")) t.Id = quint32(ReadBe(tkhd->Payload, !tkhd->Payload.isEmpty() && quint8(tkhd->Payload[0]) == 1 ? 20 : 12, 4));
        ForEach(trak.Children, [&](TAtom& a) {
            if (!a.Is("stco") && !a.Is("co64")) return;
            const int width = a.Is("co64") ? 8 : 4;
            // The entries the table holds (its count may be damaged already).
            const qint64 count = qMin(qint64(ReadBe(a.Payload, 4, 4)), qint64(a.Payload.size() - 8) / width);
            for (qint64 i = 0; i < count && 8 + (i + 1) * width <= a.Payload.size(); ++i)
                t.Offsets.append(qint64(ReadBe(a.Payload, 8 + i * width, width)));
        });
        if (!chapterIds.contains(t.Id)) m.Tracks.append(t);
    }
    return m;
}

} // namespace

// Returns an empty string when the save kept the media, otherwise a message naming the first
// difference found.
QString CompareMp4Audio(const QByteArray& before, const QByteArray& after)
{
    const TMedia a = ReadMedia(before), b = ReadMedia(after);
    // Damage inside an atom that a save copies whole stays; a save must not add any.
    if (!b.Ok && a.Ok) return QStringLiteral("saved file: the atoms do not parse");
    // Every media data atom's content is kept whole.
    QList<QByteArray> payloads;
    // Each earlier media payload must reappear whole as some saved media payload; splitting or
    // merging media atoms counts as a change, and empty payloads are skipped.
    for (const auto& [at, size] : b.Mdat) payloads.append(after.mid(at, size));
    for (const auto& [at, size] : a.Mdat) {
        const QByteArray media = before.mid(at, size);
        if (!media.isEmpty() && !payloads.contains(media))
            return QStringLiteral("media data of %1 bytes at %2 is not in the saved file").arg(size).arg(at);
    }
    // When the earlier file does not parse, only the media bytes are compared.
    if (!a.Ok) return QString();
    // Every chunk offset of every track points at the same bytes as before:
    // from the chunk to the next chunk of any track or the end of its media.
    QList<qint64> all;
    for (const TTrack& t : a.Tracks) all += t.Offsets;
    std::sort(all.begin(), all.end());
    // From a chunk offset to the end of its media atom, cut at the next higher offset of any
    // track; outside every media atom the window is 64 bytes. For example, with offsets 1000 and
    // 1400 in media spanning 900 to 5000, the window at 1000 is 400 bytes long.
    const auto windowEnd = [&](qint64 o) {
        qint64 end = o + 64;
        for (const auto& [at, size] : a.Mdat)
            if (o >= at && o < at + size) end = at + size;
        // upper_bound skips offsets equal to o, so duplicate offsets do not shrink the window to
        // zero.
        const auto next = std::upper_bound(all.begin(), all.end(), o);
        if (next != all.end()) end = std::min(end, *next);
        return end;
    };
    for (const TTrack& t : a.Tracks) {
        const TTrack* saved = nullptr;
        // If several saved tracks share the ID, the last one is used.
        for (const TTrack& u : b.Tracks)
            if (u.Id == t.Id) saved = &u;
        // A missing track is reported only when it had a nonzero ID.
        if (!saved) return t.Id ? QStringLiteral("track %1 is missing").arg(t.Id) : QString();
        if (saved->Offsets.size() != t.Offsets.size())
            return QStringLiteral("track %1 has %2 chunks, had %3").arg(t.Id).arg(saved->Offsets.size()).arg(t.Offsets.size());
        for (int i = 0; i < t.Offsets.size(); ++i) {
            const qint64 o = t.Offsets[i], n = windowEnd(o) - o;
            if (o >= before.size()) continue;   // pointed nowhere before the save
            if (before.mid(o, n) != after.mid(saved->Offsets[i], n))
                return QStringLiteral("track %1 chunk %2 (at %3, now %4) points at other bytes").arg(t.Id).arg(i).arg(o).arg(saved->Offsets[i]);
        }
    }
    return QString();
}
