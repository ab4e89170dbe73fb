/*
 * Implements the frame base class: it maps frame kinds to frame classes, checks that an identifier
 * suits the concrete class, and reads and writes the whole frame around the body that derived
 * classes handle in ReadFrame and WriteFrame. Read parses the header for the controller's version,
 * then either keeps a compressed or encrypted body as raw bytes, or reads the body from the tag
 * stream or, when unsynchronised, from the controller's temp stream. Write picks the encoding,
 * then writes header and body directly, or through the temp stream when unsynchronisation applies.
 * Value changes go through Changed, which drops a raw body, recomputes the size and notifies the
 * controller.
 */
#include "tag/id3/id3frame.h"

#include "platform/strutils.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3framelist.h"

#include <algorithm>

// Gives the class's type name for messages; a value outside the listed cases falls through to the
// base name.
const char* FrameClassName(TVkID3FrameClass cls)
{
    switch (cls) {
    case TVkID3FrameClass::Skip: return "TVkID3SkipFrame";
    case TVkID3FrameClass::Binary: return "TVkID3BinaryFrame";
    case TVkID3FrameClass::Picture: return "TVkID3PictureFrame";
    case TVkID3FrameClass::GeneralObj: return "TVkID3GeneralObjFrame";
    case TVkID3FrameClass::AudioEncryption: return "TVkID3AudioEncryptionFrame";
    case TVkID3FrameClass::Text: return "TVkID3TextFrame";
    case TVkID3FrameClass::SimpleList: return "TVkID3SimpleListFrame";
    case TVkID3FrameClass::Number: return "TVkID3NumberFrame";
    case TVkID3FrameClass::Timestamp: return "TVkID3TimestampFrame";
    case TVkID3FrameClass::User: return "TVkID3UserFrame";
    case TVkID3FrameClass::URL: return "TVkID3URLFrame";
    case TVkID3FrameClass::URLUser: return "TVkID3URLUserFrame";
    case TVkID3FrameClass::Content: return "TVkID3ContentFrame";
    case TVkID3FrameClass::DoubleList: return "TVkID3DoubleListFrame";
    case TVkID3FrameClass::PlayCounter: return "TVkID3PlayCounterFrame";
    case TVkID3FrameClass::Popularimeter: return "TVkID3PopularimeterFrame";
    case TVkID3FrameClass::Ownership: return "TVkID3OwnershipFrame";
    case TVkID3FrameClass::TermsOfUse: return "TVkID3TermsOfUseFrame";
    }
    return "TVkID3Frame";
}

// Every other id, fiUnknownFrame included, maps to Skip, so CheckFrameID accepts an unknown id
// only for a frame whose class is Skip.
TVkID3FrameClass ID3FrameClassOf(TVkID3FrameID id)
{
    using C = TVkID3FrameClass;
    switch (id) {
    case fiAudioCrypto: return C::AudioEncryption;
    case fiPicture: return C::Picture;
    case fiComment:
    case fiUnsyncedLyrics: return C::Content;
    case fiGeneralObject: return C::GeneralObj;
    case fiInvolvedPeople:
    case fiInvolvedPeople2:
    case fiMusicianCreditList: return C::DoubleList;
    case fiCDID: return C::Binary;
    case fiOwnership: return C::Ownership;
    case fiPlayCounter: return C::PlayCounter;
    case fiPopularimeter: return C::Popularimeter;
    case fiAlbum: case fiBPM: case fiCopyright: case fiDate: case fiEncodedBy: case fiFileType:
    case fiTime: case fiContentGroup: case fiTitle: case fiSubTitle: case fiInitialKey:
    case fiMediaType: case fiMood: case fiOrigAlbum: case fiOrigFileName: case fiFileOwner:
    case fiBand: case fiConductor: case fiMixArtist: case fiPartInSet: case fiProducedNotice:
    case fiPublisher: case fiTrackNum: case fiRecordingDates: case fiNetRadioStation:
    case fiNetRadioOwner: case fiAlbumSortOrder: case fiPerformerSortOrder: case fiTitleSortOrder:
    case fiISRC: case fiEncoderSettings: case fiSetSubTitle: case fiTCMP: case fiTSO2: case fiTSOC:
    case fiGRP1: case fiMVIN: case fiMVNM: return C::Text;
    case fiComposer: case fiContentType: case fiLyricist: case fiLanguage: case fiOrigLyricist:
    case fiOrigArtist: case fiLeadArtist: return C::SimpleList;
    case fiEncodingTime: case fiOrigReleaseTime: case fiRecordingTime: case fiReleaseTime:
    case fiTaggingTime: return C::Timestamp;
    case fiPlaylistDelay: case fiSongLen: case fiOrigYear: case fiSize: case fiYear: return C::Number;
    case fiUserText: return C::User;
    case fiTermsOfUse: return C::TermsOfUse;
    case fiWWWCommercialInfo: case fiWWWCopyright: case fiWWWAudioFile: case fiWWWArtist:
    case fiWWWAudioSource: case fiWWWRadioPage: case fiWWWPayment: case fiWWWPublisher: return C::URL;
    case fiWWWUser: return C::URLUser;
    default: return C::Skip;
    }
}

