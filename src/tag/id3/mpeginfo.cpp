/*
 * Finds the first MPEG audio frame header at or after a given offset and fills TVkID3FileInfo from
 * it. Read resets the object, notes whether the stream ends with an ID3v1 tag, and scans for the
 * sync bytes. It then parses the frame header (ParseMPEGTag) and any Xing/Info or VBRI header
 * (ParseVbrTag). Calc derives the audio size, bit rate, frame count and play length. ParseVbrTag
 * depends on the version and channel mode ParseMPEGTag sets, and Calc depends on both.
 */
#include "tag/id3/mpeginfo.h"

#include <QByteArray>
#include <cmath>
#include <cstring>

namespace {

// lastWasFF carries over between chunks, so an FF ending one chunk still pairs with the first byte
// of the next.
constexpr int SearchChunk = 3840;
constexpr int HeaderBytes = 52;    // frame header and the Xing/Info header of the first frame
constexpr int WantedBytes = 64;    // also covers a VBRI header

// Rows are indexed by the two-bit version field, in TVkMPEGVersion order; columns by sampling-rate
// index 0 to 2.
const int SamplingRates[4][3] = {
    {11025, 12000, 8000},   // MPEG-2.5
    {0, 0, 0},              // reserved
    {22050, 24000, 16000},  // MPEG-2
    {44100, 48000, 32000},  // MPEG-1
};

// kbit/s by row and index 1..14 (0 is free format, 15 invalid).
const int BitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},   // MPEG-1 Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},      // MPEG-1 Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},       // MPEG-1 Layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},      // MPEG-2/2.5 Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},           // MPEG-2/2.5 Layers II, III
};

quint32 BE32(const quint8* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

} // namespace

// Assigning a default object restores every member initialiser, such as FHeaderFoundAt = -1 and
// FLayer = mlNotDefined.
void TVkID3FileInfo::Reset()
{
    *this = TVkID3FileInfo();
}

bool TVkID3FileInfo::GetIsValid() const
{
    return FHeaderFoundAt >= 0 && FLayer != mlNotDefined && FVersion != mvReserved;
}

int TVkID3FileInfo::SamplesPerFrame() const
{
    switch (FLayer) {
    case mlLayerI: return 384;
    case mlLayerII: return 1152;
    case mlLayerIII: return FVersion == mvVersion1 ? 1152 : 576;
    default: return 0;
    }
}

void TVkID3FileInfo::Read(TStream& stream, qint64 offset)
{
    Reset();
    const qint64 size = stream.Size();
    if (size >= 128) {
        char tag[3] = {};
        stream.SetPosition(size - 128);
        FEndsWithID3v1Tag = stream.Read(tag, 3) == 3 && std::memcmp(tag, "TAG", 3) == 0;
    }
    FEndChecked = true;
    // Find the first FF followed by a byte with its three top bits set.
    QByteArray chunk(SearchChunk, '\0');
    bool lastWasFF = false;
    qint64 chunkStart = offset;
    qint64 found = -1;
    stream.SetPosition(offset);
    while (found < 0) {
        const qint64 got = stream.Read(chunk.data(), SearchChunk);
        if (got <= 0) break;
        const auto* p = reinterpret_cast<const quint8*>(chunk.constData());
        for (qint64 i = 0; i < got; ++i) {
            if (lastWasFF && (p[i] & 0xE0) == 0xE0) {
                // Byte i is the second sync byte, so the frame starts one byte earlier; with i = 0
                // that is the FF that ended the previous chunk, at chunkStart - 1.
                found = chunkStart + i - 1;
                break;
            }
            lastWasFF = p[i] == 0xFF;
        }
        chunkStart += got;
    }
    if (found < 0) return;
    quint8 head[WantedBytes] = {};
    stream.SetPosition(found);
    const qint64 got = stream.Read(head, WantedBytes);
    // A short read leaves FHeaderFoundAt at -1, so GetIsValid stays false.
    if (got < HeaderBytes) return;
    FHeaderFoundAt = found;

    ParseMPEGTag(head);
    if (FLayer != mlNotDefined && FVersion != mvReserved) ParseVbrTag(head);

    FFileSize = stream.Size();
    // The tag is looked for only when no VBR header gave the audio size, since only then does Calc
    // subtract its 128 bytes.
    if (FAudioSize == 0 && FFileSize >= 128) {
        char tag[3] = {};
        stream.SetPosition(FFileSize - 128);
        FHasID3v1Tag = stream.Read(tag, 3) == 3 && std::memcmp(tag, "TAG", 3) == 0;
    }
    Calc();
}

