// The MP4 writer: builds the new file head, writes it over the old one when it
// ends exactly where the kept media data begins, and otherwise writes a new
// file (head, then the media pieces) beside the old one and renames it over
// the old one once it is complete.
#include "common/streamroutines.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"
#include "platform/messages.h"
#include "tag/mp4/atoms.h"
#include "tag/mp4/mp4writer.h"
#include "tag/mp4/tagmp4.h"
#include "tag/mp4/writerlimit.h"

#include <algorithm>
#include <atomic>

namespace {

// Writers that rewrite a file at this moment. The limit holds back rewrites
// only: a writer waits while as many rewrites run as the limit allows, so the
// wait always ends when a rewrite ends (no two waiting writers block each other).
std::atomic<int> gRewriting{0};

class TRewriteSlot {
public:
    TRewriteSlot()
    {
        for (;;) {
            int n = gRewriting.load();
            if (n < GetMP4WriterLimit() && gRewriting.compare_exchange_weak(n, n + 1)) return;
            QThread::msleep(GetMP4WriterCount() > GetMP4WriterLimit() + 1 ? 2000 : 200);
        }
    }
    ~TRewriteSlot() { gRewriting.fetch_sub(1); }
};

// Track id of a "trak" in the head; 0 when it has no usable header.
quint32 trackIdOr0(TMemoryStream& head, qint64 trakStart)
{
    quint32 id = 0;
    return ReadTrackId(head, trakStart, id) ? id : 0;
}

// Moves the chunk offsets of every track in the head but the new chapter
// track to where their media pieces land. False when an offset points into no
// kept piece (its media would be dropped or overwritten) or past what a
// 32-bit table holds: the save is then refused and the file stays as it is.
// Also false when the media moves and a track's table cannot be found (a
// damaged atom hides it): its offsets would point at the old places.
bool MoveTrackOffsets(TMemoryStream& head, const QVector<MediaPiece>& pieces, quint32 chapterTrackId)
{
    const bool mediaMoves =
        std::any_of(pieces.begin(), pieces.end(), [](const MediaPiece& p) { return p.NewOffset != p.Offset; });
    qint64 moovStart = 0;
    if (FindAtom(head, "moov", 0, &moovStart) == 0) return false;
    head.SetPosition(moovStart);
    TAtomSpan moov, child;
    if (!ReadChildAtom(head, head.Size(), moov)) return false;
    while (ReadChildAtom(head, moov.End, child)) {
        if (child.Is("trak") && trackIdOr0(head, child.Start) != chapterTrackId) {
            qint64 stbl = 0;
            const TChunkShift r = FindAtom(head, "trak.mdia.minf.stbl", child.Start, &stbl) != 0
                                      ? MoveChunkOffsets(head, stbl, pieces)
                                      : TChunkShift::NoTable;
            if (r == TChunkShift::Overflow || r == TChunkShift::OutsidePieces) return false;
            if (r == TChunkShift::NoTable && mediaMoves) return false;
        }
        head.SetPosition(child.End);
    }
    return true;
}

} // namespace

TMP4FileWriteThread::TMP4FileWriteThread(TVkTagMP4* tag, void* owner, int index, TMemoryStream* sourceMoov)
    : TThread(true), TagObject(tag), Owner(owner), Index(index), SourceMoov(sourceMoov)
{
}

void TMP4FileWriteThread::StartSave(TVkTagMP4* tag, void* owner, int index)
{
    auto* writer = new TMP4FileWriteThread(tag, owner, index, nullptr);
    writer->FreeOnTerminate = true;
    RaiseMP4WriterCount();
    writer->Start();
}

void TMP4FileWriteThread::Execute()
{
    bool ok = false;
    TagObject->WriteError.clear();
    try {
        ok = Save();
    } catch (const std::exception& e) {
        TagObject->WriteError = QString::fromUtf8(e.what());
        ok = false;
    }
    if (ok) TagObject->Modified = false;
    PostMessage(nullptr, WM_TAGWRITER_DONE, Owner, ok ? Index : 0);
    LowerMP4WriterCount();
}

bool TMP4FileWriteThread::Save()
{
    TMemoryStream head;
    QVector<MediaPiece> pieces;
    qint64 oldMoovOffset = -1, oldMoovSize = 0;
    if (!BuildMoov(head, pieces, SourceMoov, oldMoovOffset, oldMoovSize) || pieces.isEmpty()) return false;
    if (head.Size() == qint64(pieces.first().Offset)) {
        // The media stays where it is; every chunk must still lie in a kept
        // piece, or the new head would be written over media in use.
        for (MediaPiece& p : pieces) p.NewOffset = p.Offset;
        if (!MoveTrackOffsets(head, pieces, TagObject->ChapterTrackId)) return false;
        WriteInPlace(head, oldMoovOffset, oldMoovSize);
        return true;
    }
    TRewriteSlot slot;
    return Rewrite(head, pieces);
}

void TMP4FileWriteThread::WriteInPlace(const TMemoryStream& head, qint64 oldMoovOffset, qint64 oldMoovSize)
{
    PrepareFileWrite(TagObject->FileName);
    TFileStream file(TagObject->FileName, fmOpenReadWrite | fmShareDenyWrite);
    file.SetPosition(0);
    file.WriteBytes(head.Bytes());
    // The other atoms behind the new head that hold no media were copied into
    // it: their old copies become "free" atoms, so the file holds each once.
    TAtomSpan atom;
    while (ReadChildAtom(file, file.Size(), atom)) {
        if (!atom.Is("mdat") && !atom.Is("free") && !atom.Is("skip") && !atom.Is("moov")) {
            file.SetPosition(atom.Start + 4);
            file.WriteBytes("free");
        }
        file.SetPosition(atom.End);
    }
    // An old movie atom behind the new head is cut off or blanked out.
    if (oldMoovOffset >= head.Bytes().size()) {
        if (oldMoovOffset + oldMoovSize >= file.Size()) {
            file.SetSize(oldMoovOffset);
        } else {
            file.SetPosition(oldMoovOffset);
            WriteStreamInt(file, quint32(oldMoovSize), 4, true);
            file.WriteBytes("free");
            WriteStreamZeros(file, int(oldMoovSize - 8));
        }
    }
    file.FlushToDisk();
    file.Close();
}

bool TMP4FileWriteThread::Rewrite(TMemoryStream& head, QVector<MediaPiece>& pieces)
{
    // Where every piece lands, then every chunk offset of every track but the
    // new chapter track follows the piece it points into.
    quint64 at = quint64(head.Size());
    for (MediaPiece& p : pieces) {
        p.NewOffset = at;
        at += p.Size;
    }
    if (!MoveTrackOffsets(head, pieces, TagObject->ChapterTrackId)) return false;

    // The new file is written beside the original, which stays whole under
    // its name until the finished new file is renamed over it: a failure or a
    // stop at any moment leaves the original or the new file, never neither.
    try {
        TAtomicFileWriter writer(TagObject->FileName);
        {
            TFileStream original(TagObject->FileName, fmOpenRead | fmShareDenyWrite);
            TFileStream& out = writer.Stream();
            out.WriteBytes(head.Bytes());
            for (const MediaPiece& p : pieces) {
                original.SetPosition(qint64(p.Offset));
                out.CopyFrom(original, qint64(p.Size));
            }
        }
        writer.Commit();
    } catch (const std::exception& e) {
        TagObject->WriteError = QString::fromUtf8(e.what());
        return false;
    }
    TagObject->FileSize = qint64(at);
    return true;
}
