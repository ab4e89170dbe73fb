/*
 * Implements the ID3 frames whose payload is a run of raw bytes: a base frame that holds the
 * bytes, and picture, general-object and audio-encryption frames that add fields in front of them.
 * Each derived ReadFrame reads its own fields and then hands the rest of the frame to ReadData.
 * Each WriteFrame writes the same fields with their terminators and ends with WriteData.
 * GetFrameSize has to count exactly the bytes that WriteFrame emits. Picture formats switch
 * between the three-letter form of version 2.2 and a MIME type for 2.3 and 2.4. Find and
 * FindOrCreate look frames up on a controller by the field that tells frames of one ID apart.
 */
#include "tag/id3/id3binaryframes.h"

#include "platform/fileops.h"
#include "tag/id3/id3checks.h"
#include "tag/id3/id3framefind.h"

#include <QLocale>
#include <cstring>

namespace {

// Upper bound on the picture description's length that CheckFrame passes to CheckMaxLength.
constexpr int MaxPictureDescription = 64;

// The picture format as version 2.2 stores it: three characters.
QByteArray ThreeLetterFormat(const QByteArray& mime)
{
    // Any three-byte value counts as a 2.2 format already and is returned as it is, in whatever
    // case it has.
    if (mime.size() == 3) return mime;
    const int slash = int(mime.indexOf('/'));
    // Only the subtype after the slash counts, in lower case: "image/JPEG" gives "jpeg" and then
    // "JPG".
    QByteArray sub = (slash >= 0 ? mime.mid(slash + 1) : mime).toLower();
    if (sub == "jpeg" || sub == "jpg") return "JPG";
    if (sub == "png" || sub == "x-png") return "PNG";
    if (sub == "bmp" || sub == "bitmap" || sub == "x-ms-bmp") return "BMP";
    if (sub == "tiff" || sub == "tif") return "TIF";
    // An unknown subtype keeps its first three letters in upper case, padded with spaces:
    // "image/webp" gives "WEB" and "image/ai" gives "AI ".
    sub = sub.toUpper().left(3);
    while (sub.size() < 3) sub.append(' ');
    return sub;
}

// A MIME type for versions 2.3 and 2.4, also for a format read from a 2.2 tag.
QByteArray FullMIMEType(const QByteArray& mime)
{
    // Values that do not look like a three-letter format pass unchanged: anything with a slash,
    // any other length, and the link marker.
    if (mime.size() != 3 || mime.contains('/') || mime == ID3LinkMIMEType) return mime;
    const QByteArray upper = mime.toUpper();
    if (upper == "JPG") return "image/jpeg";
    if (upper == "PNG") return "image/png";
    if (upper == "GIF") return "image/gif";
    if (upper == "BMP") return "image/bmp";
    // Other three-letter formats become "image/" plus the lower-case letters, so "TIF" gives
    // "image/tif".
    return "image/" + mime.toLower();
}

} // namespace

// ---- TVkID3BinaryFrame ----

bool TVkID3BinaryFrame::GetData(void* target, quint32 size) const
{
    if (!target) return false;
    // Copies the smaller of `size` and the held byte count; target bytes past the data are not
    // touched.
    std::memcpy(target, FData.constData(), std::min<qsizetype>(size, FData.size()));
    return true;
}

bool TVkID3BinaryFrame::SetData(const void* source, quint32 size)
{
    // A null source is accepted only with size 0, and then the data is cleared.
    if (!source && size != 0) return false;
    if (source) FData = QByteArray(static_cast<const char*>(source), qsizetype(size));
    else FData = QByteArray();
    Changed();
    return true;
}

void TVkID3BinaryFrame::ReadData(qint64 size)
{
    TVkID3Stream& s = GetStream();
    // Never more than the frame and the tag hold.
    const qint64 available = std::max<qint64>(0, std::min(s.GetBytesTillEndOfTag(),
        s.ReadingFrame() ? s.GetBytesTillEndOfFrame() : s.GetBytesTillEndOfTag()));
    // The requested size is clamped to what the frame and tag still hold: asking for 100 bytes
    // with 40 left reads 40, and a negative size reads nothing.
    size = std::clamp<qint64>(size, 0, available);
    // The bytes are copied straight from the stream's memory at its position. The seek then moves
    // past them so the next field reads after the data.
    FData = QByteArray(s.Memory() + s.Position(), size);
    s.Seek(size, soCurrent);
}

void TVkID3BinaryFrame::WriteData()
{
    if (!FData.isEmpty()) GetStream().WriteBytes(FData);
}

