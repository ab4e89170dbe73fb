#include "tag/id3/id3framelist.h"

#include "platform/stringlist.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3frame.h"

TVkID3Frames::~TVkID3Frames()
{
    for (TVkID3Frame* f : FList) f->SetFramesList(nullptr);
}

void TVkID3Frames::Changed()
{
    if (FController && !FController->Destroying()) FController->ID3Event(ideFrameListChange, nullptr);
}

void TVkID3Frames::Add(TVkID3Frame* frame)
{
    if (!FController->CanAddFrame(frame->FrameID()))
        ID3ErrorFmt(QStringLiteral("Tag already contains a '%s' frame"),
                    {QString::fromLatin1(ID3_FrameIDToString(frame->FrameID(), 4))});
    FList.append(frame);
    frame->SetFramesList(this);
    Changed();
}

void TVkID3Frames::Remove(TVkID3Frame* frame)
{
    if (!frame) return;
    FList.removeOne(frame);
    frame->SetFramesList(nullptr);
    Changed();
}

void TVkID3Frames::Clear()
{
    const bool wasEmpty = FList.isEmpty();
    while (!FList.isEmpty()) {
        TVkID3Frame* f = FList.takeLast();
        f->SetFramesList(nullptr);
        FController->FreeFrame(f);
    }
    if (!wasEmpty) Changed();
}

