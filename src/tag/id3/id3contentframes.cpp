/*
 * Reading, writing, sizing and version mapping of two frame kinds: the comment-style frame of
 * language, description and text, and the list frame of name=value lines. Both read their fields
 * after the encoding byte in stored order and write the same order back, so GetFrameSize must
 * count exactly what WriteFrame emits. The content frame's CheckFrame avoids creating a twin of
 * another frame. The list frame moves its lines between IPLS and TIPL/TMCL when the tag version
 * changes.
 */
#include "tag/id3/id3contentframes.h"

#include "tag/id3/id3checks.h"
#include "tag/id3/id3framefind.h"

// ---- TVkID3ContentFrame ----

void TVkID3ContentFrame::SetLanguage(const QByteArray& v)
{
    SetAndChange(FLanguage, v);
}

void TVkID3ContentFrame::SetText(const QString& v)
{
    SetAndChange(FText, v);
}

void TVkID3ContentFrame::SetDescription(const QString& v)
{
    SetAndChange(FDescription, v);
}

void TVkID3ContentFrame::ReadFrame()
{
    ReadEncoding();
    TVkID3Stream& s = GetStream();
    // The language is read before the two strings; the description ends at its terminator, and the
    // text takes what follows.
    s.ReadLanguage(FLanguage);
    s.ReadStringEnc(FDescription);
    s.ReadStringEnc(FText);
}

void TVkID3ContentFrame::WriteFrame()
{
    WriteEncoding();
    TVkID3Stream& s = GetStream();
    s.WriteLanguage(FLanguage);
    s.WriteStringEnc(FDescription);
    // The text gets no terminator of its own: it runs to the end of the frame.
    s.WriteTerminatorEnc();
    s.WriteStringEnc(FText);
}

quint32 TVkID3ContentFrame::GetFrameSize(TVkID3Encoding encoding) const
{
    // The 4 is the encoding byte plus the three-byte language. Example: in an encoding of one byte
    // per character with a one-byte terminator, description "d" and text "hi" give 1 + 1 + 2 + 4 =
    // 8.
    return EncodedTextSize(FDescription, encoding) + TerminatorSize(encoding) + EncodedTextSize(FText, encoding) + 4;
}

bool TVkID3ContentFrame::GetIsEmpty() const
{
    // The placeholder "XXX" counts as no language, so a frame holding only that is empty.
    return (FLanguage.isEmpty() || FLanguage == "XXX") && FText.isEmpty() && FDescription.isEmpty();
}

bool TVkID3ContentFrame::LanguageOfATwin(const QByteArray& language) const
{
    // Language and description are compared exactly, byte for byte and case included.
    for (const TVkID3ContentFrame* f : FramesOf<TVkID3ContentFrame>(FController, FFrameID))
        if (f != this && f->FLanguage == language && f->FDescription == FDescription) return true;
    return false;
}

bool TVkID3ContentFrame::CheckFrame(TVkID3HandleError mode)
{
    QByteArray language = FLanguage;
    // The check works on a copy, so the frame takes the corrected value only when the twin test
    // below allows it. Its answer is ignored and CheckFrame always answers true, though heRaise
    // can still throw from inside CheckLanguage.
    CheckLanguage(this, language, mode);
    // Taggers differ in the case of a language ("ENG", "eng"): a correction
    // that would make this frame the twin of another is not made, so that
    // both texts stay.
    if (mode == heAutoCorrect && language != FLanguage && !LanguageOfATwin(language)) {
        FLanguage = language;
        UpdateFrameSize();
    }
    return true;
}

bool TVkID3ContentFrame::SameUniqueIDAs(const TVkID3Frame* other) const
{
    auto* o = dynamic_cast<const TVkID3ContentFrame*>(other);
    // This is an exact match, so an "ENG" frame and an "eng" frame with the same description are
    // not the same.
    return o && o->FFrameID == FFrameID && o->FLanguage == FLanguage && o->FDescription == FDescription;
}

void TVkID3ContentFrame::Clear()
{
    FLanguage.clear();
    FText.clear();
    FDescription.clear();
    TVkID3Frame::Clear();
}

void TVkID3ContentFrame::Assign(const TVkID3Frame* source)
{
    // A source of another class leaves these fields as they are; only the base part is copied.
    if (auto* s = dynamic_cast<const TVkID3ContentFrame*>(source)) {
        FLanguage = s->FLanguage;
        FText = s->FText;
        FDescription = s->FDescription;
    }
    TVkID3Frame::Assign(source);
}

TVkID3ContentFrame* TVkID3ContentFrame::Find(TVkID3Controller* c, TVkID3FrameID id)
{
    return FindFrameOf<TVkID3ContentFrame>(c, id);
}

TVkID3ContentFrame* TVkID3ContentFrame::FindOrCreate(TVkID3Controller* c, TVkID3FrameID id)
{
    return FindOrCreateFrameOf<TVkID3ContentFrame>(c, id, TVkID3FrameClass::Content);
}

// ---- TVkID3DoubleListFrame ----

void TVkID3DoubleListFrame::SetList(const TStringList& list)
{
    FList.Clear();
    FList.AddStrings(list);
    Changed();
}