void TVkID3FileInfo::ParseMPEGTag(const quint8* h)
{
    if (!(h[1] & 0x01)) FBits.Include(mbProtection);
    FLayer = TVkMPEGLayer((h[1] >> 1) & 3);
    FVersion = TVkMPEGVersion((h[1] >> 3) & 3);
    if (FLayer == mlNotDefined || FVersion == mvReserved) return;

    if (h[2] & 0x01) FBits.Include(mbPrivate);
    const bool padding = h[2] & 0x02;
    const int srIndex = (h[2] >> 2) & 3;
    // Example: h[2] = 0x90 gives bit-rate index 9 and rate index 0; for MPEG-1 Layer III that is
    // row 2, 128 kbit/s at 44100 Hz.
    FSamplingRateFrequency = srIndex == 3 ? -1 : SamplingRates[FVersion][srIndex];
    const int brIndex = h[2] >> 4;
    int row;
    if (FVersion == mvVersion1) row = FLayer == mlLayerI ? 0 : FLayer == mlLayerII ? 1 : 2;
    else row = FLayer == mlLayerI ? 3 : 4;
    // -2 marks free format and -1 an invalid index; an invalid one stops parsing, leaving the mode
    // fields at their defaults.
    FBitrate = brIndex == 0 ? -2 : brIndex == 15 ? -1 : BitRates[row][brIndex];
    if (FBitrate == -1) return;

    FEmphasis = TVkMPEGEmphasis(h[3] & 3);
    if (h[3] & 0x04) FBits.Include(mbOriginal);
    if (h[3] & 0x08) FBits.Include(mbCopyrighted);
    FModeExtension = TVkMPEGModeExtension((h[3] >> 4) & 3);
    FChannelMode = TVkMPEGChannelMode(h[3] >> 6);
    FPaddingLength = padding ? (FLayer == mlLayerI ? 4 : 1) : 0;
}

void TVkID3FileInfo::ParseVbrTag(const quint8* frame)
{
    const bool mono = FChannelMode == mcSingleChannel;
    int at;
    // The Xing header follows the 4-byte frame header and the side information: 32 or 17 bytes in
    // MPEG-1, 17 or 9 in MPEG-2 and 2.5.
    if (FVersion == mvVersion1) at = mono ? 21 : 36;
    else at = mono ? 13 : 21;
    const quint8* x = frame + at;
    const bool xing = std::memcmp(x, "Xing", 4) == 0;
    if (xing || std::memcmp(x, "Info", 4) == 0) {
        // "Info" is the same header written for constant bit rate files.
        FIsVBR = xing;
        const quint32 flags = BE32(x + 4);
        int pos = 8;
        // Each field present moves the next one 4 bytes on; the byte count is taken only if it
        // lies inside the 64 bytes read.
        if (flags & 1) { FFrameCount = int(std::min<quint32>(BE32(x + pos), 0x7FFFFFFF)); pos += 4; }
        if ((flags & 2) && at + pos + 4 <= WantedBytes) FAudioSize = qint32(BE32(x + pos));
        // A count of 2^31 or more turns negative through qint32 and is dropped, so Calc estimates
        // the size instead.
        if (FAudioSize < 0) FAudioSize = 0;
        return;
    }
    // VBRI header: 32 bytes after the 4-byte frame header, in MPEG-1, 2 and 2.5.
    const quint8* v = frame + 36;
    if (std::memcmp(v, "VBRI", 4) == 0) {
        FIsVBR = true;
        FAudioSize = qint64(BE32(v + 10));
        FFrameCount = int(std::min<quint32>(BE32(v + 14), 0x7FFFFFFF));
    }
}

void TVkID3FileInfo::Calc()
{
    // Example: 5,000,128 bytes, header at 0, with an ID3v1 tag: 5,000,000 audio bytes.
    if (FAudioSize == 0) FAudioSize = FFileSize - FHeaderFoundAt - (FHasID3v1Tag ? 128 : 0);
    if (FAudioSize < 0) FAudioSize = 0;
    const int spf = SamplesPerFrame();
    if (FAudioSize > 0 && FFrameCount > 0 && FSamplingRateFrequency > 0 && spf > 0) {
        // With a frame count the play length is exact: frames x samples / rate.
        const double seconds = double(FFrameCount) * spf / FSamplingRateFrequency;
        FFrameLengthInBytes = int(std::lround(double(FAudioSize) / FFrameCount));
        FBitrate = int(std::lround(FAudioSize * 8.0 / seconds / 1000.0));
        FLengthInSec = int(seconds);
        FLengthInMSec = qint64(seconds * 1000.0);
    } else if (FBitrate > 0) {
        // Example: 5,000,000 bytes at 128 kbit/s give 312.5 s, so 312 s and 312,500 ms.
        const double seconds = FAudioSize * 8.0 / (FBitrate * 1000.0);
        FLengthInSec = int(seconds);
        FLengthInMSec = qint64(seconds * 1000.0);
    }
    if (FFrameLengthInBytes == 0 && FBitrate > 0 && FSamplingRateFrequency > 0 && spf > 0) {
        // Bytes per frame: samples/8 x bit rate / rate, plus the padding slot.
        const double length = spf / 8.0 * FBitrate * 1000.0 / FSamplingRateFrequency + FPaddingLength;
        if (length > 0) {
            FFrameCount = int(std::lround(FAudioSize / length));
            FFrameLengthInBytes = int(std::lround(length));
        }
    }
}
