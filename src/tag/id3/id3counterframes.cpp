/*
 * Gives the four fixed-layout frame classes their bodies. ReadFrame takes the fields in file order
 * from the frame's stream, and WriteFrame puts them back in the same order. GetFrameSize counts
 * exactly the bytes WriteFrame emits, so those two must change together. Clear and Assign reset or
 * copy the own fields before handing on to TVkID3Frame, and the static Find and FindOrCreate
 * helpers look a frame up in a controller or append a new one when none matches.
 */
#include "tag/id3/id3counterframes.h"

#include "tag/id3/id3checks.h"
#include "tag/id3/id3framefind.h"

namespace {

// Owner text of a popularimeter whose body has no play counter: ReadFrame, WriteFrame and
// GetFrameSize all leave the counter out when the owner equals these bytes exactly.
const QByteArray WMPIdentity = QByteArrayLiteral("Windows Media Player 9 Series");

// A counter of 4 or more bytes (the standard lets it grow); wider values than
// 32 bits are kept at the largest 32-bit value rather than lost.
quint32 ReadCounter(TVkID3Stream& s)
{
    // Every byte left in the frame belongs to the counter, read big-endian; 00 00 01 02 gives 258,
    // and 01 00 00 00 00 gives 0x100000000, which is returned as 0xFFFFFFFF.
    const qint64 left = s.GetBytesTillEndOfFrame();
    // A body shorter than 4 bytes, or one whose claimed end lies past the stream, yields 0 and
    // leaves the position unmoved.
    if (left < 4 || s.Position() + left > s.Size()) return 0;
    const auto* p = reinterpret_cast<const quint8*>(s.Memory() + s.Position());
    quint64 v = 0;
    bool overflow = false;
    for (qint64 i = 0; i < left; ++i) {
        // Once the top byte of the 64-bit value is set, the next shift would drop it; leading zero
        // bytes never set the flag, so a 10-byte 00…00 05 still reads 5.
        if (v >> 56) overflow = true;
        v = (v << 8) | p[i];
    }
    s.Seek(left, soCurrent);
    // Saturates rather than truncating: a counter too wide for 32 bits becomes 0xFFFFFFFF.
    return overflow || v > 0xFFFFFFFFu ? 0xFFFFFFFFu : quint32(v);
}

} // namespace

// ---- TVkID3PlayCounterFrame ----

void TVkID3PlayCounterFrame::SetCounter(quint32 v)
{
    SetAndChange(FCounter, v);
}

// A counter wider than 4 bytes is read, but it is written back as 4 bytes.
void TVkID3PlayCounterFrame::ReadFrame() { FCounter = ReadCounter(GetStream()); }
void TVkID3PlayCounterFrame::WriteFrame() { GetStream().WriteNumber(FCounter); }

bool TVkID3PlayCounterFrame::SameUniqueIDAs(const TVkID3Frame* other) const
{
    // Compares ids on both sides, not classes: any two frames with the fiPlayCounter id count as
    // the same, so a tag keeps one.
    return other && other->FrameID() == fiPlayCounter && FFrameID == fiPlayCounter;
}

void TVkID3PlayCounterFrame::Clear()
{
    FCounter = 0;
    TVkID3Frame::Clear();
}

void TVkID3PlayCounterFrame::Assign(const TVkID3Frame* source)
{
    // Fields are copied only from a frame of the same class; the base part is assigned in every
    // case.
    if (auto* s = dynamic_cast<const TVkID3PlayCounterFrame*>(source)) FCounter = s->FCounter;
    TVkID3Frame::Assign(source);
}

TVkID3PlayCounterFrame* TVkID3PlayCounterFrame::Find(TVkID3Controller* c)
{
    return FindFrameOf<TVkID3PlayCounterFrame>(c, fiPlayCounter);
}

TVkID3PlayCounterFrame* TVkID3PlayCounterFrame::FindOrCreate(TVkID3Controller* c)
{
    // A null controller goes to ID3Error with NoController; otherwise the first play counter found
    // is returned, and a new one is appended only when there is none.
    if (!c) ID3Error(id3msg::NoController);
    if (auto* f = Find(c)) return f;
    return AddFrameOf<TVkID3PlayCounterFrame>(c, fiPlayCounter);
}

// ---- TVkID3PopularimeterFrame ----

bool TVkID3PopularimeterFrame::IsWMP() const { return FEMailAddress == WMPIdentity; }

void TVkID3PopularimeterFrame::SetEMailAddress(const QByteArray& v)
{
    SetAndChange(FEMailAddress, v);
}

