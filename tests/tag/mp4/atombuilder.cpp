/*
 * Builds MP4 byte images in memory by writing big-endian integers and nesting atoms as plain
 * QByteArrays. Atom prefixes a payload with a 32-bit size that counts its own 8-byte header,
 * LargeAtom uses a 64-bit size instead, and FullAtom puts a version byte and three flag bytes in
 * front of the payload. Track assembles tkhd, mdia and the sample tables from a TTrackSpec. Movie
 * then lays out ftyp, mdat and moov in that order, so media bytes start at a fixed offset.
 */
#include "atombuilder.h"

#include <QtEndian>

QByteArray Be16(quint32 v)
{
    QByteArray b(2, 0);
    // Only the low 16 bits of v are kept, so Be16(0x12345) gives the bytes 23 45.
    qToBigEndian<quint16>(quint16(v), b.data());
    return b;
}

QByteArray Be32(quint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian<quint32>(v, b.data());
    return b;
}

QByteArray Be64(quint64 v)
{
    QByteArray b(8, 0);
    qToBigEndian<quint64>(v, b.data());
    return b;
}

QByteArray Atom(const char* type, const QByteArray& payload)
{
    // The size counts the 8 header bytes: a 10-byte payload gives 18. Exactly four bytes are taken
    // from type.
    return Be32(quint32(payload.size() + 8)) + QByteArray(type, 4) + payload;
}

QByteArray LargeAtom(const char* type, const QByteArray& payload)
{
    // A size word of 1 marks the 64-bit size that follows, and that size counts the 16 header
    // bytes, so a 4-byte payload gives 20.
    return Be32(1) + QByteArray(type, 4) + Be64(quint64(payload.size()) + 16) + payload;
}

QByteArray FullAtom(const char* type, quint8 version, const QByteArray& payload)
{
    // A version byte and three zero flag bytes come first, so the caller's payload starts 12 bytes
    // into the atom.
    return Atom(type, QByteArray(1, char(version)) + QByteArray(3, 0) + payload);
}

QByteArray DataAtom(quint32 dataClass, const QByteArray& value)
{
    // A class word and a zero word come before the value, so the value "T" makes a 17-byte atom.
    return Atom("data", Be32(dataClass) + Be32(0) + value);
}

QByteArray Item(const QByteArray& type, quint32 dataClass, const QByteArray& value)
{
    // Atom reads four bytes from type, so type must hold at least four bytes.
    return Atom(type.constData(), DataAtom(dataClass, value));
}

QByteArray Udta(const QByteArray& items, const QByteArray& more)
{
    const QByteArray hdlr = FullAtom("hdlr", 0, Be32(0) + "mdir" + "appl" + QByteArray(9, 0));
    // meta is a full atom, so its hdlr starts after the 4 version and flag bytes. The extra atoms
    // in `more` follow meta inside udta.
    return Atom("udta", FullAtom("meta", 0, hdlr + Atom("ilst", items)) + more);
}

QByteArray MovieHeader(quint32 timescale, quint64 duration, quint8 version)
{
    QByteArray p;
    // Version 1 writes 64-bit times and duration; version 0 keeps only the low 32 bits of
    // duration.
    if (version == 1) p = Be64(0) + Be64(0) + Be32(timescale) + Be64(duration);
    else p = Be32(0) + Be32(0) + Be32(timescale) + Be32(quint32(duration));
    p += Be32(0x00010000) + Be16(0x0100) + QByteArray(10, 0) + QByteArray(36, 0) + QByteArray(24, 0) + Be32(99);
    return FullAtom("mvhd", version, p);
}

