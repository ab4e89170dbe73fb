/*
 * Reads, writes and sizes the link frames and the two user-defined frames, and finds or adds them
 * in a controller's tag. Each frame moves its fields through the frame's stream in ReadFrame and
 * WriteFrame, and GetFrameSize has to agree with the bytes WriteFrame emits. The user frames
 * handle their encoding byte first, so the string calls that follow use that encoding. Clear and
 * Assign deal with the subclass fields before handing over to the base class. User frames are
 * located by their position among frames of one kind, and link frames by kind alone.
 */
#include "tag/id3/id3urlframes.h"

#include "tag/id3/id3framefind.h"

// ---- TVkID3URLFrame ----

void TVkID3URLFrame::SetURL(const QByteArray& url)
{
    SetAndChange(FURL, url);
}

void TVkID3URLFrame::ReadFrame()
{
    // The link is read as single-byte text with no encoding byte before it, and WriteFrame mirrors
    // this.
    GetStream().ReadStringA(FURL);
}

void TVkID3URLFrame::WriteFrame()
{
    GetStream().WriteStringA(FURL);
}

bool TVkID3URLFrame::SameUniqueIDAs(const TVkID3Frame* other) const
{
    auto* o = dynamic_cast<const TVkID3URLFrame*>(other);
    // Frames of another class or kind never match. Commercial-info and artist links are identified
    // by their URL, so several of them can coexist with different links. Any two frames of another
    // link kind match.
    if (!o || o->FFrameID != FFrameID) return false;
    if (FFrameID == fiWWWCommercialInfo || FFrameID == fiWWWArtist) return o->FURL == FURL;
    return true;
}

void TVkID3URLFrame::Clear()
{
    FURL.clear();
    TVkID3Frame::Clear();
}

void TVkID3URLFrame::Assign(const TVkID3Frame* source)
{
    if (auto* s = dynamic_cast<const TVkID3URLFrame*>(source)) FURL = s->FURL;
    TVkID3Frame::Assign(source);
}

bool TVkID3URLFrame::CanAddFrame(const TVkID3Controller* controller, TVkID3FrameID id)
{
    // Follows the same rule as SameUniqueIDAs. Commercial-info and artist links may repeat, and
    // the other six link kinds are added only while the tag has none of that kind. Every other
    // kind, including fiWWWUser, is refused.
    switch (id) {
    case fiWWWCommercialInfo:
    case fiWWWArtist: return true;
    case fiWWWCopyright: case fiWWWAudioFile: case fiWWWAudioSource: case fiWWWRadioPage:
    case fiWWWPayment: case fiWWWPublisher: return !controller->HasFrame(id);
    default: return false;
    }
}

TVkID3URLFrame* TVkID3URLFrame::Find(TVkID3Controller* c, TVkID3FrameID id)
{
    return FindFrameOf<TVkID3URLFrame>(c, id);
}

TVkID3URLFrame* TVkID3URLFrame::FindOrCreate(TVkID3Controller* c, TVkID3FrameID id)
{
    return FindOrCreateFrameOf<TVkID3URLFrame>(c, id, TVkID3FrameClass::URL);
}

// ---- TVkID3URLUserFrame ----

void TVkID3URLUserFrame::SetDescription(const QString& d)
{
    SetAndChange(FDescription, d);
}

void TVkID3URLUserFrame::SetURL(const QByteArray& url)
{
    SetAndChange(FURL, url);
}

void TVkID3URLUserFrame::ReadFrame()
{
    // The encoding byte comes first. The description is read in that encoding, while the link
    // after it is single-byte text.
    ReadEncoding();
    TVkID3Stream& s = GetStream();
    s.ReadStringEnc(FDescription);
    s.ReadStringA(FURL);
}

void TVkID3URLUserFrame::WriteFrame()
{
    WriteEncoding();
    TVkID3Stream& s = GetStream();
    s.WriteStringEnc(FDescription);
    // Only the description gets an explicit terminator here, which separates it from the link that
    // follows.
    s.WriteTerminatorEnc();
    s.WriteStringA(FURL);
}

quint32 TVkID3URLUserFrame::GetFrameSize(TVkID3Encoding encoding) const
{
    // The trailing 1 matches the encoding byte. For example, a description taking 2 bytes, a
    // 1-byte terminator and the link "x.y" give 2 + 1 + 3 + 1 = 7.
    return EncodedTextSize(FDescription, encoding) + TerminatorSize(encoding) + quint32(FURL.size()) + 1;
}

