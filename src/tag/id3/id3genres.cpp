#include "tag/id3/id3genres.h"

#include "platform/stringlist.h"

#include <QVector>
#include <algorithm>

namespace {

const char* const Genres[ID3GenreCount] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
    "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
    "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
    "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental",
    "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk",
    "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave",
    "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
    "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American",
    "Cabaret", "New Wave", "Psychedelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
    "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
    // the extension
    "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival",
    "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour",
    "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
    "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
    "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella",
    "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie",
    "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
    "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
    "Trash Metal", "Anime", "JPop", "SynthPop",
};
constexpr int LastV1Genre = 79;
constexpr int Psychedelic = 67;
const QString PsychadelicAlias = QStringLiteral("psychadelic");

struct SortedGenre { QString name; int id; };

// All 148 names sorted ignoring case; built once, read-only afterwards.
const QVector<SortedGenre>& SortedGenres()
{
    static const QVector<SortedGenre> sorted = [] {
        QVector<SortedGenre> v;
        for (int i = 0; i < ID3GenreCount; ++i) v.append({QString::fromLatin1(Genres[i]), i});
        std::sort(v.begin(), v.end(), [](const SortedGenre& a, const SortedGenre& b) {
            return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
        });
        return v;
    }();
    return sorted;
}

bool IsPrefixOf(const QString& name, const QString& text)
{
    return text.startsWith(name, Qt::CaseInsensitive);
}

} // namespace

void ID3_Genres(TStringList& strings, bool withExtension)
{
    strings.Clear();
    if (withExtension) strings.AddObject(QString(), reinterpret_cast<void*>(qintptr(ID3GenreNone)));
    for (const SortedGenre& g : SortedGenres())
        if (withExtension || g.id <= LastV1Genre)
            strings.AddObject(g.name, reinterpret_cast<void*>(qintptr(g.id)));
}

QString ID3_IDToGenre(int id, bool withExtension)
{
    const int highest = withExtension ? ID3GenreCount - 1 : LastV1Genre;
    if (id < 0 || id > highest) return {};
    return QString::fromLatin1(Genres[id]);
}

int ID3_GenreToID(const QString& text, bool)
{
    for (int i = 0; i < ID3GenreCount; ++i)
        if (QString::compare(text, QLatin1String(Genres[i]), Qt::CaseInsensitive) == 0) return i;
    if (QString::compare(text, PsychadelicAlias, Qt::CaseInsensitive) == 0) return Psychedelic;
    return ID3GenreNone;
}

int ID3_LongGenreToID(const QString& text, bool withExtension)
{
    // The names that begin the text lie together in the sorted list, each one a
    // prefix of the next longer one; take the last of them and walk back to the
    // first that ends at a word boundary of the text.
    const QVector<SortedGenre>& sorted = SortedGenres();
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
    if (!withExtension && answer > LastV1Genre) answer = -1;
    if (answer < 0) return withExtension ? ID3GenreNone : 12;
    return answer;
}
