#include "tag/id3/id3framelist.h"

#include "platform/stringlist.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3frame.h"
#include "tag/id3/id3stream.h"

#include <QHash>
#include <algorithm>
#include <utility>

namespace {

// Whether the frame headers of an ID3v2.3/2.4 tag, from `at` to `end` of
// `tag`, lead from one to the next up to the end of the frames when each size
// is read as sync-safe or as a plain integer: every id is four capital letters
// or digits, and the last frame ends at the end or where zero padding begins.
bool FrameSizesWalkTheTag(const char* tag, qint64 at, qint64 end, bool syncSafe)
{
    while (end - at >= 10) {
        const auto* h = reinterpret_cast<const quint8*>(tag + at);
        if (h[0] == 0) return true;
        for (int i = 0; i < 4; ++i)
            if (!((h[i] >= 'A' && h[i] <= 'Z') || (h[i] >= '0' && h[i] <= '9'))) return false;
        const quint32 size = syncSafe ? DecodeSyncSafe(h + 4, 4)
                                      : quint32(h[4]) << 24 | quint32(h[5]) << 16 | quint32(h[6]) << 8 | h[7];
        at += 10 + qint64(size);
    }
    return at <= end;
}

} // namespace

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
    frame->SetListIndexHint(int(FList.size()));
    FList.append(frame);
    if (FMembers) FMembers->insert(frame);
    ++FKindCount[frame->FrameID()];
    frame->SetFramesList(this);
    Changed();
}

void TVkID3Frames::Remove(TVkID3Frame* frame)
{
    if (!frame) return;
    const int i = IndexOf(frame);
    if (i >= 0) {
        FList.remove(i);
        if (FMembers) FMembers->remove(frame);
        --FKindCount[frame->FrameID()];
    }
    frame->SetFramesList(nullptr);
    Changed();
}

void TVkID3Frames::Clear()
{
    const bool wasEmpty = FList.isEmpty();
    while (!FList.isEmpty()) {
        TVkID3Frame* f = FList.takeLast();
        if (FMembers) FMembers->remove(f);
        --FKindCount[f->FrameID()];
        f->SetFramesList(nullptr);
        FController->FreeFrame(f);
    }
    if (!wasEmpty) Changed();
}

void TVkID3Frames::DetachAll()
{
    if (FList.isEmpty()) return;
    for (TVkID3Frame* f : FList) f->SetFramesList(nullptr);
    FList.clear();
    if (FMembers) FMembers->clear();
    FKindCount.fill(0);
    Changed();
}

void TVkID3Frames::FreeMarked(const std::vector<bool>& doomed)
{
    QVector<TVkID3Frame*> kept, gone;
    kept.reserve(FList.size());
    for (int i = 0; i < FList.size(); ++i) (doomed[size_t(i)] ? gone : kept).append(FList[i]);
    if (gone.isEmpty()) return;
    SetOrder(kept);
    for (TVkID3Frame* f : gone) {
        if (FMembers) FMembers->remove(f);
        --FKindCount[f->FrameID()];
        f->SetFramesList(nullptr);
        FController->FreeFrame(f);
    }
    Changed();
}

void TVkID3Frames::SetOrder(QVector<TVkID3Frame*> order)
{
    FList = std::move(order);
    for (int i = 0; i < FList.size(); ++i) FList[i]->SetListIndexHint(i);
}

