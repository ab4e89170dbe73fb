/*
 * Builds every lookup table once, in the constructor, and afterwards only reads them. Identifier
 * strings of both lengths map to frame kinds, language codes and lower-cased language names map to
 * table rows, and genre names are kept in a list sorted without regard to case. Instance hands out
 * a function-local static object. TJvID3TermFinder runs the same constructor with a smaller count
 * of frame kinds.
 */
#include "tag/id3/id3termfinder.h"

#include "platform/stringlist.h"
#include "tag/id3/id3genres.h"
#include "tag/id3/iso639.h"

#include <algorithm>

namespace {

// Genres numbered above this are left out when the extension is not asked for, both in ID3Genres
// and in ID3LongGenreToID.
constexpr int LastV1Genre = 79;
constexpr int Psychedelic = 67;
// A misspelt name that the lookups accept for genre 67, checked only after no table name matched.
const QString PsychadelicAlias = QStringLiteral("psychadelic");

// The order of the arguments matters: `name` must begin `text`, compared without regard to case.
bool IsPrefixOf(const QString& name, const QString& text)
{
    return text.startsWith(name, Qt::CaseInsensitive);
}

// Gives `fallback` when the key is absent; works with any map whose find returns an iterator to a
// key/value pair.
template <typename Map, typename Key, typename Value>
Value ValueOr(const Map& map, const Key& key, Value fallback)
{
    const auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

} // namespace

const TVkID3TermFinder& TVkID3TermFinder::Instance()
{
    // A function-local static is built by the first caller; any concurrent caller waits until it
    // is finished.
    static const TVkID3TermFinder finder(ID3FrameIDCount);
    return finder;
}

TVkID3TermFinder::TVkID3TermFinder(int frameKinds)
{
    // Kinds with no identifier of a given length give an empty string and are skipped.
    // insert_or_assign lets a later kind with the same identifier replace an earlier one.
    for (int i = 0; i < frameKinds; ++i) {
        const auto id = TVkID3FrameID(i);
        const QByteArray four = ID3_FrameIDToString(id, 4), three = ID3_FrameIDToString(id, 3);
        if (!four.isEmpty()) FLists.longIDs.insert_or_assign(four, id);
        if (!three.isEmpty()) FLists.shortIDs.insert_or_assign(three, id);
    }
    // A code that appears twice keeps its last row. A name that appears twice, ignoring case,
    // keeps its first row and is listed once, in that row's spelling.
    for (int i = 0; i < ISO_639_2Count; ++i) {
        FLists.languageCodes.insert_or_assign(QByteArray(ISO_639_2Table[i].code), i);
        const QString name = QString::fromUtf8(ISO_639_2Table[i].name);
        if (!FLists.languageNames.count(name.toLower())) {
            FLists.languageNames.emplace(name.toLower(), i);
            FLists.sortedLanguageNames.append(name);
        }
    }
    std::sort(FLists.sortedLanguageNames.begin(), FLists.sortedLanguageNames.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    // Each genre keeps its table number as its id, so sorting by name loses nothing.
    for (int i = 0; i < ID3GenreCount; ++i) FLists.genres.append({ID3_IDToGenre(i, true), i});
    std::sort(FLists.genres.begin(), FLists.genres.end(),
              [](const TGenre& a, const TGenre& b) { return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0; });
}

// Empty text passes this test. The maps hold no empty key, so it then looks up as fiUnknownFrame.
// Lower-case letters fail the test.
bool TVkID3TermFinder::IsIDText(const QByteArray& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
}

void TVkID3TermFinder::ID3Genres(TStringList& strings, bool withExtension) const
{
    strings.Clear();
    // The genre number travels in the object pointer of the string list, with 255 on the empty
    // first entry.
    if (withExtension) strings.AddObject(QString(), reinterpret_cast<void*>(qintptr(ID3GenreNone)));
    for (const TGenre& g : FLists.genres)
        if (withExtension || g.id <= LastV1Genre) strings.AddObject(g.name, reinterpret_cast<void*>(qintptr(g.id)));
}

// The second parameter is ignored: numbers above 79 are returned even without the extension.
int TVkID3TermFinder::ID3GenreToID(const QString& text, bool) const
{
    for (const TGenre& g : FLists.genres)
        if (QString::compare(text, g.name, Qt::CaseInsensitive) == 0) return g.id;
    if (QString::compare(text, PsychadelicAlias, Qt::CaseInsensitive) == 0) return Psychedelic;
    return ID3GenreNone;
}

int TVkID3TermFinder::ID3LongGenreToID(const QString& text, bool withExtension) const
{
    // The names that begin the text lie together in the sorted list, each one a
    // prefix of the next longer one; take the last of them and walk back to the
    // first that ends at a word boundary of the text.
    const QVector<TGenre>& sorted = FLists.genres;
    // For text "Ab Cd", with names "Ab" and "Ab C" in the table, both names begin the text, and
    // `last` ends on "Ab C". That name is followed by 'd', not a space or the end, so the walk
    // goes back to "Ab", which is followed by a space, and returns its number.
    int last = -1;
    for (int i = 0; i < sorted.size(); ++i)
        if (IsPrefixOf(sorted[i].name, text)) last = i;
    int answer = -1;
    for (int i = last; i >= 0; --i) {
        const QString& name = sorted[i].name;
        if (!IsPrefixOf(name, text)) break;
        if (text.size() == name.size() || text[name.size()] == QLatin1Char(' ')) {
            answer = sorted[i].id;
            break;
        }
    }
    if (answer < 0 && text.startsWith(PsychadelicAlias, Qt::CaseInsensitive)) answer = Psychedelic;
    // The version 1 limit is applied before the fallback, so an extended genre asked for without
    // the extension yields 12.
    if (!withExtension && answer > LastV1Genre) answer = -1;
    if (answer < 0) return withExtension ? ID3GenreNone : 12;
    return answer;
}

TVkID3FrameID TVkID3TermFinder::ID3LongTextToFrameID(const QByteArray& text) const
{
    if (!IsIDText(text)) return fiErrorFrame;
    return ValueOr(FLists.longIDs, text, fiUnknownFrame);
}

TVkID3FrameID TVkID3TermFinder::ID3ShortTextToFrameID(const QByteArray& text) const
{
    if (!IsIDText(text)) return fiErrorFrame;
    return ValueOr(FLists.shortIDs, text, fiUnknownFrame);
}

int TVkID3TermFinder::ISO_639_2CodeToIndex(const QByteArray& code) const
{
    // The code is lower-cased before the lookup, so the caller's case does not matter.
    return ValueOr(FLists.languageCodes, code.toLower(), -1);
}

int TVkID3TermFinder::ISO_639_2NameToIndex(const QString& name) const
{
    return ValueOr(FLists.languageNames, name.toLower(), -1);
}

void TVkID3TermFinder::ISO_639_2Names(TStringList& strings) const
{
    strings.Clear();
    // The names are in their first row's spelling, already sorted when the tables were built.
    strings.AddStrings(FLists.sortedLanguageNames);
}

const TJvID3TermFinder& TJvID3TermFinder::Instance()
{
    static const TJvID3TermFinder finder;
    return finder;
}

// Frame kinds after fiMetaCompression get no identifiers in this finder, so their identifiers look
// up as unknown.
TJvID3TermFinder::TJvID3TermFinder() : TVkID3TermFinder(int(fiMetaCompression) + 1) {}
