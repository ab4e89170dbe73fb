/*
 * Packs and unpacks fixed-width integers as big-endian or little-endian bytes, and in the syncsafe
 * form that keeps 7 bits per byte. It also provides a seeded random source for damaging sample
 * files. Reads past the end of an array count as zero bytes, and writes past it are dropped.
 * Damage code can therefore use offsets near a file's end without resizing the array.
 */
#pragma once
// Byte helpers for building and damaging sample audio files in tests.
#include <QByteArray>
#include <QRandomGenerator>

inline QByteArray Be(quint64 v, int width)
{
    QByteArray b(width, '\0');
    // Fills from the last byte backwards, so Be(0x0102, 3) gives 00 01 02; bits above width*8 are
    // dropped.
    for (int i = width - 1; i >= 0; --i, v >>= 8) b[i] = char(v & 0xFF);
    return b;
}
inline QByteArray Le(quint64 v, int width)
{
    QByteArray b(width, '\0');
    for (int i = 0; i < width; ++i, v >>= 8) b[i] = char(v & 0xFF);
    return b;
}
inline quint64 ReadBe(const QByteArray& b, qint64 at, int width)
{
    quint64 v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | quint8(at + i < b.size() ? b[at + i] : 0);
    return v;
}
inline void PutBe(QByteArray& b, qint64 at, quint64 v, int width)
{
    for (int i = width - 1; i >= 0; --i, v >>= 8)
        if (at + i < b.size()) b[at + i] = char(v & 0xFF);
}
inline QByteArray SyncSafe(quint32 v)
{
    QByteArray b(4, '\0');
    // Seven bits per byte, top bit clear: SyncSafe(200) gives 00 00 01 48, since 200 = 1*128 + 72;
    // bits above 28 are lost.
    for (int i = 3; i >= 0; --i, v >>= 7) b[i] = char(v & 0x7F);
    return b;
}
inline quint32 ReadSyncSafe(const QByteArray& b, qint64 at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 7) | (quint8(at + i < b.size() ? b[at + i] : 0) & 0x7F);
    return v;
}

// A seeded random source with the few draws the damages need.
class TRandom {
public:
    explicit TRandom(quint32 seed) : FGen(seed) {}
    // 0 .. n-1 (0 when n <= 0).
    int Below(qint64 n) { return n <= 0 ? 0 : int(FGen.bounded(quint64(n))); }
    // Below(100) yields 0..99, so Chance(0) is never true and Chance(100) always is.
    bool Chance(int percent) { return Below(100) < percent; }
    quint8 Byte() { return quint8(FGen.bounded(256)); }
    QByteArray Bytes(int n)
    {
        QByteArray b(n, '\0');
        for (auto& c : b) c = char(Byte());
        return b;
    }
    template <class T> const T& Pick(const QList<T>& list) { return list[Below(list.size())]; }

private:
    QRandomGenerator FGen;
};