namespace {

// The first flag byte (status) in the layout of version 2.3 or 2.4.
quint8 StatusFlagByte(TVkID3FrameHeaderFlags flags, TVkID3Version version)
{
    // The same three status flags sit one bit higher in 2.3 than in 2.4, for example read-only is
    // 0x20 in 2.3 and 0x10 in 2.4; any version other than 2.3 gets the 2.4 layout.
    const bool v23 = version == ive2_3;
    quint8 b = 0;
    if (flags.Contains(fhfOnTagAlterDiscardFrame)) b |= v23 ? 0x80 : 0x40;
    if (flags.Contains(fhfOnFileAlterDiscardFrame)) b |= v23 ? 0x40 : 0x20;
    if (flags.Contains(fhfReadOnly)) b |= v23 ? 0x20 : 0x10;
    return b;
}

} // namespace

TVkID3Frame::TVkID3Frame(TVkID3Controller* controller) : FController(controller) {}

TVkID3Frame::~TVkID3Frame()
{
    // A frame still in a list takes itself out, so the list does not keep a pointer to a destroyed
    // frame; frames without a controller skip this.
    if (FController && FFrames) FFrames->Remove(this);
}

const QString& TVkID3Frame::Name() const
{
    // Naming is deferred until first asked for: the controller's NamePendingFrames is called to
    // fill FName, so this const accessor can cause FName to change.
    if (FNamePending && FController) FController->NamePendingFrames();
    return FName;
}

void TVkID3Frame::Init(const QByteArray& frameIDStr, TVkID3FrameID frameID, bool idFromText)
{
    // Throws before any field is set when the kind does not belong to this class.
    CheckFrameID(frameID);
    FFrameID = frameID;
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    if (idFromText && !frameIDStr.isEmpty() && std::none_of(frameIDStr.cbegin(), frameIDStr.cend(), lower)) {
        // What SetFrameName would find: the text names `frameID`, whose class
        // CheckFrameID has just checked; only an unknown id keeps its text.
        FFrameIDStr = frameID == fiUnknownFrame ? frameIDStr : QByteArray();
    } else {
        SetFrameName(frameIDStr);
    }
    // Every frame starts in ISO-8859-1; Write may change it later according to the controller's
    // option.
    FEncoding = ienISO_8859_1;
}

bool TVkID3Frame::SupportsVersion(TVkID3Version version) const
{
    // The base accepts the three layouts; a derived class can narrow this, and Write then leaves
    // the frame out of the tag without an error.
    return version == ive2_2 || version == ive2_3 || version == ive2_4;
}

void TVkID3Frame::CheckFrameID(TVkID3FrameID id) const
{
    // Ids below fiUnknownFrame are refused outright; otherwise the kind's class must equal this
    // object's class, so fiTitle (Text) is refused by a Picture frame.
    if (id < fiUnknownFrame || ID3FrameClassOf(id) != FrameClass())
        ErrorFmt(QStringLiteral("Frame ID '%s' not supported by this frame"),
                 {QString::fromLatin1(ID3_FrameIDToString(id, 4))});
}

