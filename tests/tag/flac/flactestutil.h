/*
 * Byte builders for hand-made FLAC pieces: integers in either byte order, metadata block headers,
 * STREAMINFO, fake audio, and Vorbis comment and picture payloads. Every length field is taken
 * from the size of the QByteArray it describes, so headers and payloads agree.
 */
#pragma once
// Builders for hand-made FLAC files used by the FLAC tests.
#include <QByteArray>
#include <QList>
#include <QtEndian>

// Writes the low n bytes of v, most significant first. For example, Be(0x0102, 3) gives 00 01 02.
inline QByteArray Be(quint32 v, int n)
{
    QByteArray r;
    for (int i = n - 1; i >= 0; --i) r += char((v >> (8 * i)) & 0xFF);
    return r;
}

// Vorbis comment lengths are little-endian, unlike the big-endian FLAC block fields.
inline QByteArray Le32(quint32 v)
{
    QByteArray r(4, 0);
    qToLittleEndian(v, r.data());
    return r;
}

inline QByteArray FlacBlock(int type, const QByteArray& payload, bool last = false)
{
    // First byte: bit 7 marks the last block and the low seven bits give the type, followed by a
    // 24-bit length. For example, type 4 with a 10-byte payload as the last block gives 84 00 00
    // 0A.
    return char((last ? 0x80 : 0) | type) + Be(quint32(payload.size()), 3) + payload;
}

// A 34-byte STREAMINFO payload with the given stream parameters.
inline QByteArray StreamInfo(quint32 rate, int channels, int bits, quint64 total)
{
    // Minimum and maximum block size are both 4096; minimum and maximum frame size are 0.
    QByteArray p = Be(4096, 2) + Be(4096, 2) + Be(0, 3) + Be(0, 3);
    // Packs a 20-bit rate, 3 bits of channels minus one, 5 bits of sample bits minus one and the
    // top 4 bits of the 36-bit sample total. For 44100 Hz stereo 16-bit: (44100 << 12) | (1 << 9)
    // | (15 << 4).
    const quint32 v = (rate << 12) | (quint32(channels - 1) << 9) | (quint32(bits - 1) << 4) | quint32(total >> 32);
    p += Be(v, 4) + Be(quint32(total & 0xFFFFFFFF), 4);
    p += QByteArray(16, '\x11');   // MD5
    return p;
}

// Bytes that start like an audio frame.
inline QByteArray FakeAudio(int size = 64)
{
    QByteArray a(size, '\x5A');
    // 0xFF 0xF8 begins with the FLAC frame sync code; the rest is filler.
    a[0] = char(0xFF);
    a[1] = char(0xF8);
    return a;
}

inline QByteArray VorbisPayload(const QByteArray& vendor, const QList<QByteArray>& comments)
{
    // Vendor length, vendor, comment count, then each comment with its own length, with no framing
    // byte.
    QByteArray p = Le32(quint32(vendor.size())) + vendor + Le32(quint32(comments.size()));
    for (const QByteArray& c : comments) p += Le32(quint32(c.size())) + c;
    return p;
}

inline QByteArray PicturePayload(quint32 type, const QByteArray& mime, const QByteArray& desc, quint32 w, quint32 h,
                                 const QByteArray& data)
{
    // Field order: type, MIME length and MIME, description length and description, width, height,
    // depth fixed at 24, colour count 0, data length and data.
    return Be(type, 4) + Be(quint32(mime.size()), 4) + mime + Be(quint32(desc.size()), 4) + desc + Be(w, 4)
         + Be(h, 4) + Be(24, 4) + Be(0, 4) + Be(quint32(data.size()), 4) + data;
}