void TVkID3BinaryFrame::LoadFromFile(const QString& fileName)
{
    // Reads the whole file through LoadFromStream, which replaces the data and marks the frame
    // changed.
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

void TVkID3BinaryFrame::SaveToFile(const QString& fileName) const
{
    // An existing file is replaced only by a complete new one.
    AtomicWriteFile(fileName, FData);
}

void TVkID3BinaryFrame::LoadFromStream(TStream& stream)
{
    // Rewinds first so the entire stream is taken, whatever position the caller left it at.
    stream.SetPosition(0);
    FData = stream.ReadBytes(stream.Size());
    Changed();
}

void TVkID3BinaryFrame::SaveToStream(TStream& stream) const
{
    if (!FData.isEmpty()) stream.WriteBytes(FData);
}

bool TVkID3BinaryFrame::SameUniqueIDAs(const TVkID3Frame* other) const
{
    // Two binary frames are one unique frame only when both are CD ID frames; for any other ID
    // this never matches.
    return other && other->FrameID() == fiCDID && FFrameID == fiCDID;
}

void TVkID3BinaryFrame::Clear()
{
    FData.clear();
    TVkID3Frame::Clear();
}

void TVkID3BinaryFrame::Assign(const TVkID3Frame* source)
{
    if (auto* s = dynamic_cast<const TVkID3BinaryFrame*>(source)) FData = s->FData;
    TVkID3Frame::Assign(source);
}

bool TVkID3BinaryFrame::CanAddFrame(const TVkID3Controller* controller, TVkID3FrameID id)
{
    // A tag holds at most one CD ID frame; frames of any other ID can always be added.
    return id != fiCDID || !controller->HasFrame(id);
}

TVkID3BinaryFrame* TVkID3BinaryFrame::Find(TVkID3Controller* c, TVkID3FrameID id)
{
    return FindFrameOf<TVkID3BinaryFrame>(c, id);
}

TVkID3BinaryFrame* TVkID3BinaryFrame::FindOrCreate(TVkID3Controller* c, TVkID3FrameID id)
{
    return FindOrCreateFrameOf<TVkID3BinaryFrame>(c, id, TVkID3FrameClass::Binary);
}

// ---- TVkID3SkipFrame ----

void TVkID3SkipFrame::ChangeToVersion(TVkID3Version version)
{
    // Clears a skipped frame's ID text when its width does not fit the target version: four
    // characters for 2.2, three for 2.3 and 2.4.
    if (version == ive2_2 && FFrameIDStr.size() == 4) FFrameIDStr.clear();
    if ((version == ive2_3 || version == ive2_4) && FFrameIDStr.size() == 3) FFrameIDStr.clear();
}

// ---- TVkID3PictureFrame ----

void TVkID3PictureFrame::SetMIMEType(const QByteArray& mime)
{
    if (mime == FMIMEType) return;
    FMIMEType = mime;
    // In a 2.2 tag the PNG and JPEG MIME types are stored as their three-letter formats. Any other
    // value stays as given and is converted when the frame is written.
    if (TagVersion() == ive2_2) {
        if (mime == "image/png") FMIMEType = "PNG";
        else if (mime == "image/jpeg") FMIMEType = "JPG";
    }
    Changed();
}

void TVkID3PictureFrame::SetDescription(const QString& d)
{
    SetAndChange(FDescription, d);
}

void TVkID3PictureFrame::SetURL(const QByteArray& url)
{
    SetAndChange(FURL, url);
}

QString TVkID3PictureFrame::GetInfoString() const
{
    return QStringLiteral("(") + QString::fromLatin1(FMIMEType) + QStringLiteral(") ")
        + QLocale().toString(qlonglong(FData.size())) + QStringLiteral(" bytes");
}

bool TVkID3PictureFrame::AssignTo(QImage& image) const
{
    // Empty data or a link-only frame yields a null image and success; false means the bytes could
    // not be decoded, and `image` is then left unchanged.
    if (FData.isEmpty() || FMIMEType == ID3LinkMIMEType) {
        image = QImage();
        return true;
    }
    QImage decoded;
    if (!decoded.loadFromData(FData)) return false;
    image = decoded;
    return true;
}

void TVkID3PictureFrame::ReadFrame()
{
    ReadEncoding();
    TVkID3Stream& s = GetStream();
    if (FController->GetVersion() == ive2_2) {
        // Version 2.2 stores the format as three bytes with no terminator, read as far as the
        // frame allows. If only "PN" remains, it is padded to "PN ".
        const qint64 n = std::min<qint64>(3, std::max<qint64>(0, s.GetBytesTillEndOfFrame()));
        FMIMEType = QByteArray(s.Memory() + s.Position(), n);
        s.Seek(n, soCurrent);
        // A format cut short by the frame's end is completed as it is written.
        if (n > 0 && n < 3) FMIMEType = ThreeLetterFormat(FMIMEType);
    } else {
        s.ReadStringA(FMIMEType);
        // A 2.3 or 2.4 frame that ends right after its MIME type leaves the picture type,
        // description and data as they were.
        if (s.GetBytesTillEndOfFrame() <= 0) return;
    }
    FPictureType = ptOther;
    s.ReadByte(FPictureType);
    s.ReadStringEnc(FDescription);
    // A link marker in place of a format means the rest of the frame is the URL text, not picture
    // bytes.
    if (FMIMEType == ID3LinkMIMEType) s.ReadStringA(FURL);
    else ReadData(s.GetBytesTillEndOfFrame());
}

void TVkID3PictureFrame::WriteFrame()
{
    WriteEncoding();
    TVkID3Stream& s = GetStream();
    // Three layouts: the link marker with a terminator, a bare three-letter format for 2.2, or a
    // full MIME type with a terminator.
    if (GetHasOnlyURL()) {
        s.WriteStringA(ID3LinkMIMEType);
        s.WriteTerminatorA();
    } else if (TagVersion() == ive2_2) {
        s.WriteStringA(ThreeLetterFormat(FMIMEType));
    } else {
        s.WriteStringA(FullMIMEType(FMIMEType));
        s.WriteTerminatorA();
    }
    s.WriteByte(FPictureType);
    s.WriteStringEnc(FDescription);
    s.WriteTerminatorEnc();
    if (GetHasOnlyURL()) s.WriteStringA(FURL);
    else WriteData();
}

quint32 TVkID3PictureFrame::GetFrameSize(TVkID3Encoding encoding) const
{
    const quint32 text = EncodedTextSize(FDescription, encoding) + TerminatorSize(encoding);
    // This constant has to match the link layout that WriteFrame writes, where the URL gets no
    // terminator.
    if (GetHasOnlyURL()) return text + quint32(FURL.size()) + 6;
    // The 5 counts the encoding byte, the three format bytes and the picture-type byte.
    if (TagVersion() == ive2_2) return text + DataSize() + 5;
    // The 3 counts the encoding byte, the MIME terminator and the picture-type byte. A "JPG" read
    // from a 2.2 tag is counted as "image/jpeg", since that is what gets written.
    return text + DataSize() + quint32(FullMIMEType(FMIMEType).size()) + 3;
}

bool TVkID3PictureFrame::GetIsEmpty() const
{
    // A frame whose format is only the link marker can still be empty; the picture type is not
    // considered.
    return FData.isEmpty() && (FMIMEType.isEmpty() || FMIMEType == ID3LinkMIMEType) && FURL.isEmpty()
        && FDescription.isEmpty();
}

bool TVkID3PictureFrame::CheckFrame(TVkID3HandleError mode)
{
    // A description within the limit passes as it is. Otherwise, in autocorrect mode, the frame
    // size is computed again; the check never returns false.
    if (CheckMaxLength(this, FDescription, MaxPictureDescription, mode)) return true;
    if (mode == heAutoCorrect) UpdateFrameSize();
    return true;
}

bool TVkID3PictureFrame::SameUniqueIDAs(const TVkID3Frame* other) const
{
    auto* o = dynamic_cast<const TVkID3PictureFrame*>(other);
    if (!o) return false;
    if (o->FPictureType != FPictureType || o->DataSize() != DataSize()) return false;
    // Frames match when picture type and data size agree. File-icon types match whatever their
    // descriptions; every other type also needs an equal description.
    return FPictureType == ptFileIcon || FPictureType == ptOtherFileIcon || o->FDescription == FDescription;
}

std::optional<QByteArray> TVkID3PictureFrame::UniqueIDKey() const
{
    // Follows the same rule as SameUniqueIDAs: type 3 with 1000 bytes and description "Front"
    // gives "3:1000:Front".
    QByteArray key = QByteArray::number(int(FPictureType)) + ':' + QByteArray::number(qint64(DataSize()));
    if (FPictureType != ptFileIcon && FPictureType != ptOtherFileIcon) key += ':' + FDescription.toUtf8();
    return key;
}

void TVkID3PictureFrame::Clear()
{
    FMIMEType.clear();
    FDescription.clear();
    FURL.clear();
    FPictureType = ptOther;
    TVkID3BinaryFrame::Clear();
}

void TVkID3PictureFrame::Assign(const TVkID3Frame* source)
{
    if (auto* s = dynamic_cast<const TVkID3PictureFrame*>(source)) {
        FMIMEType = s->FMIMEType;
        FPictureType = s->FPictureType;
        FDescription = s->FDescription;
        FURL = s->FURL;
    }
    TVkID3BinaryFrame::Assign(source);
}

TVkID3PictureFrame* TVkID3PictureFrame::Find(TVkID3Controller* c, TVkID3PictureType type)
{
    // A missing or inactive controller finds nothing; the first frame with the type wins.
    if (!c || !c->Active()) return nullptr;
    for (TVkID3PictureFrame* f : FramesOf<TVkID3PictureFrame>(c, fiPicture))
        if (f->PictureType() == type) return f;
    return nullptr;
}

TVkID3PictureFrame* TVkID3PictureFrame::FindOrCreate(TVkID3Controller* c, TVkID3PictureType type)
{
    // A null controller is reported through ID3Error before any lookup is made.
    if (!c) ID3Error(id3msg::NoController);
    if (auto* f = Find(c, type)) return f;
    auto* f = AddFrameOf<TVkID3PictureFrame>(c, fiPicture);
    f->SetPictureType(type);
    return f;
}

// ---- TVkID3GeneralObjFrame ----

void TVkID3GeneralObjFrame::SetMIMEType(const QByteArray& mime)
{
    SetAndChange(FMIMEType, mime);
}

void TVkID3GeneralObjFrame::SetFileName(const QString& name)
{
    SetAndChange(FFileName, name);
}

void TVkID3GeneralObjFrame::SetContentDescription(const QString& d)
{
    SetAndChange(FContentDescription, d);
}

void TVkID3GeneralObjFrame::ReadFrame()
{
    ReadEncoding();
    TVkID3Stream& s = GetStream();
    s.ReadStringA(FMIMEType);
    s.ReadStringEnc(FFileName);
    s.ReadStringEnc(FContentDescription);
    ReadData(s.GetBytesTillEndOfFrame());
}

void TVkID3GeneralObjFrame::WriteFrame()
{
    WriteEncoding();
    TVkID3Stream& s = GetStream();
    s.WriteStringA(FMIMEType);
    s.WriteTerminatorA();
    s.WriteStringEnc(FFileName);
    s.WriteTerminatorEnc();
    s.WriteStringEnc(FContentDescription);
    s.WriteTerminatorEnc();
    WriteData();
}

quint32 TVkID3GeneralObjFrame::GetFrameSize(TVkID3Encoding encoding) const
{
    // The 2 counts the encoding byte and the MIME type's terminator.
    return quint32(FMIMEType.size()) + EncodedTextSize(FFileName, encoding) + TerminatorSize(encoding)
        + EncodedTextSize(FContentDescription, encoding) + TerminatorSize(encoding) + DataSize() + 2;
}

bool TVkID3GeneralObjFrame::GetIsEmpty() const
{
    return FData.isEmpty() && FMIMEType.isEmpty() && FContentDescription.isEmpty() && FFileName.isEmpty();
}

bool TVkID3GeneralObjFrame::SameUniqueIDAs(const TVkID3Frame* other) const
{
    // General objects are the same frame when their content descriptions are equal. Any other
    // frame falls back to the base rule for CD ID frames.
    if (auto* o = dynamic_cast<const TVkID3GeneralObjFrame*>(other)) return o->FContentDescription == FContentDescription;
    return TVkID3BinaryFrame::SameUniqueIDAs(other);
}

void TVkID3GeneralObjFrame::Clear()
{
    FMIMEType.clear();
    FFileName.clear();
    FContentDescription.clear();
    TVkID3BinaryFrame::Clear();
}

void TVkID3GeneralObjFrame::Assign(const TVkID3Frame* source)
{
    if (auto* s = dynamic_cast<const TVkID3GeneralObjFrame*>(source)) {
        FMIMEType = s->FMIMEType;
        FFileName = s->FFileName;
        FContentDescription = s->FContentDescription;
    }
    TVkID3BinaryFrame::Assign(source);
}

TVkID3GeneralObjFrame* TVkID3GeneralObjFrame::Find(TVkID3Controller* c)
{
    return FindFrameOf<TVkID3GeneralObjFrame>(c, fiGeneralObject);
}

TVkID3GeneralObjFrame* TVkID3GeneralObjFrame::Find(TVkID3Controller* c, const QString& contentDescription)
{
    if (!c || !c->Active()) return nullptr;
    for (TVkID3GeneralObjFrame* f : FramesOf<TVkID3GeneralObjFrame>(c, fiGeneralObject))
        if (f->ContentDescription() == contentDescription) return f;
    return nullptr;
}

TVkID3GeneralObjFrame* TVkID3GeneralObjFrame::FindOrCreate(TVkID3Controller* c)
{
    // Without a description this reuses the first general-object frame and adds one only when
    // there is none.
    if (auto* f = Find(c)) return f;
    return AddFrameOf<TVkID3GeneralObjFrame>(c, fiGeneralObject);
}

TVkID3GeneralObjFrame* TVkID3GeneralObjFrame::FindOrCreate(TVkID3Controller* c, const QString& contentDescription)
{
    if (auto* f = Find(c, contentDescription)) return f;
    auto* f = AddFrameOf<TVkID3GeneralObjFrame>(c, fiGeneralObject);
    f->SetContentDescription(contentDescription);
    return f;
}

// ---- TVkID3AudioEncryptionFrame ----

void TVkID3AudioEncryptionFrame::SetOwnerID(const QByteArray& id)
{
    SetAndChange(FOwnerID, id);
}

void TVkID3AudioEncryptionFrame::SetPreviewStart(quint16 v)
{
    SetAndChange(FPreviewStart, v);
}

void TVkID3AudioEncryptionFrame::SetPreviewLength(quint16 v)
{
    SetAndChange(FPreviewLength, v);
}

void TVkID3AudioEncryptionFrame::ReadFrame()
{
    TVkID3Stream& s = GetStream();
    s.ReadStringA(FOwnerID);
    // After the owner ID come two big-endian 16-bit values. Bytes 01 02 00 10 give a preview start
    // of 258 and a length of 16. A frame too short for them keeps the earlier values and reads no
    // data.
    if (!s.CanRead(4)) return;
    quint8 b[4];
    for (quint8& x : b) s.ReadByte(x);
    FPreviewStart = quint16(b[0] << 8 | b[1]);
    FPreviewLength = quint16(b[2] << 8 | b[3]);
    ReadData(s.GetBytesTillEndOfFrame());
}

void TVkID3AudioEncryptionFrame::WriteFrame()
{
    TVkID3Stream& s = GetStream();
    s.WriteStringA(FOwnerID);
    s.WriteTerminatorA();
    // High byte first, matching the order that ReadFrame expects.
    s.WriteByte(quint8(FPreviewStart >> 8));
    s.WriteByte(quint8(FPreviewStart));
    s.WriteByte(quint8(FPreviewLength >> 8));
    s.WriteByte(quint8(FPreviewLength));
    WriteData();
}

bool TVkID3AudioEncryptionFrame::GetIsEmpty() const
{
    // Empty only when the data, the owner ID and both preview values are all empty or zero.
    return FData.isEmpty() && FOwnerID.isEmpty() && FPreviewStart == 0 && FPreviewLength == 0;
}

bool TVkID3AudioEncryptionFrame::SameUniqueIDAs(const TVkID3Frame* other) const
{
    if (auto* o = dynamic_cast<const TVkID3AudioEncryptionFrame*>(other)) return o->FOwnerID == FOwnerID;
    return TVkID3BinaryFrame::SameUniqueIDAs(other);
}

void TVkID3AudioEncryptionFrame::Clear()
{
    FOwnerID.clear();
    FPreviewStart = 0;
    FPreviewLength = 0;
    TVkID3BinaryFrame::Clear();
}

void TVkID3AudioEncryptionFrame::Assign(const TVkID3Frame* source)
{
    if (auto* s = dynamic_cast<const TVkID3AudioEncryptionFrame*>(source)) {
        FOwnerID = s->FOwnerID;
        FPreviewStart = s->FPreviewStart;
        FPreviewLength = s->FPreviewLength;
    }
    TVkID3BinaryFrame::Assign(source);
}

TVkID3AudioEncryptionFrame* TVkID3AudioEncryptionFrame::Find(TVkID3Controller* c, const QByteArray& ownerID)
{
    if (!c || !c->Active()) return nullptr;
    // Returns the first audio-encryption frame whose owner ID matches exactly.
    for (TVkID3AudioEncryptionFrame* f : FramesOf<TVkID3AudioEncryptionFrame>(c, fiAudioCrypto))
        if (f->OwnerID() == ownerID) return f;
    return nullptr;
}

TVkID3AudioEncryptionFrame* TVkID3AudioEncryptionFrame::FindOrCreate(TVkID3Controller* c, const QByteArray& ownerID)
{
    if (auto* f = Find(c, ownerID)) return f;
    auto* f = AddFrameOf<TVkID3AudioEncryptionFrame>(c, fiAudioCrypto);
    f->SetOwnerID(ownerID);
    return f;
}
