/*
 * Reads, writes and converts the fixed ten-byte ID3v2 tag header and the optional extended header,
 * both working on the controller's stream through TVkID3Base. Reading follows the version stored
 * in the tag (GetVersion). Writing and the extended header's size follow the version chosen for
 * writing (GetWriteVersion). So a tag read as one version can be written as another once
 * ChangeToVersion has dropped the flags the target cannot carry. Both Read methods start with
 * Reset, so no flags, sizes or CRC from an earlier tag carry over.
 */
#include "tag/id3/id3header.h"

#include "tag/id3/id3controller.h"
#include "tag/id3/id3error.h"

TVkID3Stream& TVkID3Base::GetStream() const
{
    // Every header part reaches the stream through its controller; ID3Error is called when there
    // is none.
    if (!FController) ID3Error(id3msg::NoController);
    return FController->GetStream();
}

QString TVkID3Base::OwnerName() const
{
    // Name used in error messages; empty when the part has no controller.
    return FController ? FController->Name() : QString();
}

// ---- header ----

void TVkID3Header::Reset()
{
    FHasTag = false;
    FMajorVersion = 0;
    FRevisionNumber = 0;
    FSize = 0;
    FFlags = {};
}

void TVkID3Header::SetFlags(TVkID3HeaderFlags flags)
{
    // Only newly switching the footer flag on is refused. A footer flag already set, for instance
    // by Read, may stay, and any other flag may change freely.
    if (flags == FFlags) return;
    if (flags.Contains(hfFooterPresent) && !FFlags.Contains(hfFooterPresent))
        ID3Error(QStringLiteral("Controller does not support footer"), OwnerName());
    FFlags = flags;
}

void TVkID3Header::Read()
{
    Reset();
    TVkID3Stream& s = GetStream();
    // The ten bytes are read as one frame. If fewer than ten are available, the tag counts as
    // absent and FHasTag stays false from Reset.
    s.BeginReadFrame(10);
    if (s.CanRead(10)) {
        const auto* b = reinterpret_cast<const quint8*>(s.Memory() + s.Position());
        if (b[0] == 'I' && b[1] == 'D' && b[2] == '3') {
            FHasTag = true;
            FMajorVersion = b[3];
            FRevisionNumber = b[4];
            if (b[5] & 0x80) FFlags.Include(hfUnsynchronisation);
            // Bit 0x40 is taken as the extended header flag only when the major version is not 2.
            if ((b[5] & 0x40) && FMajorVersion != 2) FFlags.Include(hfExtendedHeader);
            if (b[5] & 0x20) FFlags.Include(hfExperimentalIndicator);
            if (b[5] & 0x10) FFlags.Include(hfFooterPresent);
            // The four size bytes carry seven bits each, so the largest size they can hold is 2^28
            // - 1 bytes.
            FSize = DecodeSyncSafe(b + 6, 4);
        }
    }
    s.EndReadFrame();
}

void TVkID3Header::Write()
{
    // The size is checked against ID3MaxTagSize before the stream is touched.
    if (FSize > ID3MaxTagSize) ID3Error(QStringLiteral("Tag is too big"), OwnerName());
    TVkID3Stream& s = GetStream();
    const TVkID3Version version = FController->GetWriteVersion();
    s.BeginWriteFrame(10);
    s.WriteStringA("ID3");
    // The major version byte follows the write version (2, 3 or 4). The revision byte is always 0,
    // whatever was read.
    s.WriteByte(version <= ive2_2 ? 2 : version == ive2_3 ? 3 : 4);
    s.WriteByte(0);
    quint8 flags = 0;
    if (FFlags.Contains(hfUnsynchronisation)) flags |= 0x80;
    // ID3v2.2 carries neither an extended header nor an experimental flag, so only the
    // unsynchronisation bit can be set there.
    if (version > ive2_2 && FFlags.Contains(hfExtendedHeader)) flags |= 0x40;
    if (version > ive2_2 && FFlags.Contains(hfExperimentalIndicator)) flags |= 0x20;
    // No footer is ever written, so its flag is never set (a footer flag
    // without a footer would make readers take padding or audio for one).
    s.WriteByte(flags);
    // Written sync-safe, matching the DecodeSyncSafe used in Read.
    s.WriteSyncSafeInteger(FSize);
    s.EndWriteFrame();
}

