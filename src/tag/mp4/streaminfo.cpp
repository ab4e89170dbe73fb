// Stream information of one audio or video track: duration, bit rate,
// sampling rate, channels, picture size and frame rate.
#include "common/streamroutines.h"
#include "tag/mp4/atoms.h"
#include "tag/mp4/esds.h"
#include "tag/mp4/mp4numbers.h"
#include "tag/mp4/tagmp4.h"

#include <QLocale>
#include <QtEndian>
#include <cstring>

namespace {

qint64 Rest(TStream& s, qint64 atomStart, quint64 size)
{
    return atomStart + qint64(size) - s.Position();
}

quint32 Read32(TStream& s) { return quint32(ReadStreamInt(s, 4, true)); }

// The sum of `count` big-endian 32-bit entries at the stream's position, read
// in place (a sample-size table has one entry per audio frame: thousands per
// track). Entries past the end of the data count as 0, as a short read does;
// the position ends where reading them one by one would leave it.
quint64 Sum32(TMemoryStream& s, quint64 count)
{
    const qint64 pos = s.Position();
    const qint64 available = qMax<qint64>(0, s.Size() - pos);
    const quint64 whole = qMin<quint64>(count, quint64(available) / 4);
    const auto* p = reinterpret_cast<const unsigned char*>(s.Memory()) + pos;
    // Four sums side by side (in registers) keep the additions of neighbouring
    // entries independent.
    quint64 s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    quint64 i = 0;
    for (; i + 4 <= whole; i += 4, p += 16) {
        s0 += qFromBigEndian<quint32>(p);
        s1 += qFromBigEndian<quint32>(p + 4);
        s2 += qFromBigEndian<quint32>(p + 8);
        s3 += qFromBigEndian<quint32>(p + 12);
    }
    for (; i < whole; ++i, p += 4) s0 += qFromBigEndian<quint32>(p);
    const quint64 total = s0 + s1 + s2 + s3;
    s.SetPosition(pos + qMin<qint64>(available, qint64(count) * 4));
    return total;
}

// The channel count of the decoder configuration of an "mp4a" entry, 0 when
// it has none. The entry's children follow its fixed fields, whose length
// depends on the sound entry version.
int EsdsChannels(TMemoryStream& moov, const TAtomSpan& entry, int version)
{
    const qint64 fixed = version == 1 ? 44 : version == 2 ? 72 : 28;
    if (entry.End - entry.Payload < fixed + 8) return 0;
    moov.SetPosition(entry.Payload + fixed);
    TAtomSpan child;
    while (ReadChildAtom(moov, entry.End, child)) {
        if (child.Is("esds")) return ChannelsFromEsds(moov.ReadBytes(child.End - child.Payload));
        moov.SetPosition(child.End);
    }
    return 0;
}

// The presentation length of a track from its edit list, in ms of the movie
// timescale: the sum of its non-empty edits. -1 when there is no edit list.
double EditListMs(TMemoryStream& moov, qint64 trackStart, quint32 movieTimescale)
{
    qint64 start = 0;
    const quint64 size = FindAtom(moov, "trak.edts.elst", trackStart, &start);
    if (size == 0 || movieTimescale == 0 || Rest(moov, start, size) < 8) return -1;
    const int version = int(ReadStreamInt(moov, 1, true));
    moov.Seek(3, soCurrent);
    const qint64 width = version == 1 ? 8 : 4;
    const quint64 entries = qMin<quint64>(Read32(moov), quint64(Rest(moov, start, size)) / quint64(width * 2 + 4));
    quint64 total = 0;
    for (quint64 i = 0; i < entries; ++i) {
        const quint64 duration = ReadStreamInt(moov, int(width), true);
        const quint64 mediaTime = ReadStreamInt(moov, int(width), true);
        moov.Seek(4, soCurrent);   // rate
        const bool empty = width == 8 ? mediaTime == ~0ull : mediaTime == 0xFFFFFFFFull;
        if (!empty) total += duration;
    }
    return total == 0 ? -1 : double(total) / movieTimescale * 1000.0;
}

} // namespace

