#pragma once
// The ordered list of the frames of a tag: reading the frames of a tag, the
// order in which they are written, the duplicate check and version changes.
// The frames themselves belong to the controller; the list only orders them.
#include "tag/id3/id3header.h"

#include <QSet>
#include <QVector>
#include <array>
#include <vector>

class TVkID3Frame;
class TStringList;

class TVkID3Frames : public TVkID3Base {
public:
    explicit TVkID3Frames(TVkID3Controller* controller) : TVkID3Base(controller) {}
    ~TVkID3Frames() override;
    void Read() override;
    void Write() override;
    void Reset() override { Clear(); }
    void ChangeToVersion(TVkID3Version version) override;

    void Add(TVkID3Frame* frame);
    void Remove(TVkID3Frame* frame);
    void Clear();
    // Takes every frame out of the list without freeing it: for the
    // controller, which frees all its frames at once right after.
    void DetachAll();
    int GetCount() const { return int(FList.size()); }
    TVkID3Frame* GetFrame(int index) const;
    int IndexOf(const TVkID3Frame* frame) const;
    void SetFrame(int index, const TVkID3Frame* frame);
    void SetFrameIndex(TVkID3Frame* frame, int index);
    TVkID3Frame* FindFrame(TVkID3FrameID id) const;
    TVkID3Frame* FindFrame(const QByteArray& name) const;
    TVkID3Frame* FrameByID(TVkID3FrameID id) const;
    TVkID3Frame* FrameByName(const QByteArray& name) const;
    void GetFrameNames(TStringList& strings) const;
    // Reports no kinds (kept for callers that ask).
    QVector<TVkID3FrameID> GetFrameIDs() const { return {}; }
    void RemoveEmptyFrames();
    bool CheckFrames(TVkID3HandleError handleError);
    bool CheckIsUnique(const TVkID3Frame* frame) const;
    void Assign(const TVkID3Frames& source);
    // The ID3v2.4 tag being read has its frame sizes as plain integers (see Read).
    bool PlainFrameSizes() const { return FPlainFrameSizes; }
    // Where the last read frame ended in the tag's stream (-1 before a read).
    qint64 ReadEnd() const { return FReadEnd; }

private:
    QVector<TVkID3Frame*> FList;
    std::array<int, 256> FKindCount{};   // frames of each kind in the list
    // While ChangeToVersion walks the frames: the frames in the list, asked
    // without touching a frame (a conversion may free others). Only kept
    // then, so that reading a tag allocates nothing per frame for it.
    QSet<const TVkID3Frame*>* FMembers = nullptr;
    bool FPlainFrameSizes = false;
    qint64 FReadEnd = -1;
    void Changed();
    void SortForWriting();
    // Takes the frames marked in `doomed` (by position) out of the list in one
    // pass and destroys them; removing them one by one would take N² steps.
    void FreeMarked(const std::vector<bool>& doomed);
    // Replaces the list's order (same frames) and refreshes the frames' positions.
    void SetOrder(QVector<TVkID3Frame*> order);
    // The frames that an earlier frame of their kind makes duplicates, in list order.
    QVector<int> DuplicatePositions() const;
};
