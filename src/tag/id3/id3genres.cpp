/*
 * Holds the genre names indexed by genre number and answers number-to-name lookups straight from
 * the table. Building the name list and the name-to-number lookups go through the shared
 * TVkID3TermFinder instance. Without the extension, numbers are limited to the first part of the
 * table.
 */
#include "tag/id3/id3genres.h"

#include "tag/id3/id3termfinder.h"

namespace {

// The index is the genre number. Stored content-type values refer to entries by that number, so
// the order must not change.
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
// Highest number in the table's first part; it is the upper bound used when withExtension is
// false.
constexpr int LastV1Genre = 79;

} // namespace

void ID3_Genres(TStringList& strings, bool withExtension)
{
    // The list comes from the term finder instance, not from the table in this file.
    TVkID3TermFinder::Instance().ID3Genres(strings, withExtension);
}

QString ID3_IDToGenre(int id, bool withExtension)
{
    // For example, 100 gives "Humour" with the extension and an empty string without it, because
    // 100 is above 79.
    const int highest = withExtension ? ID3GenreCount - 1 : LastV1Genre;
    if (id < 0 || id > highest) return {};
    return QString::fromLatin1(Genres[id]);
}

int ID3_GenreToID(const QString& text, bool)
{
    // The flag passed in is ignored: the lookup always runs over the full table.
    return TVkID3TermFinder::Instance().ID3GenreToID(text, true);
}

int ID3_LongGenreToID(const QString& text, bool withExtension)
{
    return TVkID3TermFinder::Instance().ID3LongGenreToID(text, withExtension);
}