void TVkID3Header::ChangeToVersion(TVkID3Version version)
{
    // ID3v2.2 keeps only unsynchronisation, ID3v2.3 drops the footer flag, and ID3v2.4 keeps every
    // flag.
    switch (version) {
    case ive2_2:
        FMajorVersion = 2;
        FFlags = FFlags.Contains(hfUnsynchronisation) ? TVkID3HeaderFlags{hfUnsynchronisation} : TVkID3HeaderFlags{};
        break;
    case ive2_3:
        FMajorVersion = 3;
        FFlags.Exclude(hfFooterPresent);
        break;
    case ive2_4: FMajorVersion = 4; break;
    default: ID3Error(id3msg::VersionNotSupported, OwnerName());
    }
    // Every supported target resets the revision to 0, which is also what Write emits.
    FRevisionNumber = 0;
}

void TVkID3Header::Assign(const TVkID3Header& source)
{
    FHasTag = source.FHasTag;
    FMajorVersion = source.FMajorVersion;
    FRevisionNumber = source.FRevisionNumber;
    FSize = source.FSize;
    FFlags = source.FFlags;
}

// ---- extended header ----

void TVkID3ExtendedHeader::Reset()
{
    FFlags = {};
    FSizeOfPadding = 0;
    FTotalFrameCRC = 0;
}

quint32 TVkID3ExtendedHeader::GetSize() const
{
    // Follows the write version, so the reported size matches what Write will produce.
    return GetSizeForVersion(FController->GetWriteVersion());
}

quint32 TVkID3ExtendedHeader::GetSizeForVersion(TVkID3Version version) const
{
    switch (version) {
    case ive2_2: return 0;
    // For ID3v2.3, the two flag bytes plus the four-byte padding size give 6, and a CRC adds four
    // bytes for 10. The size field itself is not counted.
    case ive2_3: return FFlags.Contains(hefCRCDataPresent) ? 10 : 6;
    case ive2_4:
        // For ID3v2.4, the four-byte size field, the flag-count byte and the flag byte give 6.
        // Each flag's data adds its length byte plus its data: update 1, CRC 6 (length byte plus
        // five sync-safe bytes), restrictions 2. With CRC and restrictions set, the size is 6 + 6
        // + 2 = 14.
        return 6 + (FFlags.Contains(hefTagIsAnUpdate) ? 1 : 0) + (FFlags.Contains(hefCRCDataPresent) ? 6 : 0)
            + (FFlags.Contains(hefTagRestrictions) ? 2 : 0);
    default: ID3Error(id3msg::UnknownVersion, OwnerName());
    }
}

void TVkID3ExtendedHeader::SetFlags(TVkID3HeaderExtendedFlags flags)
{
    if (flags == FFlags) return;
    // Only newly turning the CRC flag on is refused; a CRC flag kept from Read may stay.
    if (flags.Contains(hefCRCDataPresent) && !FFlags.Contains(hefCRCDataPresent))
        ID3Error(QStringLiteral("Controller does not support CRC"), OwnerName());
    FFlags = flags;
}

void TVkID3ExtendedHeader::Read()
{
    Reset();
    TVkID3Stream& s = GetStream();
    const TVkID3Version version = FController->GetVersion();
    if (version == ive2_3) {
        quint32 size = 0;
        // In ID3v2.3 the size is a plain four-byte integer that does not count itself, so the
        // frame spans exactly that many bytes.
        s.ReadFixedNumber(size);
        s.BeginReadFrame(size);
        quint8 flags = 0, skip = 0;
        s.ReadByte(flags);
        if (flags & 0x80) FFlags.Include(hefCRCDataPresent);
        // The second flag byte holds no flag used here and is skipped.
        s.ReadByte(skip);
        s.ReadFixedNumber(FSizeOfPadding);
        // The ID3v2.3 CRC is a plain four-byte number that follows the padding size.
        if (FFlags.Contains(hefCRCDataPresent)) s.ReadFixedNumber(FTotalFrameCRC);
        s.EndReadFrame();
    } else if (version == ive2_4) {
        quint32 size = 0;
        s.ReadSyncSafeInteger(size);
        // An ID3v2.4 size counts its own four bytes. Below 6 there is no room for the count and
        // flag bytes, so nothing more is read.
        if (size < 6) return;
        // The four size bytes are already consumed, hence size - 4.
        s.BeginReadFrame(size - 4);
        quint8 count = 0, flags = 0, skip = 0;
        s.ReadByte(count);
        s.ReadByte(flags);
        if (flags & 0x40) FFlags.Include(hefTagIsAnUpdate);
        if (flags & 0x20) FFlags.Include(hefCRCDataPresent);
        if (flags & 0x10) FFlags.Include(hefTagRestrictions);
        if (FFlags.Contains(hefTagIsAnUpdate)) s.ReadByte(skip);
        if (FFlags.Contains(hefCRCDataPresent)) {
            // Each flag's data is preceded by a length byte, which is skipped. The CRC is five
            // sync-safe bytes (35 bits), kept as 32 bits.
            s.ReadByte(skip);
            quint64 crc = 0;
            s.ReadSyncSafeInteger(crc, 5);
            FTotalFrameCRC = quint32(crc);
        }
        if (FFlags.Contains(hefTagRestrictions)) {
            quint8 r = 0;
            s.ReadByte(skip);
            s.ReadByte(r);
            // Restriction bits: 7-6 tag size, 5 text encoding, 4-3 text field size, 2 image
            // encoding, 1-0 image size. For example, r = 0xA5 gives 2, 1, 0, 1, 1.
            FRestrictions.RTagSize = (r >> 6) & 3;
            FRestrictions.RTextEncoding = (r >> 5) & 1;
            FRestrictions.RTextFieldsSize = (r >> 3) & 3;
            FRestrictions.RImageEncoding = (r >> 2) & 1;
            FRestrictions.RImageSize = r & 3;
        }
        s.EndReadFrame();
    }
}

