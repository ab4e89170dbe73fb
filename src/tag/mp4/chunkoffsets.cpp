#include "tag/mp4/chunkoffsets.h"

#include "common/streamroutines.h"
#include "platform/streams.h"
#include "tag/mp4/atoms.h"

#include <functional>

namespace {

// One chunk offset table of a sample table: where its entries start, how
// many there are and how wide each is.
struct TOffsetTable {
    qint64 First = 0;
    quint64 Count = 0;
    int Width = 4;
};

// Every "stco" and "co64" table directly under the "stbl" atom at
// `stblOffset`. A sample table normally holds one, but some writers leave a
// second behind: players take the first, other taggers move them all, so all
// of them must stay right.
QVector<TOffsetTable> FindTables(TStream& stream, qint64 stblOffset)
{
    QVector<TOffsetTable> tables;
    stream.SetPosition(stblOffset);
    TAtomSpan stbl, child;
    if (!ReadChildAtom(stream, stream.Size(), stbl) || !stbl.Is("stbl")) return tables;
    while (ReadChildAtom(stream, stbl.End, child)) {
        // A table without its count field holds nothing to move.
        if ((child.Is("stco") || child.Is("co64")) && child.End - child.Payload >= 8) {
            TOffsetTable t;
            t.Width = child.Is("co64") ? 8 : 4;
            stream.Seek(4, soCurrent);
            t.Count = ReadStreamInt(stream, 4, true);
            t.First = stream.Position();
            // Never past the table's own bytes, whatever its count says.
            const quint64 room = quint64(child.End - t.First) / quint64(t.Width);
            if (t.Count > room) t.Count = room;
            tables << t;
        }
        stream.SetPosition(child.End);
    }
    return tables;
}

// Finds the tables, checks every moved entry of all of them first, and writes
// only when all are good, so a refused save leaves every table as it was.
TChunkShift MoveEntries(TStream& stream, qint64 stblOffset,
                        const std::function<bool(quint64 v, quint64& moved)>& move)
{
    const QVector<TOffsetTable> tables = FindTables(stream, stblOffset);
    if (tables.isEmpty()) return TChunkShift::NoTable;

    QVector<QVector<quint64>> moved(tables.size());
    for (qsizetype k = 0; k < tables.size(); ++k) {
        const TOffsetTable& t = tables[k];
        stream.SetPosition(t.First);
        moved[k].resize(qsizetype(t.Count));
        for (quint64 i = 0; i < t.Count; ++i) {
            const quint64 v = ReadStreamInt(stream, t.Width, true);
            quint64 m = 0;
            if (!move(v, m)) return TChunkShift::OutsidePieces;
            if (t.Width == 4 && m > 0xFFFFFFFFull) return TChunkShift::Overflow;
            moved[k][qsizetype(i)] = m;
        }
    }
    for (qsizetype k = 0; k < tables.size(); ++k) {
        stream.SetPosition(tables[k].First);
        for (quint64 m : moved[k]) WriteStreamInt64(stream, m, tables[k].Width, true);
    }
    return TChunkShift::Done;
}

} // namespace

TChunkShift ShiftChunkOffsets(TStream& stream, qint64 stblOffset, qint64 delta)
{
    return MoveEntries(stream, stblOffset, [delta](quint64 v, quint64& m) {
        // A negative result would wrap: it does not fit any table.
        if (delta < 0 && v < quint64(-delta)) {
            m = ~0ull;
            return true;
        }
        m = v + quint64(delta);
        return true;
    });
}

TChunkShift MoveChunkOffsets(TStream& stream, qint64 stblOffset, const QVector<MediaPiece>& pieces)
{
    return MoveEntries(stream, stblOffset, [&pieces](quint64 v, quint64& m) {
        for (const MediaPiece& p : pieces) {
            if (v >= p.Offset && v - p.Offset < p.Size) {
                m = p.NewOffset + (v - p.Offset);
                return true;
            }
        }
        return false;
    });
}