void TVkID3Frame::CheckFrameIDStr(const QByteArray& text) const
{
    const TVkID3FrameID id = ID3_StringToFrameID(text);
    // Same rule as CheckFrameID, applied to the id found for the text.
    if (id < fiUnknownFrame || ID3FrameClassOf(id) != FrameClass())
        ErrorFmt(QStringLiteral("Frame ID string '%s' not supported by this frame"), {QString::fromLatin1(text)});
}

void TVkID3Frame::SetFrameName(const QByteArray& name)
{
    // An empty name only clears the stored text and leaves FFrameID as it was.
    if (name.isEmpty()) {
        FFrameIDStr.clear();
        return;
    }
    // Case is folded first, so "tit2" and "TIT2" give the same id. A known id is kept as the enum
    // only, with the class checked; an unknown one keeps its upper-case text.
    const QByteArray upper = name.toUpper();
    FFrameID = ID3_StringToFrameID(upper);
    if (FFrameID == fiUnknownFrame) {
        FFrameIDStr = upper;
    } else {
        CheckFrameIDStr(upper);
        FFrameIDStr.clear();
    }
}

void TVkID3Frame::SetFrameID(TVkID3FrameID id)
{
    // Setting the kind by enum drops any stored text, so the identifier is then rendered from the
    // enum for each version.
    CheckFrameID(id);
    FFrameID = id;
    FFrameIDStr.clear();
}

QByteArray TVkID3Frame::GetFrameIDStrForVersion(TVkID3Version version) const
{
    // Stored text (kept for an unknown id) is returned whatever the version and whatever its
    // length; Write checks the length and leaves out a mismatch. Known ids get 3 characters for
    // 2.2 and 4 for 2.3 and 2.4.
    if (!FFrameIDStr.isEmpty()) return FFrameIDStr;
    switch (version) {
    case ive2_2: return ID3_FrameIDToString(FFrameID, 3);
    case ive2_3:
    case ive2_4: return ID3_FrameIDToString(FFrameID, 4);
    // Error throws, so this path returns no value.
    default: Error(id3msg::UnknownVersion);
    }
}

int TVkID3Frame::GetIndex() const
{
    // -1 when the frame is in no list.
    return FFrames ? FFrames->IndexOf(this) : -1;
}

void TVkID3Frame::SetIndex(int index)
{
    // Without a list the call does nothing.
    if (FFrames) FFrames->SetFrameIndex(this, index);
}

void TVkID3Frame::SetEncoding(TVkID3Encoding encoding)
{
    // A different encoding goes through Changed, so the size is recomputed for it and the
    // controller is told.
    SetAndChange(FEncoding, encoding);
}

void TVkID3Frame::SetFlags(TVkID3FrameHeaderFlags flags)
{
    // Compression and encryption can be kept or removed but never newly set: adding either raises
    // an error naming the controller. The new flags are stored without Changed, so the size and
    // listeners are not updated here.
    if (flags == FFlags) return;
    const QString owner = FController ? FController->Name() : QString();
    if (flags.Contains(fhfIsCompressed) && !FFlags.Contains(fhfIsCompressed))
        ID3Error(QStringLiteral("Controller does not support compression"), owner);
    if (flags.Contains(fhfIsEncrypted) && !FFlags.Contains(fhfIsEncrypted))
        ID3Error(QStringLiteral("Controller does not support encryption"), owner);
    FFlags = flags;
}

bool TVkID3Frame::CheckIsUnique() const
{
    // A frame in no list counts as unique.
    return FFrames ? FFrames->CheckIsUnique(this) : true;
}

void TVkID3Frame::Changed()
{
    // A value set on a frame that was kept undecoded replaces its raw body.
    if (FOpaque) {
        FOpaque = false;
        FOpaqueBody.clear();
        // The body will now come from WriteFrame as plain data, so the compressed and encrypted
        // flags go with the raw bytes.
        FFlags.Exclude(fhfIsCompressed);
        FFlags.Exclude(fhfIsEncrypted);
    }
    // The size is recomputed with the frame's current encoding before the controller is notified,
    // so listeners see the new size.
    FFrameSize = GetFrameSize(FEncoding);
    DataChanged();
}

