/*
 * Names come from the options' display mapping; numbers only when a model exists that can store
 * the value as a code and the value is not already parenthesised.
 */
#include "model/commands/genreconvert.h"

#include "model/taglist.h"
#include "settings/options.h"

namespace {

bool isReferenceForm(const QString& v)
{
    return v.size() > 2 && v.front() == QChar('(') && v.back() == QChar(')');
}

} // namespace

QString ConvertGenreValue(const QString& value, TGenreForm form, const TTagList* model, const TOptions& options)
{
    if (form == TGenreForm::Names) return options.GenreToDisplay(value);
    if (!model || !model->CanStoreGenreCode(value) || isReferenceForm(value)) return value;
    return options.DisplayToGenre(value);
}
