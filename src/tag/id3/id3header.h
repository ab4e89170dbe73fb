/*
 * Models the non-frame parts of an ID3v2 tag: the tag header and the extended header, which both
 * derive from TVkID3Base. TVkID3Base ties each part to a TVkID3Controller and declares the Read,
 * Write, Reset and ChangeToVersion operations every part implements. Each part reaches its bytes
 * through the TVkID3Stream that GetStream returns. The header records the tag's presence, its
 * version bytes, its flags and its size. The extended header keeps the optional flags,
 * restrictions, padding size and CRC, and reports its own size for the current version or a given
 * one.
 */
#pragma once
// The parts of an ID3v2 tag besides its frames: the common base tying a part to
// its controller and stream, the 10-byte tag header and the extended header.
#include "tag/id3/id3stream.h"
#include "tag/id3/id3types.h"

class TVkID3Controller;

// Abstract base for every tag part; subclasses must implement all four pure virtual operations
// before they can be instantiated.
class TVkID3Base {
public:
    explicit TVkID3Base(TVkID3Controller* controller) : FController(controller) {}
    virtual ~TVkID3Base() = default;
    virtual void Read() = 0;
    virtual void Write() = 0;
    virtual void Reset() = 0;
    virtual void ChangeToVersion(TVkID3Version version) = 0;
    TVkID3Controller* Controller() const { return FController; }

protected:
    // Protected, so only parts reach the shared stream; the stream is returned by reference, not
    // by pointer.
    TVkID3Stream& GetStream() const;
    QString OwnerName() const;
    // Held as a raw pointer taken from the constructor; the class neither creates nor deletes the
    // controller.
    TVkID3Controller* FController;
};

class TVkID3Header : public TVkID3Base {
public:
    explicit TVkID3Header(TVkID3Controller* controller) : TVkID3Base(controller) {}
    void Read() override;
    void Write() override;
    void Reset() override;
    void ChangeToVersion(TVkID3Version version) override;
    void Assign(const TVkID3Header& source);

    TVkID3HeaderFlags Flags() const { return FFlags; }
    void SetFlags(TVkID3HeaderFlags flags);
    bool HasTag() const { return FHasTag; }
    quint8 MajorVersion() const { return FMajorVersion; }
    quint8 RevisionNumber() const { return FRevisionNumber; }
    quint32 Size() const { return FSize; }
    // Stores the value as given, with no range check here; ID3MaxTagSize below is the largest size
    // the format holds.
    void SetSize(quint32 size) { FSize = size; }

private:
    TVkID3HeaderFlags FFlags;
    bool FHasTag = false;
    quint8 FMajorVersion = 0;
    quint8 FRevisionNumber = 0;
    quint32 FSize = 0;
};

// Five one-byte fields, each zero until set.
struct TVkID3Restrictions {
    quint8 RTagSize = 0, RTextEncoding = 0, RTextFieldsSize = 0, RImageEncoding = 0, RImageSize = 0;
};

class TVkID3ExtendedHeader : public TVkID3Base {
public:
    explicit TVkID3ExtendedHeader(TVkID3Controller* controller) : TVkID3Base(controller) {}
    void Read() override;
    void Write() override;
    void Reset() override;
    void ChangeToVersion(TVkID3Version version) override;
    void Assign(const TVkID3ExtendedHeader& source);

    quint32 GetSize() const;
    // Takes the version explicitly, so callers can size the extended header for a version other
    // than the one it currently holds.
    quint32 GetSizeForVersion(TVkID3Version version) const;
    TVkID3HeaderExtendedFlags Flags() const { return FFlags; }
    void SetFlags(TVkID3HeaderExtendedFlags flags);
    // Returns a reference, so callers edit the restrictions in place rather than through a setter.
    TVkID3Restrictions& Restrictions() { return FRestrictions; }
    quint32 SizeOfPadding() const { return FSizeOfPadding; }
    void SetSizeOfPadding(quint32 size) { FSizeOfPadding = size; }
    quint32 TotalFrameCRC() const { return FTotalFrameCRC; }

private:
    TVkID3HeaderExtendedFlags FFlags;
    TVkID3Restrictions FRestrictions;
    quint32 FSizeOfPadding = 0;
    quint32 FTotalFrameCRC = 0;
};

// Equals 2^28 − 1, the largest value four 7-bit sync-safe bytes can hold (4 × 7 = 28 bits).
constexpr quint32 ID3MaxTagSize = 0x0FFFFFFF;
