// The file head of a save: every byte of the new file in front of the first
// kept media data. The old top-level atoms that hold no media are copied, the
// movie atom is rebuilt (old children, new chapter track, new user data), one
// "free" atom pads the head, and the new chapter samples follow it.
#include "common/streamroutines.h"
#include "platform/exceptions.h"
#include "tag/mp4/atoms.h"
#include "tag/mp4/mp4writer.h"
#include "tag/mp4/tagmp4.h"

namespace {

void WriteFree(TStream& s, quint32 size)
{
    WriteStreamInt(s, size, 4, true);
    s.WriteBuffer("free", 4);
    WriteStreamZeros(s, int(size - 8));
}

// Size of the padding "free" atom: the exact gap in front of the first piece
// when it is small enough to be filled in place, else a size that makes the
// rewritten file a multiple of 4096 bytes with room to grow.
quint32 FreeSpaceFor(quint64 head, quint64 chapters, quint64 firstPiece, quint64 pieces, quint64 udta,
                     qint64 fileSize)
{
    const quint64 big = 104857600, huge = 524288000, size = quint64(qMax<qint64>(fileSize, 0));
    quint64 limit = size <= big ? 16384 : 65536;
    if (size > huge) limit *= 2;
    if (head + chapters < firstPiece) {
        const quint64 gap = firstPiece - head - chapters;
        if (gap >= 32 && gap <= limit) return quint32(gap);
    }
    quint64 base = 4096;
    if (size > big) base = udta <= 32767 ? (size > huge ? 135168 : 69632) : (size > huge ? 16384 : 8192);
    return quint32(base + 4096 - (head + pieces + chapters) % 4096);
}

} // namespace

bool TMP4FileWriteThread::BuildMoov(TMemoryStream& head, QVector<MediaPiece>& pieces, TMemoryStream* sourceMoov,
                                    qint64& oldMoovOffset, qint64& oldMoovSize)
{
    TVkTagMP4& t = *TagObject;
    if (t.FileName.isEmpty()) return false;
    std::unique_ptr<TFileStream> file;
    try {
        file = std::make_unique<TFileStream>(t.FileName, fmOpenRead | fmShareDenyWrite);
    } catch (const EFOpenError&) {
        return false;
    }

    // The chapters to write come from the "chpl" line.
    t.Chapters.SetText(t.Tags.Values(QStringLiteral("chpl")));
    SortChapterList();
    if (!t.Chapters.IsEmpty() && t.ChapterTrackId == 0) {
        quint32 id = 1;
        while (t.TrackIds.contains(id)) ++id;
        t.ChapterTrackId = id;
    }
    TMemoryStream body, block, track, udta;
    if (!t.Chapters.IsEmpty()) BuildChapterTrack(block, track);
    if (sourceMoov) BuildUserData(udta, *sourceMoov);

    // Where the old chapter samples lie, as the reader found them: an "mdat"
    // holding nothing else is dropped.
    const quint64 oldChapters = t.ChapterDataOffset, oldChaptersSize = t.ChapterDataSize;
    const qint64 fileSize = file->Size();
    bool haveMoov = false;
    quint64 totalPieces = 0;
    file->SetPosition(0);
    TAtomSpan atom;
    bool overran = false;
    while (ReadChildAtom(*file, fileSize, atom, &overran)) {
        if (atom.Is("moov")) {
            if (haveMoov || overran) throw EFormatError(QStringLiteral("MP4: the movie atom of \"%1\" cannot be rebuilt").arg(t.FileName));
            haveMoov = true;
            oldMoovOffset = atom.Start;
            oldMoovSize = atom.End - atom.Start;
            file->SetPosition(atom.Start);
            TMemoryStream old(file->ReadBytes(oldMoovSize));
            if (!sourceMoov) BuildUserData(udta, old);
            BuildMoovBody(body, old);
        } else if (atom.Is("mdat")) {
            const quint64 s = quint64(atom.Start), z = quint64(atom.End - atom.Start);
            const bool onlyChapters = oldChapters != 0 && s + 8 >= oldChapters && s + z <= oldChapters + oldChaptersSize;
            if (!onlyChapters) {
                pieces.append({s, z, 0});
                totalPieces += z;
            }
        } else if (atom.Is("moof")) {
            // Movie fragments address their media from their own position:
            // moved in front of the media they would all point wrong.
            throw EFormatError(QStringLiteral("MP4: \"%1\" is a fragmented file and cannot be saved").arg(t.FileName));
        } else if (!atom.Is("free") && !atom.Is("skip")) {
            file->SetPosition(atom.Start);
            const QByteArray bytes = file->ReadBytes(atom.End - atom.Start);
            // An atom cut short, or one whose size field says "to the end",
            // cannot be moved into the head.
            if (overran || bytes.startsWith(QByteArray(4, 0)))
                throw EFormatError(QStringLiteral("MP4: \"%1\" has a damaged top-level atom").arg(t.FileName));
            head.WriteBytes(bytes);
            if (atom.Is("ftyp")) WriteFree(head, 16);
        }
        file->SetPosition(atom.End);
    }
    file.reset();
    if (!haveMoov) return false;

    head.WriteBytes(body.Bytes());
    const qint64 trackAt = head.Size();
    head.WriteBytes(track.Bytes());
    head.WriteBytes(udta.Bytes());
    qint64 moovStart = 0;
    FindAtom(head, "moov", 0, &moovStart);
    head.SetPosition(moovStart);
    WriteStreamInt(head, quint32(head.Size() - moovStart), 4, true);
    head.Seek(0, soEnd);

    const quint64 firstPiece = pieces.isEmpty() ? 0 : pieces.first().Offset;
    const quint32 freeSize = FreeSpaceFor(quint64(head.Size()), quint64(block.Size()), firstPiece, totalPieces,
                                          quint64(udta.Size()), t.FileSize);
    WriteFree(head, freeSize);
    t.FreeSpaceSize = freeSize + 16;

    if (!t.Chapters.IsEmpty()) {
        qint64 stbl = 0;
        if (FindAtom(head, "trak.mdia.minf.stbl", trackAt, &stbl) != 0 &&
            ShiftChunkOffsets(head, stbl, head.Size()) == TChunkShift::Done) {
            head.Seek(0, soEnd);
            head.WriteBytes(block.Bytes());
        } else {
            throw EFormatError(QStringLiteral("MP4: the chapter track of \"%1\" cannot be placed").arg(t.FileName));
        }
    }
    head.Seek(0, soEnd);
    return true;
}