void TVkID3Frame::UpdateFrameSize()
{
    // A raw frame keeps the size it was read with, since GetFrameSize works from the decoded
    // fields, which were never filled.
    if (!FOpaque) FFrameSize = GetFrameSize(FEncoding);
}

void TVkID3Frame::DataChanged()
{
    // A frame without a controller changes silently.
    if (FController) FController->ID3Event(ideFrameChange, this);
}

void TVkID3Frame::Assign(const TVkID3Frame* source)
{
    if (!source) {
        // A null source clears the frame; in the base class Clear only calls Changed.
        Clear();
        return;
    }
    FFlags = source->FFlags;
    FEncryptionID = source->FEncryptionID;
    FGroupID = source->FGroupID;
    FDecompressedSize = source->FDecompressedSize;
    FEncoding = source->FEncoding;
    FDataLengthIndicator = source->FDataLengthIndicator;
    // Compression and encryption are not copied: the copy's body is written from decoded fields,
    // not from the source's raw bytes.
    FFlags.Exclude(fhfIsCompressed);
    FFlags.Exclude(fhfIsEncrypted);
    Changed();
}

void TVkID3Frame::Error(const QString& message) const
{
    // The text becomes "Error in frame <id> (<name>), <message>", with the controller's name in
    // front when there is one; asking for Name may trigger pending naming.
    ID3ErrorFmt(QStringLiteral("Error in frame %0:s (%1:s), %2:s"),
                {QString::fromLatin1(GetFrameName()), Name(), message},
                FController ? FController->Name() : QString());
}

void TVkID3Frame::ErrorFmt(const QString& format, std::initializer_list<QVariant> args) const
{
    Error(Format(format, args));
}

TVkID3Stream& TVkID3Frame::GetStream() const
{
    // Error throws, so the dereference below runs only with a controller.
    if (!FController) Error(id3msg::NoController);
    return FController->GetStream();
}

TVkID3Version TVkID3Frame::TagVersion() const
{
    // Without a controller the 2.3 layout is assumed; while the controller is writing, its write
    // version counts, otherwise the version that was read.
    if (!FController) return ive2_3;
    return FController->State().Contains(icsWriting) ? FController->GetWriteVersion() : FController->GetVersion();
}

void TVkID3Frame::ReadEncoding()
{
    GetStream().ReadEnc(FEncoding);
}

void TVkID3Frame::WriteEncoding()
{
    GetStream().WriteEnc();
}

// ---- reading ----

