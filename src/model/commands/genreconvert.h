#pragma once
// The genre conversions of the convert menu on one value: genre references
// ("(17)") to their names, or genre names to references where the file can
// keep genres as numbers.
#include <QString>

class TTagList;
struct TOptions;

enum class TGenreForm { Names, Numbers };

// The value in the wanted form; a value the conversion does not apply to comes
// back as it is (a name the genre list does not know, a reference to a number
// it does not hold, a value already in reference form for numbers, any value of
// a file that keeps genres only as text).
QString ConvertGenreValue(const QString& value, TGenreForm form, const TTagList* model, const TOptions& options);