void TVkTagMP4::ReadStreamInfo(TMemoryStream& moov, qint64 trackStart)
{
    qint64 start = 0;
    quint64 size = FindAtom(moov, "trak.mdia.hdlr", trackStart, &start);
    if (size == 0 || Rest(moov, start, size) < 12) return;
    moov.Seek(8, soCurrent);
    char handler[4];
    moov.ReadBuffer(handler, 4);
    int kind;
    if (std::memcmp(handler, "vide", 4) == 0) kind = 0;
    else if (std::memcmp(handler, "soun", 4) == 0) kind = 1;
    else return;

    if (kind == 0) {
        size = FindAtom(moov, "trak.tkhd", trackStart, &start);
        if (size != 0) {
            const qint64 payload = moov.Position();
            const int version = int(ReadStreamInt(moov, 1, true));
            const qint64 at = version == 1 ? 88 : 76;
            if (Rest(moov, start, size) + 1 >= at + 8) {
                moov.SetPosition(payload + at);
                const quint32 width = Read32(moov) >> 16, height = Read32(moov) >> 16;
                CodecInfoText += QStringLiteral(" %1x%2").arg(width).arg(height);
            }
        }
    }

    size = FindAtom(moov, "trak.mdia.mdhd", trackStart, &start);
    if (size < 8) return;
    const qint64 rest = Rest(moov, start, size);
    const int version = int(ReadStreamInt(moov, 1, true));
    if (rest < (version == 1 ? 34 : 22)) return;
    moov.Seek(version == 1 ? 11 : 7, soCurrent);   // flags, creation time
    MediaTime = quint32(ReadStreamInt(moov, version == 1 ? 8 : 4, true));
    const quint32 timescale = Read32(moov);
    const quint64 duration = ReadStreamInt(moov, version == 1 ? 8 : 4, true);
    if (timescale != 0) DurationMs[kind] = double(duration) / timescale * 1000.0;
    const double mediaMs = DurationMs[kind];
    Language = quint16(ReadStreamInt(moov, 2, true));
    // The edit list cuts encoder delay and padding from what is played; its
    // length is the track's play time. The bit rate stays over all samples.
    const double editMs = EditListMs(moov, trackStart, Timescale);
    if (editMs > 0) DurationMs[kind] = editMs;
    if (kind == 1) SamplingRateText = QString::number(timescale) + QStringLiteral("Hz");

    qint64 stblStart = 0;
    if (FindAtom(moov, "trak.mdia.minf.stbl", trackStart, &stblStart) == 0) return;

    size = FindAtom(moov, "stbl.stsz", stblStart, &start);
    if (size != 0 && Rest(moov, start, size) >= 12) {
        moov.Seek(4, soCurrent);
        const quint32 common = Read32(moov);
        quint64 count = Read32(moov);
        quint64 total = 0;
        if (common != 0) {
            total = quint64(common) * count;
        } else {
            count = qMin<quint64>(count, quint64(Rest(moov, start, size)) / 4);
            total = Sum32(moov, count);
        }
        if (mediaMs > 0.001) Bitrate[kind] = SaturatedInteger<quint32>((double(total) * 80000.0 / mediaMs + 5.0) / 10.0);
    }

    if (kind == 0) {
        size = FindAtom(moov, "stbl.stsc", stblStart, &start);
        if (size != 0 && Rest(moov, start, size) >= 8) {
            moov.Seek(4, soCurrent);
            const quint64 entries = qMin<quint64>(Read32(moov), quint64(Rest(moov, start, size)) / 12);
            quint64 frames = 0, previousFirst = 1, previousPerChunk = 1;
            for (quint64 i = 0; i < entries; ++i) {
                const quint64 first = Read32(moov), perChunk = Read32(moov);
                Read32(moov);
                frames += (first - previousFirst) * previousPerChunk;
                previousPerChunk = perChunk;
                previousFirst = first;
            }
            quint64 firstOffset = 0;
            const quint32 chunks = ReadChunkOffsets(moov, stblStart, &firstOffset, 1);
            if (chunks != 0 && DurationMs[0] > 0) {
                frames += (chunks + 1 - previousFirst) * previousPerChunk;
                FrameRate = double(frames) / (DurationMs[0] * 0.001);
                CodecInfoText += QStringLiteral(" fps:") + QLocale().toString(FrameRate, 'g', 5);
            }
        }
    } else {
        size = FindAtom(moov, "stbl.stsd", stblStart, &start);
        TAtomSpan entry;
        if (size != 0 && ReadChildAtom(moov, start + qint64(size), entry) && entry.Is("mp4a") && entry.Size >= 35) {
            const qint64 payload = entry.Payload;
            moov.SetPosition(payload + 8);
            const quint64 version = ReadStreamInt(moov, 2, true);
            if (version <= 1 && entry.End - payload >= 18) {
                moov.SetPosition(payload + 16);
                Channels = quint32(ReadStreamInt(moov, 2, true));
            } else if (version == 2 && entry.End - payload >= 44) {
                moov.SetPosition(payload + 40);
                Channels = Read32(moov);
            }
            if (const int configured = EsdsChannels(moov, entry, int(version))) Channels = quint32(configured);
        }
    }
}