void TVkID3Frame::ReadFrameHeader()
{
    TVkID3Stream& s = GetStream();
    // Flags are reset so none survive from an earlier read; 2.2 headers hold only a 3-byte size
    // and no flags.
    FFlags = {};
    // Uses the controller directly: GetStream has already thrown if there is none.
    const TVkID3Version version = FController->GetVersion();
    if (version == ive2_2) {
        s.ReadFixedNumber3(FFrameSize);
        return;
    }
    // Other versions leave FFrameSize untouched.
    if (version != ive2_3 && version != ive2_4) return;
    quint32 size = 0;
    // 2.3 sizes are plain 32-bit numbers; 2.4 sizes are sync-safe unless the frame list reports
    // plain sizes for this tag.
    if (version == ive2_3 || FController->Frames().PlainFrameSizes()) s.ReadFixedNumber(size);
    else s.ReadSyncSafeInteger(size);
    quint8 b1 = 0, b2 = 0;
    s.ReadByte(b1);
    s.ReadByte(b2);
    quint32 optional = 0;
    // The bit layouts differ: compression is 0x80 of the second byte in 2.3 but 0x08 in 2.4, and
    // the optional fields come in a different order.
    if (version == ive2_3) {
        if (b1 & 0x80) FFlags.Include(fhfOnTagAlterDiscardFrame);
        if (b1 & 0x40) FFlags.Include(fhfOnFileAlterDiscardFrame);
        if (b1 & 0x20) FFlags.Include(fhfReadOnly);
        if (b2 & 0x80) FFlags.Include(fhfIsCompressed);
        if (b2 & 0x40) FFlags.Include(fhfIsEncrypted);
        if (b2 & 0x20) FFlags.Include(fhfContainsGroupInformation);
        // The byte counts returned by the optional field reads are summed, so they can be taken
        // off the header's size.
        if (FFlags.Contains(fhfIsCompressed)) optional += s.ReadFixedNumber(FDecompressedSize);
        if (FFlags.Contains(fhfIsEncrypted)) optional += s.ReadByte(FEncryptionID);
        if (FFlags.Contains(fhfContainsGroupInformation)) optional += s.ReadByte(FGroupID);
    } else {
        if (b1 & 0x40) FFlags.Include(fhfOnTagAlterDiscardFrame);
        if (b1 & 0x20) FFlags.Include(fhfOnFileAlterDiscardFrame);
        if (b1 & 0x10) FFlags.Include(fhfReadOnly);
        if (b2 & 0x40) FFlags.Include(fhfContainsGroupInformation);
        if (b2 & 0x08) FFlags.Include(fhfIsCompressed);
        if (b2 & 0x04) FFlags.Include(fhfIsEncrypted);
        if (b2 & 0x02) FFlags.Include(fhfUnsynchronisationApplied);
        if (b2 & 0x01) FFlags.Include(fhfDataLengthIndicator);
        if (FFlags.Contains(fhfContainsGroupInformation)) optional += s.ReadByte(FGroupID);
        if (FFlags.Contains(fhfIsEncrypted)) optional += s.ReadByte(FEncryptionID);
        if (FFlags.Contains(fhfDataLengthIndicator)) optional += s.ReadSyncSafeInteger(FDataLengthIndicator);
    }
    // The header's size includes the optional fields; the body is what remains. If those reads
    // count 4 and 1 bytes, a size of 20 leaves 15. A size smaller than its own fields gives 0
    // instead of wrapping.
    FFrameSize = size >= optional ? size - optional : 0;
}

void TVkID3Frame::Read()
{
    TVkID3Stream& s = GetStream();
    ReadFrameHeader();
    // Compressed or encrypted bodies are never handed to ReadFrame.
    const bool packed = FFlags.Contains(fhfIsCompressed) || FFlags.Contains(fhfIsEncrypted);
    if (!s.CanRead(FFrameSize)) {
        // The frame claims more than the tag holds: the rest of the tag is
        // taken as this frame. What it holds is read as its body, as other
        // readers show it, so a save keeps the cut value instead of dropping
        // the frame. A packed body cannot be read in part: it stays empty.
        const qint64 left = std::max<qint64>(s.GetBytesTillEndOfTag(), 0);
        if (packed) {
            // FOpaque stays false here, so the frame is later written from its empty decoded
            // fields.
            s.BeginReadFrame(left);
            s.EndReadFrame();
            return;
        }
        // The remaining bytes become the body that ReadFrame reads.
        FFrameSize = quint32(left);
    }
    // Decided before the branch, so the packed and plain paths both know whether the tag's bytes
    // carry unsynchronisation.
    const bool unsync = IsUnsynchronisedIn(FController->GetVersion());
    if (packed) {
        // Kept as the bytes before unsynchronisation; writing applies it again
        // where the tag asks for it.
        FOpaque = true;
        FOpaqueVersion = FController->GetVersion();
        // The raw bytes are copied straight from the stream's memory at the current position and
        // then skipped with Seek.
        FOpaqueBody = QByteArray(s.Memory() + s.Position(), FFrameSize);
        if (unsync) {
            TMemoryStream in(FOpaqueBody), out;
            // Unsynchronisation is undone on the copy, so FOpaqueBody holds the bytes as they were
            // before the tag applied it; WriteOpaque applies it again when the target tag needs
            // it.
            RemoveUnsyncToStream(in, out, FOpaqueBody.size());
            FOpaqueBody = out.Bytes();
        }
        s.Seek(FFrameSize, soCurrent);
        return;
    }
    if (unsync) {
        s.BeginReadFrame(FFrameSize);
        try {
            // The restored bytes go to the controller's temp stream; on failure the frame scope is
            // closed before rethrowing, so the tag stream's frame bookkeeping stays balanced.
            FController->RemoveUnsynchronisationSchemeToTempStream(FFrameSize);
        } catch (...) {
            s.EndReadFrame();
            throw;
        }
        s.EndReadFrame();
        FController->BeginUseTempStream();
        // The stream fetched after BeginUseTempStream is the one ReadFrame reads, so derived
        // classes parse the restored bytes without knowing about unsynchronisation; its whole size
        // is the body.
        TVkID3Stream& t = GetStream();
        t.BeginReadFrame(t.Size());
        try {
            ReadFrame();
        } catch (...) {
            // On failure the frame scope is ended and the temp stream released, in that order,
            // before rethrowing.
            t.EndReadFrame();
            FController->EndUseTempStream();
            throw;
        }
        t.EndReadFrame();
        FController->EndUseTempStream();
        return;
    }
    // Plain case: ReadFrame reads within a frame scope of FFrameSize bytes on the tag stream.
    s.BeginReadFrame(FFrameSize);
    try {
        ReadFrame();
    } catch (...) {
        s.EndReadFrame();
        throw;
    }
    s.EndReadFrame();
}

