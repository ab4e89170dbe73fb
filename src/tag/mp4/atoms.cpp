#include "tag/mp4/atoms.h"

#include "common/streamroutines.h"
#include "platform/streams.h"

#include <cstring>

bool TAtomSpan::Is(const char* type4) const
{
    return std::memcmp(Type, type4, 4) == 0;
}

quint64 ReadAtomHeader(TStream& stream, char type[4])
{
    unsigned char sizeBytes[4];
    if (stream.Read(sizeBytes, 4) != 4) return 0;
    quint64 size = ByteSwap32(sizeBytes);
    if (size == 0) {
        // Runs to the end of the stream, counted from the atom's first byte.
        const qint64 rest = stream.Size() - stream.Position();
        size = rest > 0 ? quint64(rest) + 4 : 4;
    }
    if (stream.Read(type, 4) != 4) return 0;
    if (size == 1) {
        const qint64 at = stream.Position();
        size = ReadStreamInt(stream, 8, true);
        stream.SetPosition(at);
    }
    return size;
}

bool ReadChildAtom(TStream& stream, qint64 limit, TAtomSpan& atom, bool* overran)
{
    if (overran) *overran = false;
    atom.Start = stream.Position();
    if (atom.Start < 0 || limit - atom.Start < 8) return false;
    // A stored size of 0 means "to the end of the stream": here that is the end
    // of the parent, which is all this child may use.
    unsigned char sizeBytes[4];
    if (stream.Read(sizeBytes, 4) != 4) return false;
    const quint32 stored = ByteSwap32(sizeBytes);
    if (stream.Read(atom.Type, 4) != 4) return false;
    quint64 size = stored;
    atom.Payload = atom.Start + 8;
    if (stored == 0) {
        size = quint64(limit - atom.Start);
    } else if (stored == 1) {
        if (limit - atom.Start < 16) return false;
        size = ReadStreamInt(stream, 8, true);
        atom.Payload = atom.Start + 16;
        if (size < 16) return false;
    }
    if (size < 8) return false;
    const quint64 room = quint64(limit - atom.Start);
    if (size > room) {
        size = room;
        if (overran) *overran = true;
    }
    atom.Size = size;
    atom.End = atom.Start + qint64(size);
    if (atom.Payload > atom.End) return false;
    stream.SetPosition(atom.Payload);
    return true;
}

bool MetaHasVersionHeader(TStream& stream, const TAtomSpan& meta)
{
    // Without the header the payload starts with a child atom: its type, one
    // of those a "meta" atom opens with, stands at bytes 4 to 7. With it
    // those bytes are the first child's size.
    if (meta.End - meta.Payload < 8) return true;
    const qint64 at = stream.Position();
    stream.SetPosition(meta.Payload + 4);
    char type[4];
    const bool read = stream.Read(type, 4) == 4;
    stream.SetPosition(at);
    if (!read) return true;
    for (const char* child : {"hdlr", "ilst", "keys", "mhdr", "ctry", "lang"})
        if (std::memcmp(type, child, 4) == 0) return false;
    return true;
}

bool IsKeyedMeta(TStream& stream, const TAtomSpan& meta)
{
    const qint64 at = stream.Position();
    stream.SetPosition(meta.Payload + (MetaHasVersionHeader(stream, meta) ? 4 : 0));
    bool keyed = false;
    TAtomSpan child;
    while (ReadChildAtom(stream, meta.End, child)) {
        if (child.Is("hdlr")) {
            // Version and flags, a predefined word, then the handler type.
            char handler[4];
            if (child.End - child.Payload >= 12) {
                stream.Seek(8, soCurrent);
                keyed = stream.Read(handler, 4) == 4 && std::memcmp(handler, "mdta", 4) == 0;
            }
            break;
        }
        stream.SetPosition(child.End);
    }
    stream.SetPosition(at);
    return keyed;
}

quint64 FindItemList(TStream& stream, qint64 udtaStart, qint64* ilstStart)
{
    stream.SetPosition(udtaStart);
    TAtomSpan udta, meta;
    if (!ReadChildAtom(stream, stream.Size(), udta) || !udta.Is("udta")) return 0;
    while (ReadChildAtom(stream, udta.End, meta)) {
        if (meta.Is("meta") && !IsKeyedMeta(stream, meta)) return FindAtom(stream, "meta.ilst", meta.Start, ilstStart);
        stream.SetPosition(meta.End);
    }
    return 0;
}

quint64 FindAtom(TStream& stream, const char* path, qint64 startOffset, qint64* atomStart)
{
    if (stream.Position() != startOffset) stream.SetPosition(startOffset);
    if (!path || !*path) return 0;
    qint64 rangeEnd = stream.Size();
    quint64 size = 0;
    const char* component = path;
    for (;;) {
        if (std::strlen(component) < 4) return 0;
        if (stream.Position() >= rangeEnd) return 0;
        TAtomSpan atom;
        bool found = false;
        while (!found) {
            if (!ReadChildAtom(stream, rangeEnd, atom)) return 0;
            // An atom that is only a header at the very end of its range is
            // not taken: nothing of it lies inside the range.
            if (atom.Start + 8 >= rangeEnd) return 0;
            if (std::memcmp(atom.Type, component, 4) == 0) found = true;
            else stream.SetPosition(atom.End);
        }
        rangeEnd = atom.End;
        size = atom.Size;
        if (atomStart) *atomStart = atom.Start;
        // Fixed fields that stand in front of the children.
        if (atom.Is("meta")) {
            if (MetaHasVersionHeader(stream, atom)) stream.Seek(4, soCurrent);
        } else if (atom.Is("stsd")) {
            stream.Seek(8, soCurrent);
        }
        if (component[4] != '.') break;
        component += 5;
    }
    return size;
}

quint32 ReadChunkOffsets(TStream& stream, qint64 tableStart, quint64* offsets, quint32 maxCount, bool* is64)
{
    int width = 4;
    quint64 size = FindAtom(stream, "stbl.stco", tableStart);
    if (size <= 12) {
        size = FindAtom(stream, "stbl.co64", tableStart);
        width = 8;
        if (size < 13) return 0;
    }
    if (is64) *is64 = width == 8;
    stream.Seek(4, soCurrent);
    quint64 count = ReadStreamInt(stream, 4, true);
    // Never more entries than the atom has room for.
    const quint64 room = size >= 16 ? (size - 16) / quint64(width) : 0;
    if (count > room) count = room;
    if (offsets && maxCount > 0 && count > 0) {
        const quint64 n = count < maxCount ? count : maxCount;
        for (quint64 i = 0; i < n; ++i) offsets[i] = ReadStreamInt(stream, width, true);
    }
    return quint32(count);
}

QString FormatChapterTime(quint32 ms)
{
    return QString::asprintf("%02u:%02u:%02u.%03u", ms / 3600000u, ms / 60000u % 60u, ms / 1000u % 60u, ms % 1000u);
}

bool ReadTrackId(TStream& stream, qint64 trakStart, quint32& id)
{
    qint64 start = 0;
    const quint64 size = FindAtom(stream, "trak.tkhd", trakStart, &start);
    if (size < 13) return false;
    const int version = int(ReadStreamInt(stream, 1, true));
    if (start + qint64(size) - stream.Position() < (version == 1 ? 23 : 15)) return false;
    stream.Seek(version == 1 ? 19 : 11, soCurrent);
    id = quint32(ReadStreamInt(stream, 4, true));
    return true;
}
