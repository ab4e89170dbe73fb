// Chapter lines in time order, without repeated times, starting at 0: the
// chapter text track describes the whole movie as one run of samples.
#include "tag/mp4/mp4writer.h"
#include "tag/mp4/tagmp4.h"

namespace {
quint32 TimeOf(const TStringList& list, int i) { return quint32(reinterpret_cast<quintptr>(list.Objects(i))); }
void* AsObject(quint32 ms) { return reinterpret_cast<void*>(quintptr(ms)); }
} // namespace

void TMP4FileWriteThread::SortChapterList()
{
    TStringList& chapters = TagObject->Chapters;
    if (chapters.IsEmpty()) return;
    for (int i = 0; i < chapters.Count(); ++i) {
        const QString& line = chapters[i];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        chapters.SetObjects(i, AsObject(ParseChapterTime(eq < 0 ? QString() : line.left(eq))));
    }
    // Stable selection: among equal times the earlier line stays first.
    for (int i = 0; i + 1 < chapters.Count(); ++i) {
        int best = i;
        for (int k = i + 1; k < chapters.Count(); ++k)
            if (TimeOf(chapters, k) < TimeOf(chapters, best)) best = k;
        if (best != i) chapters.Move(best, i);
    }
    for (int k = chapters.Count() - 2; k >= 0; --k)
        if (TimeOf(chapters, k + 1) == TimeOf(chapters, k)) chapters.Delete(k + 1);
    if (TimeOf(chapters, 0) != 0) chapters.InsertObject(0, QStringLiteral("00:00:00.000="), nullptr);
}