// ---- writing ----

void TVkID3Frame::WriteID(const QByteArray& id)
{
    GetStream().WriteStringA(id);
}

void TVkID3Frame::Write()
{
    const TVkID3Version version = FController->GetWriteVersion();
    // A raw frame skips the encoding choice and the version check of decoded frames: its kept body
    // and header fields are written out.
    if (FOpaque) {
        WriteOpaque(version);
        return;
    }
    // A frame class that does not support the target version is left out of the tag without an
    // error.
    if (!SupportsVersion(version)) return;
    // A kind that has no identifier in this version cannot be written: leaving
    // it out keeps a zero-length identifier (read as padding) out of the tag.
    const QByteArray id = GetFrameIDStrForVersion(version);
    // The expected length is 3 for 2.2 and 4 otherwise, so a 4-character unknown id kept from a
    // 2.3 tag is left out when writing 2.2.
    if (id.size() != (version == ive2_2 ? 3 : 4)) return;

    // The controller's option picks the encoding. ISO-8859-1 and Auto both switch to UTF-16 when
    // the frame holds text Latin-1 cannot, and DontCare keeps the frame's current encoding.
    switch (FController->WriteEncodingAs()) {
    case ifeISO_8859_1:
    case ifeAuto: SetEncoding(MustWriteAsUTF() ? ienUTF_16 : ienISO_8859_1); break;
    case ifeUTF_16: SetEncoding(ienUTF_16); break;
    case ifeUTF_16BE: SetEncoding(ienUTF_16BE); break;
    case ifeUTF_8: SetEncoding(ienUTF_8); break;
    case ifeDontCare: break;
    }
    // Numbers, dates and positions are written in ISO-8859-1 whatever the
    // option, unless they hold text that it cannot (which would be lost).
    const TVkID3FrameClass cls = FrameClass();
    const bool numericKind = FFrameID == fiBPM || FFrameID == fiDate || FFrameID == fiTime
        || FFrameID == fiPartInSet || FFrameID == fiTrackNum || FFrameID == fiYear;
    const bool latinOnly = cls == TVkID3FrameClass::Number || cls == TVkID3FrameClass::URL
        || ((numericKind || cls == TVkID3FrameClass::URLUser) && !MustWriteAsUTF());
    // This runs after the option switch, so it overrides the option's choice.
    if (latinOnly) SetEncoding(ienISO_8859_1);

    TVkID3Stream& s = GetStream();
    // The stream converts from the frame's encoding; the size is computed for the stream's
    // destination encoding, which may differ from FEncoding.
    s.SetSourceEncoding(FEncoding);
    WriteID(id);
    const quint32 size = GetFrameSize(s.DestEncoding());

    // The body is built in the temp stream first, because the header must carry the size after
    // unsynchronisation, which is known only once it has been applied.
    if (IsUnsynchronisedIn(version)) {
        // 0xFFFFFFF is the largest value a 4-byte sync-safe integer can hold (28 bits).
        if (size > 0xFFFFFFF) ID3Error(QStringLiteral("Frame size is too big"), Name());
        FController->BeginUseTempStream();
        TVkID3Stream& t = GetStream();
        // The temp stream is emptied so no earlier frame's bytes are carried along.
        t.SetSize(0);
        t.BeginWriteFrame(size);
        try {
            WriteFrame();
            t.EndWriteFrame();
        } catch (...) {
            FController->EndUseTempStream();
            throw;
        }
        // The position after WriteFrame is the body size before unsynchronisation, kept as the
        // data length indicator.
        FDataLengthIndicator = quint32(t.Position());
        FController->ApplyUnsynchronisationSchemeOnCurrentStream();
        EndUnsynchronisedBody(t);
        FController->EndUseTempStream();
        // The header goes to the tag stream after the temp stream is released, carrying the
        // unsynchronised size and the unsynchronisation bit; the temp bytes follow it.
        WriteFrameHeader(quint32(FController->GetTempStreamSize()), true);
        FController->WriteTempStream();
        return;
    }
    // The indicator always tells the body's real size.
    if (FFlags.Contains(fhfDataLengthIndicator)) FDataLengthIndicator = size;
    // Here the body size is passed as is; WriteFrameHeader adds the bytes of the optional fields.
    WriteFrameHeader(size, false);
    s.BeginWriteFrame(size);
    WriteFrame();
    s.EndWriteFrame();
}

