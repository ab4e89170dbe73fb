#pragma once
// The ID3v1 genre table (numbers 0-79) and its common extension (80-147), with
// lookups by number, by name and by the name that begins a longer text.
#include <QString>

class TStringList;

constexpr int ID3GenreCount = 148;
constexpr int ID3GenreNone = 255;

// Fills `strings` with the genre names in alphabetical order, each carrying its
// number as object; with the extension an empty entry numbered 255 comes first.
void ID3_Genres(TStringList& strings, bool withExtension);
// Name of a genre number; empty when out of range.
QString ID3_IDToGenre(int id, bool withExtension);
// Number of the genre whose name equals `text` (case-insensitive; "psychadelic"
// is 67); 255 when unknown. Always looks up with the extension.
int ID3_GenreToID(const QString& text, bool withExtension = true);
// Number of the genre whose name begins `text` at a word boundary; not found
// gives 12 ("Other") without the extension and 255 with it.
int ID3_LongGenreToID(const QString& text, bool withExtension);