TVkID3Frame* TVkID3Frames::GetFrame(int index) const
{
    if (index < 0 || index >= FList.size()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FList[index];
}

int TVkID3Frames::IndexOf(const TVkID3Frame* frame) const
{
    // Walking the list with FindNextFrame asks for each frame's position: the
    // position where the frame was last seen is tried first.
    const int hint = frame->ListIndexHint();
    if (hint >= 0 && hint < FList.size() && FList[hint] == frame) return hint;
    const int i = int(FList.indexOf(const_cast<TVkID3Frame*>(frame)));
    frame->SetListIndexHint(i);
    return i;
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
    frame->SetListIndexHint(index);
    Changed();
}

TVkID3Frame* TVkID3Frames::FindFrame(TVkID3FrameID id) const
{
    if (FKindCount[id] == 0) return nullptr;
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
    std::vector<bool> empty(size_t(FList.size()));
    for (int i = 0; i < FList.size(); ++i) empty[size_t(i)] = FList[i]->IsEmpty();
    FreeMarked(empty);
}

bool TVkID3Frames::CheckIsUnique(const TVkID3Frame* frame) const
{
    if (FKindCount[frame->FrameID()] <= 1) return true;
    const int pos = IndexOf(frame);
    for (int i = 0; i < pos; ++i)
        if (FList[i]->FrameID() == frame->FrameID() && FList[i]->SameUniqueIDAs(frame)) return false;
    return true;
}

QVector<int> TVkID3Frames::DuplicatePositions() const
{
    // Only frames of one kind with equal keys can be duplicates. Identity is
    // transitive, so each group keeps just the frames that were not duplicates.
    QHash<QPair<int, QByteArray>, QVector<const TVkID3Frame*>> groups;
    QVector<int> duplicates;
    for (int i = 0; i < FList.size(); ++i) {
        const TVkID3Frame* f = FList[i];
        const std::optional<QByteArray> key = f->UniqueIDKey();
        if (!key) continue;
        QVector<const TVkID3Frame*>& earlier = groups[{int(f->FrameID()), *key}];
        const bool duplicate = std::any_of(earlier.begin(), earlier.end(),
                                           [f](const TVkID3Frame* e) { return e->SameUniqueIDAs(f); });
        if (duplicate) duplicates.append(i);
        else earlier.append(f);
    }
    return duplicates;
}

bool TVkID3Frames::CheckFrames(TVkID3HandleError handleError)
{
    for (TVkID3Frame* f : QVector<TVkID3Frame*>(FList))
        if (!f->IsOpaque() && !f->CheckFrame(handleError)) return false;
    // A frame's earlier twins stay whatever happens to later frames, so the
    // duplicates are found in one pass; the last one is reported first.
    const QVector<int> duplicates = DuplicatePositions();
    if (duplicates.isEmpty()) return true;
    switch (handleError) {
    case heRaise: FList[duplicates.last()]->Error(QStringLiteral("Frame is a duplicate of another frame in the tag"));
    case heBoolean: return false;
    case heAutoCorrect: {
        std::vector<bool> doomed(size_t(FList.size()));
        for (int i : duplicates) doomed[size_t(i)] = true;
        FreeMarked(doomed);
        break;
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
    QSet<const TVkID3Frame*> members(FList.cbegin(), FList.cend());
    QSet<const TVkID3Frame*>* const outer = std::exchange(FMembers, &members);
    try {
        for (int i = int(before.size()) - 1; i >= 0; --i) {
            // A conversion may free or take out other frames: a frame no longer
            // in the list is not touched.
            if (members.contains(before[i])) before[i]->ChangeToVersion(version);
        }
    } catch (...) {
        FMembers = outer;
        throw;
    }
    FMembers = outer;
    std::vector<bool> unsupported(size_t(FList.size()));
    for (int i = 0; i < FList.size(); ++i) unsupported[size_t(i)] = !FList[i]->IsOpaque() && !FList[i]->SupportsVersion(version);
    FreeMarked(unsupported);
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
    // Some programs wrote ID3v2.4 tags with the plain frame sizes of ID3v2.3;
    // read as sync-safe, a frame of 128 bytes or more would end in the wrong
    // place and lose the frames after it. Plain sizes are taken only when they
    // walk the frames to the end and sync-safe ones do not.
    FPlainFrameSizes = version == ive2_4 && !FrameSizesWalkTheTag(s.Memory(), s.Position(), s.Size(), true) &&
                       FrameSizesWalkTheTag(s.Memory(), s.Position(), s.Size(), false);
    FReadEnd = s.Position();
    while (s.GetBytesTillEndOfTag() >= smallest) {
        const QByteArray id(s.Memory() + s.Position(), idLength);
        s.Seek(idLength, soCurrent);
        const TVkID3FrameID kind = ID3_StringToFrameID(id);
        if (kind == fiErrorFrame || kind == fiPaddingFrame) break;
        TVkID3Frame* frame = FController->AddFrame(kind, id, true);
        if (frame) frame->Read();
        FReadEnd = s.Position();
    }
}

void TVkID3Frames::SortForWriting()
{
    // Blocks at the end, in this order: TXXX, WXXX, USLT, COMM, APIC. Every
    // picture moves; of the four text kinds the last frame with a description
    // and every frame of its kind before it move, while those after it (without
    // a description) keep their place. Each pass is a stable partition of the
    // part of the list not yet settled.
    const TVkID3FrameID passes[] = {fiPicture, fiComment, fiUnsyncedLyrics, fiWWWUser, fiUserText};
    const QVector<TVkID3Frame*> original = FList;
    QVector<TVkID3Frame*> order = FList;
    int freeEnd = int(order.size());   // places [freeEnd, size) are settled
    for (TVkID3FrameID kind : passes) {
        int lastMoving = -1;
        for (int i = freeEnd - 1; i >= 0 && lastMoving < 0; --i) {
            const TVkID3Frame* f = order[i];
            if (f->FrameID() == kind && (kind == fiPicture || !f->DescriptionText().isEmpty())) lastMoving = i;
        }
        if (lastMoving < 0) continue;
        QVector<TVkID3Frame*> staying, moving;
        for (int i = 0; i < freeEnd; ++i)
            (order[i]->FrameID() == kind && i <= lastMoving ? moving : staying).append(order[i]);
        freeEnd = int(staying.size());
        std::copy(moving.begin(), moving.end(), std::copy(staying.begin(), staying.end(), order.begin()));
    }
    if (order == original) return;
    SetOrder(order);
    Changed();
}

void TVkID3Frames::Write()
{
    SortForWriting();
    for (TVkID3Frame* f : QVector<TVkID3Frame*>(FList)) f->Write();
}