bool TVkID3Frame::IsUnsynchronisedIn(TVkID3Version version) const
{
    // In 2.4 the header flag means that every frame is unsynchronised.
    return version == ive2_4
        && (FFlags.Contains(fhfUnsynchronisationApplied)
            || FController->Header().Flags().Contains(hfUnsynchronisation));
}

void TVkID3Frame::EndUnsynchronisedBody(TVkID3Stream& body)
{
    // A body ending in FF would join the next frame's first byte into a false
    // sync; readers reject such a frame, so a zero byte closes it (removed
    // again on reading like every zero after FF).
    const qint64 n = body.Position();
    // For example, body bytes 41 FF become 41 FF 00; an empty body is left alone.
    if (n > 0 && quint8(body.Memory()[n - 1]) == 0xFF) body.WriteByte(0);
}

void TVkID3Frame::WriteFrameHeader(quint32 size, bool unsynchronised)
{
    TVkID3Stream& s = GetStream();
    // The layout follows the write version; the caller has already written the identifier.
    const TVkID3Version version = FController->GetWriteVersion();
    const bool grouped = FFlags.Contains(fhfContainsGroupInformation);
    switch (version) {
    case ive2_2:
        // A 2.2 size has 3 bytes, so nothing above 0xFFFFFF fits.
        if (size > 0xFFFFFF) ID3Error(QStringLiteral("Frame size is too big"), Name());
        s.WriteFixedNumber3(size);
        break;
    case ive2_3: {
        // Only the group flag is written in the second byte, and the size counts the group byte: a
        // 10-byte body with a group gives 11.
        s.WriteFixedNumber(size + (grouped ? 1 : 0));
        s.WriteByte(StatusFlagByte(FFlags, version));
        s.WriteByte(grouped ? 0x20 : 0);
        if (grouped) s.WriteByte(FGroupID);
        break;
    }
    case ive2_4: {
        const bool dli = FFlags.Contains(fhfDataLengthIndicator);
        // Summed in 64 bits, so adding the group byte and the 4 indicator bytes cannot wrap before
        // the sync-safe limit check.
        const quint64 total = quint64(size) + (grouped ? 1 : 0) + (dli ? 4 : 0);
        if (total > 0xFFFFFFF) ID3Error(QStringLiteral("Frame size is too big"), Name());
        s.WriteSyncSafeInteger(quint32(total));
        quint8 b2 = 0;
        if (grouped) b2 |= 0x40;
        // The bit follows the argument alone, so it is set only for a body that was actually
        // unsynchronised.
        if (unsynchronised) b2 |= 0x02;
        if (dli) b2 |= 0x01;
        s.WriteByte(StatusFlagByte(FFlags, version));
        s.WriteByte(b2);
        if (grouped) s.WriteByte(FGroupID);
        // The indicator goes out as Write set it: the body's size before unsynchronisation.
        if (dli) s.WriteSyncSafeInteger(FDataLengthIndicator);
        break;
    }
    // Other versions write no header fields.
    default: break;
    }
}

