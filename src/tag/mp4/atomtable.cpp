/*
 * Holds the item-list atom table and the "stik" media-kind table, and answers lookups over both.
 * Every atom lookup walks kAtoms in order through FindRow and stops at the first row whose
 * data-type code reaches the process-wide scan limit. With the standard limit, the "EndOfList" row
 * ends the search; SetMP4ExtendedAtoms(true) raises the limit so the search runs on to
 * "EndOfListPro". Atoms listed twice ("trkn", "disk") resolve to their first row. The media-kind
 * lookups stop at the first number of 100 or more, which only the end marker has.
 */
#include "tag/mp4/atomtable.h"

#include "platform/stringlist.h"

#include <atomic>

namespace {

const QString C = QStringLiteral("\u00A9");

// Row order is the search order. "genre" appears twice, so a field-to-atom lookup for it gives
// "©gen" and never "gnre". The two marker rows carry the limit values as codes, which is what ends
// the scan.
const TMP4AtomRow kAtoms[] = {
    {C + "ART", "artist", 1},
    {C + "nam", "title", 1},
    {C + "alb", "album", 1},
    {C + "gen", "genre", 1},
    {"gnre", "genre", 0},
    {"trkn", "track", 0},
    {"trkn", "totaltracks", 0},
    {"disk", "disc", 0},
    {"disk", "totaldiscs", 0},
    {C + "cmt", "comment", 1},
    {C + "day", "year", 1},
    {C + "lyr", "lyrics", 1},
    {C + "wrt", "composer", 1},
    {"cprt", "copyright", 1},
    {C + "grp", "grouping", 1},
    {"covr", "", 13},
    {"tmpo", "tempo", 2021},
    {"aART", "", 1},
    {"cpil", "", 1021},
    {"rtng", "", 1021},
    {"stik", "", 1021},
    {"desc", "", 1},
    {"tvnn", "", 1},
    {"tvsh", "", 1},
    {"tven", "", 1},
    {"tvsn", "", 4021},
    {"tves", "", 4021},
    {"pcst", "", 1021},
    {"catg", "", 1},
    {"keyw", "", 1},
    {"hdvd", "", 1021},
    {"purl", "", 0},
    {"egid", "", 0},
    {"purd", "", 1},
    {C + "too", "tool", 1},
    {C + "enc", "", 1},
    {"pgap", "", 1021},
    {"sonm", "", 1},
    {"soal", "", 1},
    {"soar", "", 1},
    {"soaa", "", 1},
    {"soco", "", 1},
    {"sosn", "", 1},
    {"ldes", "", 1},
    {"shwm", "", 1021},
    {C + "wrk", "", 1},
    {C + "mvi", "", 2021},
    {C + "mvc", "", 2021},
    {C + "mvn", "", 1},
    {"ownr", "", 1},
    {"cnID", "", 4021},
    {"atID", "", 4021},
    {"geID", "", 4021},
    {"plID", "", 8021},
    {"flvr", "", 1},
    {C + "st3", "", 1},
    {"EndOfList", "", MP4StandardAtomLimit},
    {"xid ", "", 1},
    {"apID", "", 1},
    {"akID", "", 1021},
    {"sfID", "", 4021},
    {"cmID", "", 4021},
    {"gsst", "", 1},
    {"gstd", "", 1},
    {"gssd", "", 1},
    {"gspu", "", 1},
    {"gspm", "", 1},
    {"gshh", "", 1},
    {"EndOfListPro", "", MP4ExtendedAtomLimit},
};

const TMP4MediaKind kMediaKinds[] = {
    {"Home Video", 0}, {"Normal", 1}, {"Audiobook", 2}, {"Music Video", 6}, {"Movie", 9},
    {"TV Show", 10},   {"Booklet", 11}, {"Ringtone", 14}, {"end of list", 9999},
};

// Relaxed ordering is enough because the tables never change; a reader only needs to see one whole
// limit value.
std::atomic<int> gScanLimit{MP4StandardAtomLimit};

// Compares ignoring the case of a-z only.
bool SameAsciiText(const QString& a, const QString& b)
{
    // Only A-Z are folded, by adding 32 to the code. For example "Title" equals "TITLE", but
    // accented letters must match exactly.
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a[i], y = b[i];
        if (x.unicode() >= 'A' && x.unicode() <= 'Z') x = QChar(x.unicode() + 32);
        if (y.unicode() >= 'A' && y.unicode() <= 'Z') y = QChar(y.unicode() + 32);
        if (x != y) return false;
    }
    return true;
}

