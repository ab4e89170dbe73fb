// Nero-style chapters ("moov.udta.chpl") and tags ("moov.udta.tags"), merged
// into what the item list and the chapter track gave: with PreferApple they
// only fill gaps, without it they replace.
#include "common/streamroutines.h"
#include "tag/mp4/atoms.h"
#include "tag/mp4/atomtable.h"
#include "tag/mp4/tagmp4.h"

// Reads Nero-style chapters from "moov.udta.chpl", then tags from "moov.udta.tags". Both walks
// check every declared length against the end of their atom, and stop at the first one that does
// not fit. preferApple decides whether Nero values replace what is already there or only fill
// empty places.
void TVkTagMP4::ReadNeroData(TMemoryStream& moov, bool preferApple)
{
    ReadNeroChapters(moov, preferApple);
    ReadNeroTags(moov, preferApple);
}

void TVkTagMP4::ReadNeroChapters(TMemoryStream& moov, bool preferApple)
{
    qint64 start = 0;
    const quint64 size = FindAtom(moov, "moov.udta.chpl", 0, &start);
    if (size < 19) return;
    const bool firstTitleEmpty = !Chapters.IsEmpty() && Chapters.ValueFromIndex(0).isEmpty();
    // With preferApple, existing chapters are kept, unless the first one has an empty title. In
    // that case the Nero list replaces them.
    if (preferApple && !Chapters.IsEmpty() && !firstTitleEmpty) return;
    const qint64 end = start + qint64(size);
    Chapters.Clear();
    moov.Seek(5, soCurrent);   // version, and 4 bytes not used
    const qint32 count = qint32(ReadStreamInt(moov, 4, true));
    // A count larger than the atom can hold ends where the atom ends.
    for (qint32 i = 0; i < count && end - moov.Position() >= 9; ++i) {
        // The time is in 100-ns units: 620000000 / 10000 gives 62000 ms, formatted as a chapter
        // time.
        const quint64 t = ReadStreamInt(moov, 8, true);
        const qint64 length = qint64(ReadStreamInt(moov, 1, true));
        // The title length is one byte. A length running past the atom stops the list, and the
        // chapters read so far are kept.
        if (length > end - moov.Position()) break;
        const QString title = ReadText(moov, length, TEncoding::UTF8(), end);
        Chapters.Add(FormatChapterTime(quint32(t / 10000u)) + QLatin1Char('=') + title);
    }
    SetChapterLine();
}

void TVkTagMP4::ReadNeroTags(TMemoryStream& moov, bool preferApple)
{
    qint64 tagsStart = 0, metaStart = 0;
    if (FindAtom(moov, "moov.udta.tags", 0, &tagsStart) < 21) return;
    const quint64 metaSize = FindAtom(moov, "tags.meta", tagsStart, &metaStart);
    if (metaSize == 0) return;
    // This "meta" has no version and flags: its payload starts with the count.
    moov.Seek(-4, soCurrent);
    const qint64 end = metaStart + qint64(metaSize);
    if (end - moov.Position() < 4) return;
    const quint64 count = ReadStreamInt(moov, 4, true);
    QString trackText, discText;
    // Each item is a marker byte, a 2-byte name length, the name, 2 skipped bytes, a 4-byte value
    // length and the value.
    for (quint64 i = 0; i < count && end - moov.Position() >= 3; ++i) {
        moov.Seek(1, soCurrent);   // item marker
        const qint64 nameLength = qint64(ReadStreamInt(moov, 2, true));
        if (nameLength + 6 > end - moov.Position()) break;
        const QString field = ReadText(moov, nameLength, TEncoding::UTF8(), end);
        moov.Seek(2, soCurrent);
        const qint64 valueLength = qint64(ReadStreamInt(moov, 4, true));
        if (valueLength > end - moov.Position()) break;
        const QString item = GetMP4FieldNameAtom(field);
        // Field names the atom table does not map are skipped over by their value length.
        if (item.isEmpty()) {
            moov.Seek(valueLength, soCurrent);
            continue;
        }
        // Without preferApple, the existing value is cleared first, so the empty check below
        // stores the Nero value. "genre" clears both genre items, so only one remains.
        if (!preferApple) {
            if (field == QLatin1String("genre")) {
                Tags.SetValues(QStringLiteral("gnre"), QString());
                Tags.SetValues(QStringLiteral("\u00A9gen"), QString());
            }
            Tags.SetValues(item, QString());
        }
        const QString value = ReadText(moov, valueLength, TEncoding::UTF8(), end);
        // Numbers and totals join as "n/m" in either order. For example, totaltracks "12" then
        // track "3" gives "/12", then "3/12".
        if (field == QLatin1String("track")) trackText = value + trackText;
        else if (field == QLatin1String("totaltracks")) trackText = trackText + QLatin1Char('/') + value;
        else if (field == QLatin1String("disc")) discText = value + discText;
        else if (field == QLatin1String("totaldiscs")) discText = discText + QLatin1Char('/') + value;
        else if (Tags.Values(item).isEmpty()) Tags.SetValues(item, value);
    }
    // The joined track and disc texts fill only items that are still empty.
    if (!trackText.isEmpty() && Tags.Values(QStringLiteral("trkn")).isEmpty())
        Tags.SetValues(QStringLiteral("trkn"), trackText);
    if (!discText.isEmpty() && Tags.Values(QStringLiteral("disk")).isEmpty())
        Tags.SetValues(QStringLiteral("disk"), discText);
}
