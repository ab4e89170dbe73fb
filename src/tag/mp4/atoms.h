#pragma once
// Atom primitives shared by MP4 reading and writing: one atom header, an atom
// found by a dotted path of four-character types, a chunk-offset table, and the
// chapter time text. They work on any seekable stream: the open file, or the
// in-memory copy of "moov".
//
// Every walk is bounded: an atom never reaches past the atom (or stream) that
// holds it, a size below 8 ends a walk, and walks only move forward, so a
// damaged file can neither make them read out of bounds nor loop.
#include <QString>
#include <cstdint>

class TStream;

// Reads the atom header at the stream's position into `type` (four bytes) and
// returns the atom's total size: 0 when the header is incomplete; a stored size
// of 0 means "to the end of the stream"; a stored size of 1 is followed by the
// 64-bit size, which is returned. The stream is left right after the type field
// (for a 64-bit size, the bytes after the type begin with that size field), so
// the next sibling lies size - 8 bytes further on.
quint64 ReadAtomHeader(TStream& stream, char type[4]);

// One atom as a walk sees it: where it starts, where its payload (after a
// 64-bit size field when there is one) starts, and where it ends.
struct TAtomSpan {
    char Type[4] = {0, 0, 0, 0};
    quint64 Size = 0;   // total size as stored (or clamped to the parent, see ReadChildAtom)
    qint64 Start = 0;
    qint64 Payload = 0;
    qint64 End = 0;
    bool Is(const char* type4) const;
};

// Reads the header of the child atom at the stream's position inside a parent
// that ends at `limit`. False when no whole header fits or the size is below 8.
// An atom that runs past `limit` is cut to it (Size and End); `overran` tells.
// The stream is left at the payload.
bool ReadChildAtom(TStream& stream, qint64 limit, TAtomSpan& atom, bool* overran = nullptr);

// Whether the "meta" atom `meta` starts with 4 bytes of version and flags, as
// ISO files write it; QuickTime-style files leave them out and start with the
// first child atom at once. Keeps the stream's position.
bool MetaHasVersionHeader(TStream& stream, const TAtomSpan& meta);

// Whether the "meta" atom `meta` is a keyed one: its handler is "mdta", and
// its item list names items by their index in its "keys" table (as ffmpeg and
// QuickTime write them), not by item types. Keeps the stream's position.
bool IsKeyedMeta(TStream& stream, const TAtomSpan& meta);

// The item list of the "udta" atom starting at `udtaStart`: the "ilst" of its
// first "meta" that is not keyed (see IsKeyedMeta). Returns the list's size and
// leaves the stream at its payload, as FindAtom does; 0 when there is none.
quint64 FindItemList(TStream& stream, qint64 udtaStart, qint64* ilstStart);

// Finds the atom named by the last component of `path` ("moov.udta.meta.ilst"),
// searching the first component among the atoms from `startOffset` (the first
// byte of an atom header) to the end of the stream. Returns its total size (cut
// to its parent's end) and leaves the stream at its payload; "meta" payloads
// are entered past their 4 version and flag bytes when they have them (see
// MetaHasVersionHeader) and "stsd" past its 8 bytes of version, flags and entry
// count. Returns 0 when a component is missing.
// `atomStart` receives the offset of the found atom's first byte.
quint64 FindAtom(TStream& stream, const char* path, qint64 startOffset, qint64* atomStart = nullptr);
// Track id of the "trak" atom at `trakStart` (version-0 or version-1 "tkhd");
// false when the track has no usable header. Leaves the stream after the id.
bool ReadTrackId(TStream& stream, qint64 trakStart, quint32& id);

// Reads the chunk-offset table ("stco", or "co64" when there is no usable
// "stco") of the "stbl" atom that starts at `tableStart`. Copies up to
// `maxCount` offsets into `offsets` (when given) and returns the number of
// entries the table holds (never more than its atom has room for); 0 when there
// is no table. `is64` tells which table was read.
quint32 ReadChunkOffsets(TStream& stream, qint64 tableStart, quint64* offsets, quint32 maxCount,
                         bool* is64 = nullptr);

// "hh:mm:ss.fff" of a millisecond count; hours are not wrapped at 24.
QString FormatChapterTime(quint32 ms);
