#pragma once
// The ID3 genre table and genre-text conversions, as the options need them.
// They live in the ID3 library, which is built on top of this one, so the
// program hands them in at start-up (before the options are created) through
// SetGenreServices. Until then the genre table is empty and the conversions
// return their text unchanged.
#include <QString>
#include <functional>

class TStringList;

struct TGenreServices {
    // Fills the list with the genre names, each with its genre number as the
    // item's object; without extended genres only the numbers 0 to 79.
    std::function<void(TStringList& list, bool withExtended)> ID3_Genres;
    // Stored genre value ("(17)Rock", "(RX)") -> display text, names joined by CR LF.
    std::function<QString(const QString&)> GenreToNiceGenre;
    // Display text -> stored genre value.
    std::function<QString(const QString&)> NiceGenreToGenre;
};

void SetGenreServices(const TGenreServices& services);
const TGenreServices& GenreServices();

// The calls, with the fallbacks above when nothing was handed in. (A namespace
// of their own keeps them apart from the ID3 library's functions of these names.)
namespace GenreHooks {
void ID3_Genres(TStringList& list, bool withExtended);
QString GenreToNiceGenre(const QString& value);
QString NiceGenreToGenre(const QString& text);
} // namespace GenreHooks
