#include "tag/mp4/chunkoffsets.h"

#include "common/streamroutines.h"
#include "platform/streams.h"
#include "tag/mp4/atoms.h"

#include <functional>

namespace {

// Finds the table, checks every moved entry first, and writes only when all
// of them are good, so a refused table is left exactly as it was.
TChunkShift MoveEntries(TStream& stream, qint64 stblOffset,
                        const std::function<bool(quint64 v, quint64& moved)>& move)
{
    int width = 4;
    qint64 start = 0;
    quint64 size = FindAtom(stream, "stbl.stco", stblOffset, &start);
    if (size <= 12) {
        size = FindAtom(stream, "stbl.co64", stblOffset, &start);
        width = 8;
        if (size < 13) return TChunkShift::NoTable;
    }
    stream.Seek(4, soCurrent);
    quint64 count = ReadStreamInt(stream, 4, true);
    // Never past the table's own bytes, whatever its count says.
    const quint64 room = size >= 16 ? (size - 16) / quint64(width) : 0;
    if (count > room) count = room;
    const qint64 first = stream.Position();

    QVector<quint64> moved;
    moved.resize(qsizetype(count));
    for (quint64 i = 0; i < count; ++i) {
        const quint64 v = ReadStreamInt(stream, width, true);
        quint64 m = 0;
        if (!move(v, m)) return TChunkShift::OutsidePieces;
        if (width == 4 && m > 0xFFFFFFFFull) return TChunkShift::Overflow;
        moved[qsizetype(i)] = m;
    }
    stream.SetPosition(first);
    for (quint64 m : moved) WriteStreamInt64(stream, m, width, true);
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
