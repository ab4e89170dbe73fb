#pragma once
// Moving the chunk offsets of one track (every "stco" and "co64" table under
// its "stbl") when a save moves the media data. Only the table entries change:
// the atoms keep their sizes, so nothing around them moves.
#include <QVector>
#include <QtGlobal>

class TStream;

// One stretch of media data that a save moves: the bytes [Offset,
// Offset + Size) of the old file land at NewOffset of the new one.
struct MediaPiece {
    quint64 Offset = 0;
    quint64 Size = 0;
    quint64 NewOffset = 0;
};

enum class TChunkShift {
    NoTable,        // the track has no chunk offset table: nothing changed
    Done,           // every entry of every table moved
    Overflow,       // an entry would not fit its 32-bit table: no table changed
    OutsidePieces,  // an entry points into no moved piece: no table changed
};

// Adds `delta` to every chunk offset of the "stbl" atom at `stblOffset`,
// in 64-bit arithmetic. A "stco" entry that would leave 0..2^32-1 leaves all
// tables unchanged and reports Overflow.
TChunkShift ShiftChunkOffsets(TStream& stream, qint64 stblOffset, qint64 delta);

// Moves every chunk offset by the displacement of the piece it points into,
// so media pieces that were not adjacent in the old file stay right. An
// offset inside no piece, or one that would not fit a "stco" entry, leaves
// all tables unchanged and is reported.
TChunkShift MoveChunkOffsets(TStream& stream, qint64 stblOffset, const QVector<MediaPiece>& pieces);
