/*
 * Finds the channel count in an "esds" payload through three nested descriptor readers: the ES
 * descriptor (tag 3) past its optional fields, then the decoder configuration (tag 4), then the
 * decoder-specific info (tag 5), whose leading bits a bit reader decodes. Each nested reader sees
 * only the bytes up to its parent's end.
 */
#include "tag/mp4/esds.h"

namespace {

// Reads descriptors of the MPEG-4 systems layout: a tag byte, a length of 1 to
// 4 bytes of 7 bits each, then the body. Every step is checked against the end.
class TDescriptorReader {
public:
    TDescriptorReader(const QByteArray& b, int pos) : FBytes(b), FPos(pos) {}

    // Length bytes 0x81 0x05 give (1 << 7) | 5 = 133, and at most four length bytes are read.
    // Returns false when the tag, the length or the body runs past the bytes.
    bool Next(int& tag, int& bodyStart, int& bodyEnd)
    {
        if (FPos >= FBytes.size()) return false;
        tag = uchar(FBytes[FPos++]);
        qint64 length = 0;
        for (int i = 0; i < 4; ++i) {
            if (FPos >= FBytes.size()) return false;
            const uchar c = uchar(FBytes[FPos++]);
            length = (length << 7) | (c & 0x7F);
            if (!(c & 0x80)) break;
        }
        if (length > FBytes.size() - FPos) return false;
        bodyStart = FPos;
        bodyEnd = FPos + int(length);
        FPos = bodyEnd;
        return true;
    }

private:
    QByteArray FBytes;
    int FPos;
};

// Big-endian bit reader over a byte range.
class TBitReader {
public:
    // Keeps a reference, so the array must outlive the reader.
    TBitReader(const QByteArray& b, int start, int end) : FBytes(b), FBit(qint64(start) * 8), FEnd(qint64(end) * 8) {}
    bool Read(int bits, quint32& value)
    {
        if (FBit + bits > FEnd) return false;
        value = 0;
        for (int i = 0; i < bits; ++i, ++FBit)
            value = (value << 1) | ((uchar(FBytes[int(FBit / 8)]) >> (7 - FBit % 8)) & 1u);
        return true;
    }

private:
    const QByteArray& FBytes;
    qint64 FBit;
    qint64 FEnd;
};

// Bytes 0x12 0x10 give object type 2, rate index 4 and configuration 2, so two channels. A
// truncated field gives 0.
int ChannelsFromAudioConfig(const QByteArray& b, int start, int end)
{
    TBitReader bits(b, start, end);
    quint32 objectType = 0, rateIndex = 0, channels = 0, skip = 0;
    if (!bits.Read(5, objectType)) return 0;
    if (objectType == 31 && !bits.Read(6, skip)) return 0;
    if (!bits.Read(4, rateIndex)) return 0;
    if (rateIndex == 15 && !bits.Read(24, skip)) return 0;
    if (!bits.Read(4, channels)) return 0;
    // Configurations 1 to 6 are that many channels; 7 is 7.1 (8 channels).
    if (channels >= 1 && channels <= 6) return int(channels);
    return channels == 7 ? 8 : 0;
}

} // namespace

int ChannelsFromEsds(const QByteArray& payload)
{
    int tag = 0, start = 0, end = 0;
    TDescriptorReader top(payload, 4);
    while (top.Next(tag, start, end)) {
        if (tag != 0x03 || end - start < 3) continue;
        int pos = start + 2;   // ES_ID
        const uchar flags = uchar(payload[pos++]);
        if (flags & 0x80) pos += 2;                                            // depends on another stream
        if (flags & 0x40) pos += pos < end ? 1 + uchar(payload[pos]) : end;    // URL
        if (flags & 0x20) pos += 2;                                            // OCR stream
        // The optional fields may use up the whole body, which leaves no configuration to read.
        if (pos >= end) return 0;
        TDescriptorReader es(payload.left(end), pos);
        while (es.Next(tag, start, end)) {
            // The first 13 bytes are the fixed part in front of the nested descriptors.
            if (tag != 0x04 || end - start < 13) continue;
            TDescriptorReader config(payload.left(end), start + 13);
            while (config.Next(tag, start, end))
                if (tag == 0x05) return ChannelsFromAudioConfig(payload, start, end);
        }
        // Only the first ES descriptor with at least 3 body bytes is searched, and its outcome is
        // final.
        return 0;
    }
    return 0;
}