void TVkID3Frame::WriteOpaque(TVkID3Version version)
{
    // A 2.2 frame header has no room for these flags: such a frame cannot be
    // written there. Between 2.3 and 2.4 only the header layout differs.
    if (version != ive2_3 && version != ive2_4) return;
    const QByteArray id = GetFrameIDStrForVersion(version);
    // An unknown id kept as text must also be 4 characters.
    if (id.size() != 4) return;
    TVkID3Stream& s = GetStream();
    const bool grouped = FFlags.Contains(fhfContainsGroupInformation);
    const bool compressed = FFlags.Contains(fhfIsCompressed);
    const bool encrypted = FFlags.Contains(fhfIsEncrypted);
    // Only a copy is changed, so FOpaqueBody keeps the bytes without unsynchronisation for later
    // writes.
    QByteArray body = FOpaqueBody;
    const bool unsynced = IsUnsynchronisedIn(version);
    // The size after decompression: a 2.3 header field, in 2.4 the data length
    // indicator (which compression requires there).
    const quint32 fullSize = FOpaqueVersion == ive2_3 ? FDecompressedSize : FDataLengthIndicator;
    if (unsynced) {
        TMemoryStream in(body), out;
        ApplyUnsyncToStream(in, out, body.size());
        // A body ending in FF gets a closing zero byte, as EndUnsynchronisedBody adds for decoded
        // frames.
        if (body.endsWith(char(0xFF)) && !out.Bytes().isEmpty()) out.WriteBytes(QByteArray(1, char(0)));
        body = out.Bytes();
    }
    WriteID(id);
    quint8 b2 = 0;
    if (version == ive2_3) {
        // The 2.3 size counts the 4-byte decompressed size, the encryption byte and the group
        // byte, so a 100-byte compressed, grouped body gives 105.
        const quint32 size = quint32(body.size()) + (compressed ? 4 : 0) + (encrypted ? 1 : 0) + (grouped ? 1 : 0);
        s.WriteFixedNumber(size);
        if (compressed) b2 |= 0x80;
        if (encrypted) b2 |= 0x40;
        if (grouped) b2 |= 0x20;
        s.WriteByte(StatusFlagByte(FFlags, version));
        s.WriteByte(b2);
        // The 2.3 order of the optional fields is decompressed size, encryption id, group id.
        if (compressed) s.WriteFixedNumber(fullSize);
        if (encrypted) s.WriteByte(FEncryptionID);
        if (grouped) s.WriteByte(FGroupID);
    } else {
        // A compressed body read from 2.3 gains a data length indicator when written as 2.4;
        // fullSize then holds its 2.3 decompressed size.
        const bool dli = FFlags.Contains(fhfDataLengthIndicator) || (compressed && FOpaqueVersion == ive2_3);
        const quint32 size = quint32(body.size()) + (grouped ? 1 : 0) + (encrypted ? 1 : 0) + (dli ? 4 : 0);
        s.WriteSyncSafeInteger(size);
        if (grouped) b2 |= 0x40;
        if (compressed) b2 |= 0x08;
        if (encrypted) b2 |= 0x04;
        if (unsynced) b2 |= 0x02;
        if (dli) b2 |= 0x01;
        s.WriteByte(StatusFlagByte(FFlags, version));
        s.WriteByte(b2);
        // The 2.4 order differs: group id, encryption id, then the sync-safe indicator.
        if (grouped) s.WriteByte(FGroupID);
        if (encrypted) s.WriteByte(FEncryptionID);
        if (dli) s.WriteSyncSafeInteger(fullSize);
    }
    // The body goes out unchanged apart from unsynchronisation; no encoding conversion applies to
    // it.
    s.WriteBytes(body);
}