QByteArray Track(const TTrackSpec& t)
{
    QByteArray tkhd;
    // Width and height are shifted into the upper 16 bits of their words.
    if (t.Version == 1) tkhd = Be64(0) + Be64(0) + Be32(t.TrackId) + Be32(0) + Be64(t.Duration);
    else tkhd = Be32(0) + Be32(0) + Be32(t.TrackId) + Be32(0) + Be32(quint32(t.Duration));
    tkhd += QByteArray(8, 0) + Be16(0) + Be16(0) + Be16(0) + Be16(0) + QByteArray(36, 0) + Be32(t.Width << 16)
            + Be32(t.Height << 16);
    QByteArray mdhd;
    if (t.Version == 1) mdhd = Be64(1) + Be64(2) + Be32(t.Timescale) + Be64(t.Duration);
    else mdhd = Be32(1) + Be32(2) + Be32(t.Timescale) + Be32(quint32(t.Duration));
    mdhd += Be16(0x55C4) + Be16(0);
    const QByteArray hdlr = FullAtom("hdlr", 0, Be32(0) + t.Handler + QByteArray(12, 0) + QByteArray(1, 0));

    QByteArray entry;
    // Any handler other than "soun" or "vide" gets a "text" sample entry.
    if (t.Handler == "soun")
        entry = Atom("mp4a", QByteArray(6, 0) + Be16(1) + Be16(0) + Be16(0) + Be32(0) + Be16(t.Channels) + Be16(16)
                                 + Be16(0) + Be16(0) + Be32(t.Timescale << 16));
    else if (t.Handler == "vide")
        entry = Atom("avc1", QByteArray(6, 0) + Be16(1) + QByteArray(70, 0));
    else
        entry = Atom("text", QByteArray(6, 0) + Be16(1) + QByteArray(40, 0));
    const QByteArray stsd = FullAtom("stsd", 0, Be32(1) + entry);

    // Each table starts with an entry count taken from its list's size.
    QByteArray stts = Be32(quint32(t.Stts.size()));
    for (const auto& e : t.Stts) stts += Be32(e.first) + Be32(e.second);
    QByteArray stsc = Be32(quint32(t.Stsc.size()));
    for (const auto& e : t.Stsc) stsc += Be32(e.first) + Be32(e.second) + Be32(1);
    // A sample size of 0 comes before the count, so every sample gets its own size word.
    QByteArray stsz = Be32(0) + Be32(quint32(t.SampleSizes.size()));
    for (quint32 s : t.SampleSizes) stsz += Be32(s);
    QByteArray stco = Be32(quint32(t.ChunkOffsets.size()));
    for (quint32 o : t.ChunkOffsets) stco += Be32(o);
    const QByteArray stbl = Atom("stbl", stsd + FullAtom("stts", 0, stts) + FullAtom("stsc", 0, stsc)
                                             + FullAtom("stsz", 0, stsz) + FullAtom("stco", 0, stco));
    const QByteArray minf = Atom("minf", stbl);
    const QByteArray mdia = Atom("mdia", FullAtom("mdhd", t.Version, mdhd) + hdlr + minf);
    QByteArray trak = FullAtom("tkhd", t.Version, tkhd);
    // A tref is written only when ChapterRef is non-zero; it goes between tkhd and mdia.
    if (t.ChapterRef) trak += Atom("tref", Atom("chap", Be32(t.ChapterRef)));
    return Atom("trak", trak + mdia);
}

QByteArray Movie(const TMovieSpec& m)
{
    QByteArray moov = MovieHeader(m.Timescale, m.Duration, m.MvhdVersion);
    for (const TTrackSpec& t : m.Tracks) moov += Track(t);
    moov += m.Udta + m.MoreMoov;
    // The brand is also written as the compatible brand. With a 4-byte brand, ftyp is 20 bytes, so
    // the payload of mdat starts at 28, which is MediaStart.
    return Atom("ftyp", m.Brand + Be32(0) + m.Brand) + Atom("mdat", m.Media) + Atom("moov", moov);
}

QByteArray ChapterSample(const QByteArray& title)
{
    // The 16-bit length counts only the title bytes: "One" gives 00 03, then the title, then the
    // encd atom.
    return Be16(quint32(title.size())) + title + Atom("encd", Be32(0x100));
}