void TVkID3URLUserFrame::Clear()
{
    FDescription.clear();
    FURL.clear();
    TVkID3Frame::Clear();
}

void TVkID3URLUserFrame::Assign(const TVkID3Frame* source)
{
    if (auto* s = dynamic_cast<const TVkID3URLUserFrame*>(source)) {
        FDescription = s->FDescription;
        FURL = s->FURL;
    }
    TVkID3Frame::Assign(source);
}

TVkID3URLUserFrame* TVkID3URLUserFrame::Find(TVkID3Controller* c, int index)
{
    // An absent or inactive controller, or an index outside 0..count-1, yields nullptr rather than
    // an error; for example, index 2 with two WXXX frames returns nullptr.
    if (!c || !c->Active()) return nullptr;
    const auto all = FramesOf<TVkID3URLUserFrame>(c, fiWWWUser);
    return index >= 0 && index < all.size() ? all[index] : nullptr;
}

TVkID3URLUserFrame* TVkID3URLUserFrame::FindOrCreate(TVkID3Controller* c, int index)
{
    // A missing controller is reported through ID3Error, unlike Find. When no frame sits at index,
    // exactly one new frame is added, so index 5 with one existing frame adds one frame, not five.
    if (!c) ID3Error(id3msg::NoController);
    if (auto* f = Find(c, index)) return f;
    return AddFrameOf<TVkID3URLUserFrame>(c, fiWWWUser);
}

// ---- TVkID3UserFrame ----

void TVkID3UserFrame::SetDescription(const QString& d)
{
    SetAndChange(FDescription, d);
}

void TVkID3UserFrame::SetValue(const QString& v)
{
    SetAndChange(FValue, v);
}

void TVkID3UserFrame::ReadFrame()
{
    ReadEncoding();
    TVkID3Stream& s = GetStream();
    // Before 2.4 the description and the value are read together as one user string pair.
    if (TagVersion() != ive2_4) {
        s.ReadUserString(FDescription, FValue);
        return;
    }
    // In 2.4 the value may be several values (joined by U+0000 in memory).
    s.ReadStringEnc(FDescription);
    // The value is cleared first, so a frame whose data ends right after the description gets an
    // empty value. The multi-string read runs only if at least one terminator's worth of bytes
    // remains.
    FValue.clear();
    if (s.GetBytesTillEndOfFrame() >= qint64(TerminatorSize(s.SourceEncoding()))) s.ReadMultiStringEnc(FValue);
}

void TVkID3UserFrame::WriteFrame()
{
    WriteEncoding();
    TVkID3Stream& s = GetStream();
    if (TagVersion() != ive2_4) {
        // Older tags take a single value, so the in-memory text is passed through SingleStringOf
        // before writing.
        s.WriteUserString(FDescription, SingleStringOf(FValue));
        return;
    }
    s.WriteStringEnc(FDescription);
    s.WriteTerminatorEnc();
    s.WriteMultiStringEnc(FValue);
}

quint32 TVkID3UserFrame::GetFrameSize(TVkID3Encoding encoding) const
{
    // This must apply the same version test as WriteFrame, or the size would disagree with the
    // bytes written.
    const quint32 value = TagVersion() == ive2_4 ? EncodedMultiTextSize(FValue, encoding) : EncodedTextSize(FValue, encoding);
    return EncodedTextSize(FDescription, encoding) + TerminatorSize(encoding) + value + 1;
}

void TVkID3UserFrame::Clear()
{
    FDescription.clear();
    FValue.clear();
    TVkID3Frame::Clear();
}

void TVkID3UserFrame::Assign(const TVkID3Frame* source)
{
    if (auto* s = dynamic_cast<const TVkID3UserFrame*>(source)) {
        FDescription = s->FDescription;
        FValue = s->FValue;
    }
    TVkID3Frame::Assign(source);
}

TVkID3UserFrame* TVkID3UserFrame::Find(TVkID3Controller* c, int index)
{
    if (!c || !c->Active()) return nullptr;
    const auto all = FramesOf<TVkID3UserFrame>(c, fiUserText);
    return index >= 0 && index < all.size() ? all[index] : nullptr;
}

TVkID3UserFrame* TVkID3UserFrame::FindOrCreate(TVkID3Controller* c, int index)
{
    if (!c) ID3Error(id3msg::NoController);
    if (auto* f = Find(c, index)) return f;
    return AddFrameOf<TVkID3UserFrame>(c, fiUserText);
}
