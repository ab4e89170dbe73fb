// The Nero chapter atom "chpl" and tag atom "tags" of the new user data atom,
// and the old user data children that are carried over behind them.
#include "common/streamroutines.h"
#include "tag/mp4/atoms.h"
#include "tag/mp4/atomtable.h"
#include "tag/mp4/mp4writer.h"
#include "tag/mp4/tagmp4.h"

#include <cstring>

namespace {

void PatchSize(TMemoryStream& out, qint64 at, quint32 size)
{
    out.SetPosition(at);
    WriteStreamInt(out, size, 4, true);
    out.Seek(0, soEnd);
}

// The old "tags" atom: the items whose field names the atom table does not
// know (kept whole) and whatever follows the items (the segment blocks).
struct TOldNeroTags {
    QByteArray KeptItems;
    quint32 KeptCount = 0;
    QByteArray Segments;
};

TOldNeroTags ReadOldNeroTags(TMemoryStream& oldMoov)
{
    TOldNeroTags old;
    qint64 tagsStart = 0, metaStart = 0;
    const quint64 tagsSize = FindAtom(oldMoov, "moov.udta.tags", 0, &tagsStart);
    if (tagsSize == 0) return old;
    const qint64 tagsEnd = tagsStart + qint64(tagsSize);
    const quint64 metaSize = FindAtom(oldMoov, "tags.meta", tagsStart, &metaStart);
    if (metaSize == 0) return old;
    oldMoov.Seek(-4, soCurrent);   // no version and flags: the count comes first
    if (tagsEnd - oldMoov.Position() < 4) return old;
    const quint64 count = ReadStreamInt(oldMoov, 4, true);
    for (quint64 i = 0; i < count && tagsEnd - oldMoov.Position() >= 9; ++i) {
        const qint64 itemStart = oldMoov.Position();
        oldMoov.Seek(1, soCurrent);
        const qint64 nameLength = qint64(ReadStreamInt(oldMoov, 2, true));
        if (nameLength + 6 > tagsEnd - oldMoov.Position()) break;
        const QString name = QString::fromUtf8(oldMoov.ReadBytes(nameLength));
        oldMoov.Seek(2, soCurrent);
        const qint64 valueLength = qint64(ReadStreamInt(oldMoov, 4, true));
        if (valueLength > tagsEnd - oldMoov.Position()) break;
        oldMoov.Seek(valueLength, soCurrent);
        if (!GetMP4FieldNameAtom(name).isEmpty()) continue;
        oldMoov.SetPosition(itemStart);
        old.KeptItems += oldMoov.ReadBytes(nameLength + valueLength + 9);
        ++old.KeptCount;
    }
    if (tagsEnd - oldMoov.Position() >= 20) old.Segments = oldMoov.ReadBytes(tagsEnd - oldMoov.Position());
    return old;
}

} // namespace

void TMP4FileWriteThread::WriteNeroData(const TStringList* neroItems, TMemoryStream& output, TMemoryStream* oldMoov)
{
    if (!neroItems) return;
    output.Seek(0, soEnd);
    const TStringList& chapters = TagObject->Chapters;

    if (!chapters.IsEmpty()) {
        const qint64 start = output.Position();
        WriteStreamZeros(output, 4);
        output.WriteBytes("chpl");
        WriteStreamInt(output, 1, 1, true);
        WriteStreamZeros(output, 4);
        WriteStreamInt(output, quint32(chapters.Count()), 4, true);
        const double movieMs =
            TagObject->Timescale ? double(TagObject->MovieDuration) * 1000.0 / TagObject->Timescale : 0.0;
        for (int i = 0; i < chapters.Count(); ++i) {
            const QString& line = chapters[i];
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            quint64 t = ParseChapterTime(eq < 0 ? line : line.left(eq));
            if (TagObject->Timescale && double(t) > movieMs) t = quint64(movieMs);
            WriteStreamInt64(output, t * 10000u, 8, true);
            // One byte holds the title's length: it is cut to fit 255 bytes.
            TagObject->WriteAtomText(eq < 0 ? QString() : line.mid(eq + 1), TEncoding::UTF8(), &output, 255, 1);
        }
        PatchSize(output, start, quint32(output.Size() - start));
    }

    TOldNeroTags old;
    if (oldMoov) old = ReadOldNeroTags(*oldMoov);
    const qint64 start = output.Position();
    WriteStreamZeros(output, 4);
    output.WriteBytes("tags");
    WriteStreamZeros(output, 4);
    output.WriteBytes("meta");
    WriteStreamInt(output, quint32(neroItems->Count()) + old.KeptCount, 4, true);
    for (int i = 0; i < neroItems->Count(); ++i) {
        const QString& line = (*neroItems)[i];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        WriteStreamInt(output, 0x80, 1, true);
        TagObject->WriteAtomText(eq < 0 ? line : line.left(eq), TagObject->Latin1Encoding, &output, 65535, 2);
        WriteStreamInt(output, 1, 2, true);
        TagObject->WriteAtomText(eq < 0 ? QString() : line.mid(eq + 1), TEncoding::UTF8(), &output, 0, 4);
    }
    output.WriteBytes(old.KeptItems);
    if (!old.Segments.isEmpty()) {
        output.WriteBytes(old.Segments);
    } else {
        const int blocks = qMax(1, chapters.Count());
        for (int i = 0; i < blocks; ++i) {
            WriteStreamInt(output, 20, 4, true);
            output.WriteBytes("tseg");
            WriteStreamInt(output, 12, 4, true);
            output.WriteBytes("tshd");
            WriteStreamInt(output, quint32(i), 4, true);
        }
    }
    const quint32 tagsSize = quint32(output.Size() - start);
    PatchSize(output, start, tagsSize);
    PatchSize(output, start + 8, tagsSize - 28);

    // The old user data atom's other children, in their order. A keyed
    // "meta" (an item list named by a table of keys) is one of them: the
    // rebuilt "meta" holds only items named by their type.
    if (!oldMoov) return;
    qint64 udtaStart = 0;
    const quint64 udtaSize = FindAtom(*oldMoov, "moov.udta", 0, &udtaStart);
    if (udtaSize == 0) return;
    TAtomSpan child;
    qint64 last = oldMoov->Position();
    while (ReadChildAtom(*oldMoov, udtaStart + qint64(udtaSize), child)) {
        CheckWholeAtom(*oldMoov, child);
        static const char* const rebuilt[] = {"meta", "trak", "mvhd", "tags", "chpl"};
        bool skip = false;
        for (const char* type : rebuilt) skip = skip || child.Is(type);
        if (child.Is("meta") && IsKeyedMeta(*oldMoov, child)) skip = false;
        if (!skip) output.WriteBytes(CopyWholeAtom(*oldMoov, child));
        last = child.End;
        oldMoov->SetPosition(child.End);
    }
    CheckChildrenFill(*oldMoov, last, udtaStart + qint64(udtaSize));
}
