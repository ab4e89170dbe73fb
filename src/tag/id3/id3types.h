#pragma once
// The vocabulary of the ID3v2 code: frame kinds with their three- and
// four-character identifiers, tag versions, text encodings and the flag sets of
// the header, extended header and frame header.
#include <QByteArray>
#include <cstdint>

enum TVkID3FrameID : uint8_t {
    fiErrorFrame, fiPaddingFrame, fiUnknownFrame, fiAudioCrypto, fiPicture, fiAudioSeekPoint,
    fiComment, fiCommercial, fiCryptoReg, fiEqualization2, fiEqualization, fiEventTiming,
    fiGeneralObject, fiGroupingReg, fiInvolvedPeople, fiLinkedInfo, fiCDID, fiMPEGLookup,
    fiOwnership, fiPrivate, fiPlayCounter, fiPopularimeter, fiPositionsync, fiBufferSize,
    fiVolumeAdj2, fiVolumeAdj, fiReverb, fiSeekFrame, fiSignature, fiSyncedLyrics, fiSyncedTempo,
    fiAlbum, fiBPM, fiComposer, fiContentType, fiCopyright, fiDate, fiEncodingTime,
    fiPlaylistDelay, fiOrigReleaseTime, fiRecordingTime, fiReleaseTime, fiTaggingTime,
    fiInvolvedPeople2, fiEncodedBy, fiLyricist, fiFileType, fiTime, fiContentGroup, fiTitle,
    fiSubTitle, fiInitialKey, fiLanguage, fiSongLen, fiMusicianCreditList, fiMediaType, fiMood,
    fiOrigAlbum, fiOrigFileName, fiOrigLyricist, fiOrigArtist, fiOrigYear, fiFileOwner,
    fiLeadArtist, fiBand, fiConductor, fiMixArtist, fiPartInSet, fiProducedNotice, fiPublisher,
    fiTrackNum, fiRecordingDates, fiNetRadioStation, fiNetRadioOwner, fiSize, fiAlbumSortOrder,
    fiPerformerSortOrder, fiTitleSortOrder, fiISRC, fiEncoderSettings, fiSetSubTitle, fiUserText,
    fiYear, fiUniqueFileID, fiTermsOfUse, fiUnsyncedLyrics, fiWWWCommercialInfo, fiWWWCopyright,
    fiWWWAudioFile, fiWWWArtist, fiWWWAudioSource, fiWWWRadioPage, fiWWWPayment, fiWWWPublisher,
    fiWWWUser, fiMetaCrypto, fiMetaCompression, fiTCMP, fiTSO2, fiTSOC, fiGRP1, fiMVIN, fiMVNM
};
constexpr int ID3FrameIDCount = int(fiMVNM) + 1;   // 103

enum TVkID3Version { iveLowerThan2_2, ive2_2, ive2_3, ive2_4, iveHigherThan2_4 };
enum TVkID3ForceVersion { ifvDontCare, ifv2_2, ifv2_3, ifv2_4 };
enum TVkID3ForceEncoding { ifeDontCare, ifeISO_8859_1, ifeUTF_16, ifeUTF_16BE, ifeUTF_8, ifeAuto };

// Values equal the encoding byte of a frame.
enum TVkID3Encoding : uint8_t { ienISO_8859_1 = 0, ienUTF_16 = 1, ienUTF_16BE = 2, ienUTF_8 = 3 };

// A small set of enumeration values held as bits (the enumeration's value is the bit number).
template <typename E>
class TEnumSet {
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> items) { for (E e : items) FBits |= bit(e); }
    static constexpr TEnumSet FromBits(uint32_t bits) { TEnumSet s; s.FBits = bits; return s; }
    constexpr bool Contains(E e) const { return FBits & bit(e); }
    constexpr void Include(E e) { FBits |= bit(e); }
    constexpr void Exclude(E e) { FBits &= ~bit(e); }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr uint32_t Bits() const { return FBits; }
    constexpr bool operator==(const TEnumSet&) const = default;
private:
    static constexpr uint32_t bit(E e) { return 1u << unsigned(e); }
    uint32_t FBits = 0;
};

using TVkID3Encodings = TEnumSet<TVkID3Encoding>;

enum TVkID3HeaderFlag { hfUnsynchronisation, hfExtendedHeader, hfExperimentalIndicator, hfFooterPresent };
using TVkID3HeaderFlags = TEnumSet<TVkID3HeaderFlag>;
enum TVkID3HeaderExtendedFlag { hefTagIsAnUpdate, hefCRCDataPresent, hefTagRestrictions };
using TVkID3HeaderExtendedFlags = TEnumSet<TVkID3HeaderExtendedFlag>;
enum TVkID3FrameHeaderFlag {
    fhfOnTagAlterDiscardFrame, fhfOnFileAlterDiscardFrame, fhfReadOnly, fhfIsCompressed,
    fhfIsEncrypted, fhfContainsGroupInformation, fhfUnsynchronisationApplied, fhfDataLengthIndicator
};
using TVkID3FrameHeaderFlags = TEnumSet<TVkID3FrameHeaderFlag>;

// The frame classes, for the kind -> class table and for messages.
enum class TVkID3FrameClass {
    Skip, Binary, Picture, GeneralObj, AudioEncryption, Text, SimpleList, Number, Timestamp,
    User, URL, URLUser, Content, DoubleList, PlayCounter, Popularimeter, Ownership, TermsOfUse
};

enum TVkID3HandleError { heAutoCorrect, heRaise, heBoolean };

// The forced version as a tag version.
TVkID3Version ForceVersionToVersion(TVkID3ForceVersion v);
// Tag version from the header's major version byte.
TVkID3Version MajorToVersion(int major);

// The 3- (size 3) or 4-character (size 4) identifier of a kind; empty when the
// version has none. Another size raises EJVCLException "Frame ID size can only be 3 or 4".
QByteArray ID3_FrameIDToString(TVkID3FrameID id, int size);
// Identifier text -> kind: padding for "" or zero bytes, error for a malformed
// text, unknown for a well-formed one not in the table.
TVkID3FrameID ID3_StringToFrameID(const QByteArray& text);