void TVkID3PopularimeterFrame::SetRating(quint8 v)
{
    SetAndChange(FRating, v);
}

void TVkID3PopularimeterFrame::SetCounter(quint32 v)
{
    SetAndChange(FCounter, v);
}

void TVkID3PopularimeterFrame::ReadFrame()
{
    TVkID3Stream& s = GetStream();
    s.ReadStringA(FEMailAddress);
    s.ReadByte(FRating);
    if (!IsWMP()) FCounter = ReadCounter(s);
}

void TVkID3PopularimeterFrame::WriteFrame()
{
    TVkID3Stream& s = GetStream();
    // Owner, then its terminator, then the one rating byte, then a 4-byte counter unless the owner
    // is WMPIdentity.
    s.WriteStringA(FEMailAddress);
    s.WriteTerminatorA();
    s.WriteByte(FRating);
    if (!IsWMP()) s.WriteNumber(FCounter);
}

quint32 TVkID3PopularimeterFrame::GetFrameSize(TVkID3Encoding) const
{
    // Owner bytes plus terminator and rating (2), plus the 4-byte counter for other owners (6): an
    // owner of 10 bytes gives 12 for WMPIdentity-length rules or 16 otherwise.
    return quint32(FEMailAddress.size()) + (IsWMP() ? 2 : 6);
}

bool TVkID3PopularimeterFrame::SameUniqueIDAs(const TVkID3Frame* other) const
{
    auto* o = dynamic_cast<const TVkID3PopularimeterFrame*>(other);
    // Popularimeters are keyed by owner: two frames with equal owner bytes are the same, so each
    // owner holds one rating and count.
    return o && o->FEMailAddress == FEMailAddress;
}

void TVkID3PopularimeterFrame::Clear()
{
    FRating = 0;
    FCounter = 0;
    FEMailAddress.clear();
    TVkID3Frame::Clear();
}

void TVkID3PopularimeterFrame::Assign(const TVkID3Frame* source)
{
    if (auto* s = dynamic_cast<const TVkID3PopularimeterFrame*>(source)) {
        FRating = s->FRating;
        FCounter = s->FCounter;
        FEMailAddress = s->FEMailAddress;
    }
    TVkID3Frame::Assign(source);
}

TVkID3PopularimeterFrame* TVkID3PopularimeterFrame::Find(TVkID3Controller* c)
{
    return FindFrameOf<TVkID3PopularimeterFrame>(c, fiPopularimeter);
}

TVkID3PopularimeterFrame* TVkID3PopularimeterFrame::Find(TVkID3Controller* c, const QByteArray& identity)
{
    if (!c || !c->Active()) return nullptr;
    for (TVkID3PopularimeterFrame* f : FramesOf<TVkID3PopularimeterFrame>(c, fiPopularimeter))
        if (f->EMailAddress() == identity) return f;
    return nullptr;
}

TVkID3PopularimeterFrame* TVkID3PopularimeterFrame::FindOrCreate(TVkID3Controller* c)
{
    if (!c) ID3Error(id3msg::NoController);
    if (auto* f = Find(c)) return f;
    return AddFrameOf<TVkID3PopularimeterFrame>(c, fiPopularimeter);
}

TVkID3PopularimeterFrame* TVkID3PopularimeterFrame::FindOrCreate(TVkID3Controller* c, const QByteArray& identity)
{
    if (!c) ID3Error(id3msg::NoController);
    if (auto* f = Find(c, identity)) return f;
    // No frame had this owner, so the appended frame is given it; a later Find with the same
    // identity then returns this frame.
    auto* f = AddFrameOf<TVkID3PopularimeterFrame>(c, fiPopularimeter);
    f->SetEMailAddress(identity);
    return f;
}

// ---- TVkID3OwnershipFrame ----

void TVkID3OwnershipFrame::SetPricePayed(const QByteArray& v)
{
    SetAndChange(FPricePayed, v);
}

void TVkID3OwnershipFrame::SetSeller(const QString& v)
{
    SetAndChange(FSeller, v);
}

void TVkID3OwnershipFrame::SetDateOfPurch(TDateTime v)
{
    SetAndChange(FDateOfPurch, v);
}

void TVkID3OwnershipFrame::ReadFrame()
{
    // The encoding byte comes first and governs only the seller; the price is read with
    // ReadStringA whatever the encoding, then the date.
    ReadEncoding();
    TVkID3Stream& s = GetStream();
    s.ReadStringA(FPricePayed);
    s.ReadDate(FDateOfPurch);
    s.ReadStringEnc(FSeller);
}