void TVkID3ExtendedHeader::Write()
{
    TVkID3Stream& s = GetStream();
    const TVkID3Version version = FController->GetWriteVersion();
    const quint32 size = GetSizeForVersion(version);
    if (version == ive2_3) {
        s.WriteFixedNumber(size);
        s.BeginWriteFrame(size);
        // ID3v2.3 defines only the CRC bit in its first flag byte; the second flag byte is written
        // as 0.
        s.WriteByte(FFlags.Contains(hefCRCDataPresent) ? 0x80 : 0);
        s.WriteByte(0);
        s.WriteFixedNumber(FSizeOfPadding);
        if (FFlags.Contains(hefCRCDataPresent)) s.WriteFixedNumber(FTotalFrameCRC);
        s.EndWriteFrame();
    } else if (version == ive2_4) {
        s.WriteSyncSafeInteger(size);
        s.BeginWriteFrame(size - 4);
        // Flag-count byte: a single flag byte follows.
        s.WriteByte(1);
        quint8 flags = 0;
        if (FFlags.Contains(hefTagIsAnUpdate)) flags |= 0x40;
        if (FFlags.Contains(hefCRCDataPresent)) flags |= 0x20;
        if (FFlags.Contains(hefTagRestrictions)) flags |= 0x10;
        s.WriteByte(flags);
        // The length bytes 0, 5 and 1 before the update, CRC and restriction data match the sizes
        // counted in GetSizeForVersion.
        if (FFlags.Contains(hefTagIsAnUpdate)) s.WriteByte(0);
        if (FFlags.Contains(hefCRCDataPresent)) {
            s.WriteByte(5);
            s.WriteSyncSafeInteger(quint64(FTotalFrameCRC), 5);
        }
        if (FFlags.Contains(hefTagRestrictions)) {
            s.WriteByte(1);
            const TVkID3Restrictions& r = FRestrictions;
            // Packs the fields into the same bit positions Read takes them from. The masks keep an
            // out-of-range value from spilling into a neighbouring field.
            s.WriteByte(quint8((r.RTagSize & 3) << 6 | (r.RTextEncoding & 1) << 5 | (r.RTextFieldsSize & 3) << 3
                               | (r.RImageEncoding & 1) << 2 | (r.RImageSize & 3)));
        }
        s.EndWriteFrame();
    }
}

void TVkID3ExtendedHeader::ChangeToVersion(TVkID3Version version)
{
    // ID3v2.2 has no extended header, so every flag goes. ID3v2.3 can carry only the CRC flag.
    // ID3v2.4 keeps them all.
    switch (version) {
    case ive2_2: FFlags = {}; break;
    case ive2_3:
        FFlags = FFlags.Contains(hefCRCDataPresent) ? TVkID3HeaderExtendedFlags{hefCRCDataPresent}
                                                    : TVkID3HeaderExtendedFlags{};
        break;
    case ive2_4: break;
    default: ID3Error(id3msg::VersionNotSupported, OwnerName());
    }
}

void TVkID3ExtendedHeader::Assign(const TVkID3ExtendedHeader& source)
{
    FFlags = source.FFlags;
    FSizeOfPadding = source.FSizeOfPadding;
    FTotalFrameCRC = source.FTotalFrameCRC;
}