template <typename Match>
int FindRow(Match match)
{
    // The limit is read once, so a concurrent switch cannot change it partway through one scan.
    const int limit = gScanLimit.load(std::memory_order_relaxed);
    for (int i = 0; i < MP4AtomTableCount(); ++i) {
        // This is a break, not a skip: no row after the first one at or above the limit is
        // reached. With the standard limit, "EndOfList" has 99999 >= 99999, so "xid " and the rows
        // after it stay hidden.
        if (kAtoms[i].DataType >= limit) break;
        if (match(kAtoms[i])) return i;
    }
    return -1;
}

} // namespace

const TMP4AtomRow* MP4AtomTable() { return kAtoms; }
int MP4AtomTableCount() { return int(std::size(kAtoms)); }
const TMP4MediaKind* MP4MediaKindTable() { return kMediaKinds; }
int MP4MediaKindTableCount() { return int(std::size(kMediaKinds)); }

int MP4AtomScanLimit() { return gScanLimit.load(std::memory_order_relaxed); }

void SetMP4ExtendedAtoms(bool extended)
{
    gScanLimit.store(extended ? MP4ExtendedAtomLimit : MP4StandardAtomLimit, std::memory_order_relaxed);
}

int GetMP4AtomIndex(const QString& atom)
{
    // The comparison is exact and case-sensitive. For "trkn" the first match is the "track" row.
    return FindRow([&](const TMP4AtomRow& r) { return r.Atom == atom; });
}

int GetMP4AtomDataType(const QString& atom)
{
    const int i = GetMP4AtomIndex(atom);
    // Gives -1 both for unknown atoms and for extended atoms hidden by the current limit.
    return i < 0 ? -1 : kAtoms[i].DataType;
}

int GetMP4AtomDataType(const char type[4])
{
    return GetMP4AtomDataType(MP4AtomNameFromBytes(type));
}

QString GetMP4AtomFieldName(const QString& atom)
{
    const int i = GetMP4AtomIndex(atom);
    return i < 0 ? QString() : kAtoms[i].FieldName;
}

QString GetMP4FieldNameAtom(const QString& fieldName)
{
    // The first row whose field name matches wins, so "genre" maps to "©gen".
    const int i = FindRow([&](const TMP4AtomRow& r) { return SameAsciiText(r.FieldName, fieldName); });
    return i < 0 ? QString() : kAtoms[i].Atom;
}

bool IsMP4TagName(const QString& name)
{
    // "chpl" and "----" count as tag names even though neither is in the table.
    return GetMP4AtomDataType(name) >= 0 || name == QLatin1String("chpl") || name == QLatin1String("----");
}

void ListMP4MediaKindNames(TStringList& list)
{
    for (const TMP4MediaKind& k : kMediaKinds) {
        // Only the "end of list" marker (9999) reaches 100, so every real kind is listed.
        if (k.Number >= 100) break;
        list.Add(k.Name);
    }
}

int GetMP4MediaKindNumber(const QString& name)
{
    for (const TMP4MediaKind& k : kMediaKinds) {
        if (k.Number >= 100) break;
        if (k.Name == name) return k.Number;
    }
    // An unknown name gives 0, which is also the number of "Home Video".
    return 0;
}

QString GetMP4MediaKindName(qint64 number)
{
    for (const TMP4MediaKind& k : kMediaKinds) {
        if (k.Number >= 100) break;
        if (k.Number == number) return k.Name;
    }
    return QString();
}

QString MP4AtomNameFromBytes(const char type[4])
{
    // Exactly four bytes are taken, so the array needs no terminator.
    return QString::fromLatin1(type, 4);
}