void TVkID3OwnershipFrame::WriteFrame()
{
    WriteEncoding();
    TVkID3Stream& s = GetStream();
    s.WriteStringA(FPricePayed);
    s.WriteTerminatorA();
    s.WriteDate(FDateOfPurch);
    s.WriteStringEnc(FSeller);
}

quint32 TVkID3OwnershipFrame::GetFrameSize(TVkID3Encoding encoding) const
{
    // Seller in the chosen encoding plus the price bytes plus 10: the encoding byte, the price's
    // terminator and the 8-character purchase date of the ID3v2 layout.
    return EncodedTextSize(FSeller, encoding) + quint32(FPricePayed.size()) + 10;
}

bool TVkID3OwnershipFrame::SameUniqueIDAs(const TVkID3Frame* other) const
{
    return other && other->FrameID() == fiOwnership && FFrameID == fiOwnership;
}

void TVkID3OwnershipFrame::Clear()
{
    FPricePayed.clear();
    FSeller.clear();
    FDateOfPurch = 0;
    TVkID3Frame::Clear();
}

void TVkID3OwnershipFrame::Assign(const TVkID3Frame* source)
{
    if (auto* s = dynamic_cast<const TVkID3OwnershipFrame*>(source)) {
        FPricePayed = s->FPricePayed;
        FSeller = s->FSeller;
        FDateOfPurch = s->FDateOfPurch;
    }
    TVkID3Frame::Assign(source);
}

TVkID3OwnershipFrame* TVkID3OwnershipFrame::Find(TVkID3Controller* c)
{
    return FindFrameOf<TVkID3OwnershipFrame>(c, fiOwnership);
}

TVkID3OwnershipFrame* TVkID3OwnershipFrame::FindOrCreate(TVkID3Controller* c)
{
    if (!c) ID3Error(id3msg::NoController);
    if (auto* f = Find(c)) return f;
    return AddFrameOf<TVkID3OwnershipFrame>(c, fiOwnership);
}

// ---- TVkID3TermsOfUseFrame ----

void TVkID3TermsOfUseFrame::SetText(const QString& v)
{
    SetAndChange(FText, v);
}

void TVkID3TermsOfUseFrame::SetLanguage(const QByteArray& v)
{
    SetAndChange(FLanguage, v);
}

void TVkID3TermsOfUseFrame::ReadFrame()
{
    ReadEncoding();
    TVkID3Stream& s = GetStream();
    s.ReadLanguage(FLanguage);
    s.ReadStringEnc(FText);
}

void TVkID3TermsOfUseFrame::WriteFrame()
{
    WriteEncoding();
    TVkID3Stream& s = GetStream();
    s.WriteLanguage(FLanguage);
    s.WriteStringEnc(FText);
}

bool TVkID3TermsOfUseFrame::CheckFrame(TVkID3HandleError mode)
{
    // Returns true in every case; when the language check fails under heAutoCorrect, the size is
    // recomputed so it follows whatever CheckLanguage left in FLanguage.
    if (CheckLanguage(this, FLanguage, mode)) return true;
    if (mode == heAutoCorrect) UpdateFrameSize();
    return true;
}

bool TVkID3TermsOfUseFrame::SameUniqueIDAs(const TVkID3Frame* other) const
{
    return other && other->FrameID() == fiTermsOfUse && FFrameID == fiTermsOfUse;
}

void TVkID3TermsOfUseFrame::Clear()
{
    FText.clear();
    FLanguage.clear();
    TVkID3Frame::Clear();
}

void TVkID3TermsOfUseFrame::Assign(const TVkID3Frame* source)
{
    if (auto* s = dynamic_cast<const TVkID3TermsOfUseFrame*>(source)) {
        FText = s->FText;
        FLanguage = s->FLanguage;
    }
    TVkID3Frame::Assign(source);
}

TVkID3TermsOfUseFrame* TVkID3TermsOfUseFrame::Find(TVkID3Controller* c)
{
    return FindFrameOf<TVkID3TermsOfUseFrame>(c, fiTermsOfUse);
}

TVkID3TermsOfUseFrame* TVkID3TermsOfUseFrame::FindOrCreate(TVkID3Controller* c)
{
    if (!c) ID3Error(id3msg::NoController);
    if (auto* f = Find(c)) return f;
    return AddFrameOf<TVkID3TermsOfUseFrame>(c, fiTermsOfUse);
}