TVkID3Frame* TVkID3Frames::GetFrame(int index) const
{
    if (index < 0 || index >= FList.size()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FList[index];
}

int TVkID3Frames::IndexOf(const TVkID3Frame* frame) const
{
    return int(FList.indexOf(const_cast<TVkID3Frame*>(frame)));
}

void TVkID3Frames::SetFrame(int index, const TVkID3Frame* frame)
{
    GetFrame(index)->Assign(frame);
}

void TVkID3Frames::SetFrameIndex(TVkID3Frame* frame, int index)
{
    const int cur = IndexOf(frame);
    if (cur < 0) return;
    index = std::clamp(index, 0, int(FList.size()) - 1);
    if (index == cur) return;
    FList.move(cur, index);
    Changed();
}

TVkID3Frame* TVkID3Frames::FindFrame(TVkID3FrameID id) const
{
    for (TVkID3Frame* f : FList)
        if (f->FrameID() == id) return f;
    return nullptr;
}

TVkID3Frame* TVkID3Frames::FindFrame(const QByteArray& name) const
{
    for (TVkID3Frame* f : FList)
        if (f->GetFrameName().compare(name, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

TVkID3Frame* TVkID3Frames::FrameByID(TVkID3FrameID id) const
{
    TVkID3Frame* f = FindFrame(id);
    if (!f) ID3Error(QStringLiteral("Frame not found"), OwnerName());
    return f;
}

TVkID3Frame* TVkID3Frames::FrameByName(const QByteArray& name) const
{
    TVkID3Frame* f = FindFrame(name);
    if (!f) ID3Error(QStringLiteral("Frame not found"), OwnerName());
    return f;
}

void TVkID3Frames::GetFrameNames(TStringList& strings) const
{
    strings.Clear();
    for (TVkID3Frame* f : FList) strings.Add(QString::fromLatin1(f->GetFrameName()));
}

void TVkID3Frames::RemoveEmptyFrames()
{
    for (int i = int(FList.size()) - 1; i >= 0; --i)
        if (FList[i]->IsEmpty()) FController->FreeFrame(FList[i]);
}

bool TVkID3Frames::CheckIsUnique(const TVkID3Frame* frame) const
{
    const int pos = IndexOf(frame);
    for (int i = 0; i < pos; ++i)
        if (FList[i]->FrameID() == frame->FrameID() && FList[i]->SameUniqueIDAs(frame)) return false;
    return true;
}

bool TVkID3Frames::CheckFrames(TVkID3HandleError handleError)
{
    for (TVkID3Frame* f : QVector<TVkID3Frame*>(FList))
        if (!f->IsOpaque() && !f->CheckFrame(handleError)) return false;
    for (int i = int(FList.size()) - 1; i >= 0; --i) {
        if (i >= FList.size()) continue;
        TVkID3Frame* f = FList[i];
        if (CheckIsUnique(f)) continue;
        switch (handleError) {
        case heRaise: f->Error(QStringLiteral("Frame is a duplicate of another frame in the tag"));
        case heBoolean: return false;
        case heAutoCorrect: FController->FreeFrame(f); break;
        }
    }
    return true;
}

void TVkID3Frames::ChangeToVersion(TVkID3Version version)
{
    if (version != ive2_2 && version != ive2_3 && version != ive2_4)
        ID3Error(id3msg::VersionNotSupported, OwnerName());
    // A frame's conversion may add frames (at the end) or fill others; walk a
    // copy so that added frames are not converted again.
    const QVector<TVkID3Frame*> before = FList;
    for (int i = int(before.size()) - 1; i >= 0; --i)
        if (FList.contains(before[i])) before[i]->ChangeToVersion(version);
    for (int i = int(FList.size()) - 1; i >= 0; --i) {
        TVkID3Frame* f = FList[i];
        const bool keep = f->IsOpaque() ? true : f->SupportsVersion(version);
        if (!keep) FController->FreeFrame(f);
    }
}

void TVkID3Frames::Assign(const TVkID3Frames& source)
{
    Clear();
    for (TVkID3Frame* src : source.FList) {
        TVkID3Frame* f = FController->AddFrame(src->FrameID());
        if (!f) continue;
        f->SetFrameName(src->FrameIDStr());
        f->Assign(src);
    }
}

void TVkID3Frames::Read()
{
    TVkID3Stream& s = GetStream();
    const TVkID3Version version = FController->GetVersion();
    int idLength;
    if (version == ive2_2) idLength = 3;
    else if (version == ive2_3 || version == ive2_4) idLength = 4;
    else ID3Error(id3msg::UnknownVersion, OwnerName());
    const int smallest = version <= ive2_2 ? 6 : 10;
    while (s.GetBytesTillEndOfTag() >= smallest) {
        const QByteArray id(s.Memory() + s.Position(), idLength);
        s.Seek(idLength, soCurrent);
        const TVkID3FrameID kind = ID3_StringToFrameID(id);
        if (kind == fiErrorFrame || kind == fiPaddingFrame) break;
        TVkID3Frame* frame = FController->AddFrame(kind, id);
        if (frame) frame->Read();
    }
}

void TVkID3Frames::SortForWriting()
{
    // Blocks at the end, in this order: TXXX, WXXX, USLT, COMM, APIC. Frames of
    // the four text kinds without a description stay in place until the first
    // one with a description is met (scanning from the end).
    const TVkID3FrameID passes[] = {fiPicture, fiComment, fiUnsyncedLyrics, fiWWWUser, fiUserText};
    int freeEnd = int(FList.size());   // places [freeEnd, size) are settled
    bool moved = false;
    for (TVkID3FrameID kind : passes) {
        bool describedSeen = kind == fiPicture;
        int place = freeEnd - 1;
        for (int i = freeEnd - 1; i >= 0; --i) {
            TVkID3Frame* f = FList[i];
            if (f->FrameID() != kind) continue;
            if (!describedSeen && !f->DescriptionText().isEmpty()) describedSeen = true;
            if (!describedSeen) continue;
            // Move f to `place`, shifting the frames between one step forward.
            if (i != place) {
                FList.move(i, place);
                moved = true;
            }
            --place;
        }
        freeEnd = place + 1;
    }
    if (moved) Changed();
}

void TVkID3Frames::Write()
{
    SortForWriting();
    for (TVkID3Frame* f : QVector<TVkID3Frame*>(FList)) f->Write();
}
