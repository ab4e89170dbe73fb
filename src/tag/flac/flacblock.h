#pragma once
// The metadata blocks of a FLAC file. A file's metadata is a list of block items
// in file order; each item owns the block object of its type, which keeps the
// block's payload bytes exactly as they will be written. PICTURE and
// VORBIS_COMMENT decode their payload into fields and rebuild it in Encode;
// STREAMINFO decodes the fields that give the play length; every other block
// is carried as raw bytes and written back unchanged.
#include "platform/streams.h"

#include <QByteArray>
#include <memory>

class TVkTagFLAC;
class flacMETADATA_BLOCK_DATA;

enum : int {
    flacSTREAMINFO = 0,
    flacPADDING = 1,
    flacAPPLICATION = 2,
    flacSEEKTABLE = 3,
    flacVORBIS_COMMENT = 4,
    flacCUESHEET = 5,
    flacPICTURE = 6,
};

// Largest payload the 24-bit length of a block header can describe.
constexpr qint64 flacMaxBlockLength = 0xFFFFFF;

// One metadata block of the list.
struct flacMETADATA_BLOCK {
    explicit flacMETADATA_BLOCK(TVkTagFLAC* owner) : Owner(owner) {}
    ~flacMETADATA_BLOCK();

    quint8 LastBlock = 0;   // bit 7 of the header as read; the writer sets its own
    qint32 BlockType = 0;   // bits 0-6 of the header
    qint32 Length = 0;      // the length as read; the payload buffer's size counts after reading
    std::unique_ptr<flacMETADATA_BLOCK_DATA> Data;   // none for types 7 and above
    TVkTagFLAC* Owner = nullptr;
    // Blocks of types without a class (7 and above) are kept as their raw
    // payload, so that a save writes them back unchanged. RawKept is false when
    // a pictures-only read skipped the payload: such a list cannot be saved.
    QByteArray RawPayload;
    bool RawKept = false;
};

class flacMETADATA_BLOCK_DATA {
public:
    explicit flacMETADATA_BLOCK_DATA(flacMETADATA_BLOCK* owner) : OwnerItem(owner) {}
    virtual ~flacMETADATA_BLOCK_DATA() = default;
    flacMETADATA_BLOCK_DATA(const flacMETADATA_BLOCK_DATA&) = delete;
    flacMETADATA_BLOCK_DATA& operator=(const flacMETADATA_BLOCK_DATA&) = delete;

    // Copies exactly `length` bytes from the source's position into the payload
    // buffer and rewinds it; raises EReadError when the source holds fewer.
    virtual void Read(TStream& source, qint64 length);
    // Copies the whole payload buffer to the target's position.
    void Write(TStream& target);
    // Rebuilds the payload buffer from the decoded fields.
    virtual void Encode() {}

    TMemoryStream Payload;
    flacMETADATA_BLOCK* OwnerItem = nullptr;
};

class flacMETADATA_BLOCK_STREAMINFO : public flacMETADATA_BLOCK_DATA {
public:
    using flacMETADATA_BLOCK_DATA::flacMETADATA_BLOCK_DATA;
    void Read(TStream& source, qint64 length) override;

    quint32 SampleRate = 0;
    quint16 Channels = 0;
    quint16 BitsPerSample = 0;
    qint32 Duration = 0;   // milliseconds; 0 when the sample rate is 0
    quint64 TotalSamples = 0;
};

class flacMETADATA_BLOCK_PADDING : public flacMETADATA_BLOCK_DATA {
    using flacMETADATA_BLOCK_DATA::flacMETADATA_BLOCK_DATA;
};
class flacMETADATA_BLOCK_APPLICATION : public flacMETADATA_BLOCK_DATA {
    using flacMETADATA_BLOCK_DATA::flacMETADATA_BLOCK_DATA;
};
// Seek points of 18 bytes each, carried as they are. A table whose length is
// no whole number of points is damaged: libFLAC reads the whole points and
// takes the bytes left over for the next block's header, so such a table is
// readable only as the last block. Encode drops the part point, as libFLAC
// and mutagen do when they write a table, so the file reads wherever the
// table stands.
class flacMETADATA_BLOCK_SEEKTABLE : public flacMETADATA_BLOCK_DATA {
public:
    using flacMETADATA_BLOCK_DATA::flacMETADATA_BLOCK_DATA;
    static constexpr qint64 PointLength = 18;
    void Encode() override { Payload.SetSize(Payload.Size() - Payload.Size() % PointLength); }
};
class flacMETADATA_BLOCK_CUESHEET : public flacMETADATA_BLOCK_DATA {
    using flacMETADATA_BLOCK_DATA::flacMETADATA_BLOCK_DATA;
};

// Gives the item a new, empty block object of the class for its type (none for
// types 7 and above).
void FlacBlockFactory(flacMETADATA_BLOCK& item);
