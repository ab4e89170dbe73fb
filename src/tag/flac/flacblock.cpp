#include "tag/flac/flacblock.h"

#include "common/streamroutines.h"
#include "tag/flac/flacpicture.h"
#include "tag/flac/vorbiscomment.h"

flacMETADATA_BLOCK::~flacMETADATA_BLOCK() = default;

void flacMETADATA_BLOCK_DATA::Read(TStream& source, qint64 length)
{
    // The block's bytes become the payload as read, without a second copy.
    Payload = length > 0 ? TMemoryStream(source.ReadBytes(length)) : TMemoryStream();
}

void flacMETADATA_BLOCK_DATA::Write(TStream& target)
{
    Payload.SetPosition(0);
    Payload.SaveToStream(target);
}

void flacMETADATA_BLOCK_STREAMINFO::Read(TStream& source, qint64 length)
{
    flacMETADATA_BLOCK_DATA::Read(source, length);
    // Bytes 10-17: 20 bits sample rate, 3 bits channels - 1, 5 bits bits per
    // sample - 1, 36 bits total samples. Missing words read as 0.
    Payload.SetPosition(10);
    const quint32 v = quint32(ReadStreamInt(Payload, 4, true));
    const quint32 x = quint32(ReadStreamInt(Payload, 4, true));
    SampleRate = v >> 12;
    Channels = quint16(((v >> 9) & 7) + 1);
    BitsPerSample = quint16(((v >> 4) & 0x1F) + 1);
    TotalSamples = (quint64(v & 0xF) << 32) + x;
    // Tenths of a millisecond, then whole milliseconds with a half going up.
    Duration = SampleRate == 0 ? 0 : qint32((TotalSamples * 10000 / SampleRate + 5) / 10);
    Payload.SetPosition(0);
}

void FlacBlockFactory(flacMETADATA_BLOCK& item)
{
    item.Data.reset();
    switch (item.BlockType) {
    case flacSTREAMINFO: item.Data = std::make_unique<flacMETADATA_BLOCK_STREAMINFO>(&item); break;
    case flacPADDING: item.Data = std::make_unique<flacMETADATA_BLOCK_PADDING>(&item); break;
    case flacAPPLICATION: item.Data = std::make_unique<flacMETADATA_BLOCK_APPLICATION>(&item); break;
    case flacSEEKTABLE: item.Data = std::make_unique<flacMETADATA_BLOCK_SEEKTABLE>(&item); break;
    case flacVORBIS_COMMENT: item.Data = std::make_unique<flacMETADATA_BLOCK_VORBIS_COMMENT>(&item); break;
    case flacCUESHEET: item.Data = std::make_unique<flacMETADATA_BLOCK_CUESHEET>(&item); break;
    case flacPICTURE: item.Data = std::make_unique<flacMETADATA_BLOCK_PICTURE>(&item); break;
    default: break;
    }
}
