#pragma once
// Builds MP4 atoms in memory for tests: plain and full atoms, item-list items,
// and small but complete movies with audio, video and chapter text tracks.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

QByteArray Be16(quint32 v);
QByteArray Be32(quint32 v);
QByteArray Be64(quint64 v);
// size + type + payload.
QByteArray Atom(const char* type, const QByteArray& payload = {});
// The same with a 64-bit size field.
QByteArray LargeAtom(const char* type, const QByteArray& payload = {});
// Version and flags, then payload.
QByteArray FullAtom(const char* type, quint8 version, const QByteArray& payload = {});
// An item-list "data" atom of a class.
QByteArray DataAtom(quint32 dataClass, const QByteArray& value);
// An item of the item list holding one "data" atom.
QByteArray Item(const QByteArray& type, quint32 dataClass, const QByteArray& value);
// "moov.udta.meta.ilst" around items, as "udta".
QByteArray Udta(const QByteArray& items, const QByteArray& more = {});

struct TTrackSpec {
    QByteArray Handler = "soun";      // "soun", "vide", "text"
    quint32 TrackId = 1;
    quint32 Timescale = 48000;
    quint64 Duration = 480000;
    quint8 Version = 0;               // tkhd/mdhd version
    QList<quint32> SampleSizes;       // stsz entries
    QList<quint32> ChunkOffsets;      // stco entries
    QList<QPair<quint32, quint32>> Stts;   // sample count, delta
    QList<QPair<quint32, quint32>> Stsc;   // first chunk, samples per chunk
    quint32 ChapterRef = 0;           // tref.chap target
    quint16 Channels = 2;
    quint32 Width = 0, Height = 0;
};
QByteArray Track(const TTrackSpec& t);
QByteArray MovieHeader(quint32 timescale, quint64 duration, quint8 version = 0);

// A whole file: "ftyp", then "mdat" holding `Media`, then "moov" with the
// movie header, the tracks and the user data. Media bytes start at
// MediaStart, so chunk offsets are MediaStart + offset into Media.
struct TMovieSpec {
    QByteArray Brand = "M4A ";
    QByteArray Media;
    QList<TTrackSpec> Tracks;
    QByteArray Udta;
    QByteArray MoreMoov;
    quint32 Timescale = 1000;
    quint64 Duration = 10000;
    quint8 MvhdVersion = 0;
};
constexpr quint32 MediaStart = 28;
QByteArray Movie(const TMovieSpec& m);
// A chapter text sample as chapter tracks store it: length, UTF-8 title, and
// the 12-byte "encd" atom.
QByteArray ChapterSample(const QByteArray& title);
