/*
 * Keeps one process-wide TGenreServices, replaced whole by SetGenreServices, and routes the
 * GenreHooks calls through it; each hook falls back when its function is unset.
 */
#include "settings/genreservices.h"

#include "platform/stringlist.h"

namespace {
TGenreServices& services()
{
    // Built on first use, so calls made before SetGenreServices see empty functions.
    static TGenreServices s;
    return s;
}
} // namespace

void SetGenreServices(const TGenreServices& s) { services() = s; }

const TGenreServices& GenreServices() { return services(); }

namespace GenreHooks {

void ID3_Genres(TStringList& list, bool withExtended)
{
    if (services().ID3_Genres) services().ID3_Genres(list, withExtended);
    else list.Clear();
}

QString GenreToNiceGenre(const QString& value)
{
    return services().GenreToNiceGenre ? services().GenreToNiceGenre(value) : value;
}

QString NiceGenreToGenre(const QString& text)
{
    return services().NiceGenreToGenre ? services().NiceGenreToGenre(text) : text;
}

} // namespace GenreHooks