QString TVkID3DoubleListFrame::GetNames(int i) const
{
    const QString& line = FList[i];
    const int eq = int(line.indexOf(QLatin1Char('=')));
    // A line without "=" is all name (its value is empty).
    return eq < 0 ? line : line.left(eq);
}

QString TVkID3DoubleListFrame::GetValues(int i) const
{
    if (i < 0) return {};
    const QString& line = FList[i];
    const int eq = int(line.indexOf(QLatin1Char('=')));
    // Example: "producer=Bob" gives "Bob" and "producer" gives an empty value. Only the first '='
    // splits, so "a=b=c" gives name "a" and value "b=c".
    return eq < 0 ? QString() : line.mid(eq + 1);
}

void TVkID3DoubleListFrame::ReadFrame()
{
    ReadEncoding();
    TVkID3Stream& s = GetStream();
    FList.Clear();
    // Pairs are read while any byte remains, so a short last pair is kept too.
    while (s.GetBytesTillEndOfFrame() > 0) {
        QString name, value;
        // Stops once reading a name returns 0, so nothing after that point becomes a pair.
        if (s.ReadStringEnc(name) == 0) break;
        s.ReadStringEnc(value);
        // The pair is stored joined by '=', which GetNames and GetValues later split at the first
        // '='.
        FList.Add(name + QLatin1Char('=') + value);
    }
}

void TVkID3DoubleListFrame::WriteFrame()
{
    WriteEncoding();
    TVkID3Stream& s = GetStream();
    for (int i = 0; i < FList.Count(); ++i) {
        s.WriteStringEnc(GetNames(i));
        s.WriteTerminatorEnc();
        s.WriteStringEnc(GetValues(i));
        // Terminators go between pairs but not after the last one, the same count GetFrameSize
        // adds.
        if (i + 1 < FList.Count()) s.WriteTerminatorEnc();
    }
}

quint32 TVkID3DoubleListFrame::GetFrameSize(TVkID3Encoding encoding) const
{
    // Starts at 1 for the encoding byte. Example: the pairs "a=b" and "c=d", with one-byte
    // characters and terminators, give 1 + 3 + 1 + 3 = 8.
    quint32 size = 1;
    const quint32 term = TerminatorSize(encoding);
    for (int i = 0; i < FList.Count(); ++i) {
        size += EncodedTextSize(GetNames(i), encoding) + term + EncodedTextSize(GetValues(i), encoding);
        if (i + 1 < FList.Count()) size += term;
    }
    return size;
}

bool TVkID3DoubleListFrame::GetIsEmpty() const
{
    // A single empty line also counts as empty.
    return FList.Count() == 0 || (FList.Count() == 1 && FList[0].isEmpty());
}

bool TVkID3DoubleListFrame::SameUniqueIDAs(const TVkID3Frame* other) const
{
    // Any frame with the same ID matches, whatever its lines, so there is one list per ID.
    return other && other->FrameID() == FFrameID;
}

bool TVkID3DoubleListFrame::SupportsVersion(TVkID3Version version) const
{
    switch (FFrameID) {
    // IPLS belongs to 2.2 and 2.3 only, and TIPL and TMCL to 2.4 only.
    case fiInvolvedPeople: return version == ive2_2 || version == ive2_3;
    case fiInvolvedPeople2:
    case fiMusicianCreditList: return version == ive2_4;
    default: return TVkID3Frame::SupportsVersion(version);
    }
}

void TVkID3DoubleListFrame::ChangeToVersion(TVkID3Version version)
{
    // An empty list has nothing to move, and without a controller there is no tag to move it into.
    if (GetIsEmpty() || !FController) return;
    if ((version == ive2_2 || version == ive2_3)
        && (FFrameID == fiInvolvedPeople2 || FFrameID == fiMusicianCreditList)) {
        // Both TIPL and TMCL end up in the one IPLS frame, in tag order (frames
        // convert from the last to the first).
        TVkID3DoubleListFrame* ipls = FindOrCreate(FController, fiInvolvedPeople);
        TStringList merged;
        // This frame's lines go first, then the lines already in IPLS.
        merged.AddStrings(FList);
        merged.AddStrings(ipls->List());
        ipls->SetList(merged);
    } else if (version == ive2_4 && FFrameID == fiInvolvedPeople) {
        // Going to 2.4, all IPLS lines go to TIPL and replace what it held; none go to TMCL.
        FindOrCreate(FController, fiInvolvedPeople2)->SetList(FList);
    }
}

void TVkID3DoubleListFrame::Clear()
{
    FList.Clear();
    TVkID3Frame::Clear();
}

void TVkID3DoubleListFrame::Assign(const TVkID3Frame* source)
{
    if (auto* s = dynamic_cast<const TVkID3DoubleListFrame*>(source)) {
        FList.Clear();
        FList.AddStrings(s->FList);
    }
    TVkID3Frame::Assign(source);
}

TVkID3DoubleListFrame* TVkID3DoubleListFrame::Find(TVkID3Controller* c, TVkID3FrameID id)
{
    return FindFrameOf<TVkID3DoubleListFrame>(c, id);
}

TVkID3DoubleListFrame* TVkID3DoubleListFrame::FindOrCreate(TVkID3Controller* c, TVkID3FrameID id)
{
    return FindOrCreateFrameOf<TVkID3DoubleListFrame>(c, id, TVkID3FrameClass::DoubleList);
}
