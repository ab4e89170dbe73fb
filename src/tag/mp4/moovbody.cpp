// The body of the new movie atom: the old movie atom's header and children,
// without the user data (built anew) and the old chapter track (replaced),
// with every other track's "chap" reference added or removed to match the
// chapter list.
#include "common/streamroutines.h"
#include "platform/exceptions.h"
#include "tag/mp4/atoms.h"
#include "tag/mp4/mp4writer.h"
#include "tag/mp4/tagmp4.h"

#include <QVector>

namespace {

QByteArray Span(TMemoryStream& s, const TAtomSpan& a)
{
    return CopyWholeAtom(s, a);
}

QByteArray Wrap(const char* type, const QByteArray& body)
{
    TMemoryStream out;
    WriteStreamInt(out, quint32(body.size() + 8), 4, true);
    out.WriteBuffer(type, 4);
    out.WriteBytes(body);
    return out.Bytes();
}

QVector<TAtomSpan> Children(TMemoryStream& s, const TAtomSpan& parent)
{
    QVector<TAtomSpan> list;
    s.SetPosition(parent.Payload);
    TAtomSpan child;
    qint64 last = parent.Payload;
    while (ReadChildAtom(s, parent.End, child)) {
        CheckWholeAtom(s, child);
        list << child;
        last = child.End;
        s.SetPosition(child.End);
    }
    // The children are copied one by one: none may be lost behind damage.
    CheckChildrenFill(s, last, parent.End);
    return list;
}

} // namespace

void TMP4FileWriteThread::BuildMoovBody(TMemoryStream& output, TMemoryStream& oldMoov)
{
    TVkTagMP4& t = *TagObject;
    const bool chapters = !t.Chapters.IsEmpty();
    if (t.ChapterTrackId == 0 && chapters) {
        quint32 id = 1;
        while (t.TrackIds.contains(id)) ++id;
        t.ChapterTrackId = id;
    }
    oldMoov.SetPosition(0);
    TAtomSpan moov;
    if (!ReadChildAtom(oldMoov, oldMoov.Size(), moov)) return;
    oldMoov.SetPosition(0);
    output.WriteBytes(oldMoov.ReadBytes(8));
    t.ChapterDataOffset = 0;

    QByteArray chapBox;
    {
        TMemoryStream box;
        WriteStreamInt(box, 12, 4, true);
        box.WriteBytes("chap");
        WriteStreamInt(box, t.ChapterTrackId, 4, true);
        chapBox = box.Bytes();
    }

    for (const TAtomSpan& child : Children(oldMoov, moov)) {
        if (child.Is("udta")) continue;
        if (!child.Is("trak")) {
            output.WriteBytes(Span(oldMoov, child));
            continue;
        }
        // A track without a usable header is left out, unless it has a sample
        // table: leaving that out would lose its media, so the save is refused.
        quint32 id = 0;
        if (!ReadTrackId(oldMoov, child.Start, id)) {
            if (FindAtom(oldMoov, "trak.mdia.minf.stbl", child.Start) != 0)
                throw EFormatError(QStringLiteral("MP4: a track of \"%1\" has a damaged header").arg(t.FileName));
            continue;
        }

        qint64 stbl = 0;
        if (id == t.ChapterTrackId && FindAtom(oldMoov, "trak.mdia.minf.stbl", child.Start, &stbl) != 0) {
            quint64 first = 0;
            if (ReadChunkOffsets(oldMoov, stbl, &first, 1) != 0) t.ChapterDataOffset = first;
            continue;   // replaced by the new chapter track
        }
        const bool hasChap = FindAtom(oldMoov, "trak.tref.chap", child.Start) > 7;
        if (chapters == hasChap) {
            output.WriteBytes(Span(oldMoov, child));
            continue;
        }
        // Rebuild the track's children with the reference added or removed.
        QByteArray body;
        bool hadTref = false;
        for (const TAtomSpan& c : Children(oldMoov, child)) {
            if (!c.Is("tref")) {
                body += Span(oldMoov, c);
                continue;
            }
            hadTref = true;
            QByteArray refs;
            for (const TAtomSpan& r : Children(oldMoov, c))
                if (!r.Is("chap")) refs += Span(oldMoov, r);
            if (chapters) refs += chapBox;
            if (!refs.isEmpty()) body += Wrap("tref", refs);
        }
        if (chapters && !hadTref) body += Wrap("tref", chapBox);
        output.WriteBytes(Wrap("trak", body));
    }
}
