#include "model/tagconvert/pathfields.h"
#include "common/numbertexts.h"
#include "model/frames/frametable.h"
#include "model/tagconvert/convertsettings.h"
#include "model/taglist.h"
#include "platform/strutils.h"

namespace {

// A disc or track text: kept when it is a number above 0 (padded by the
// digit choice), else nothing.
QString numberField(const QString& text, int digits)
{
    const int n = StrToIntDef(text, 0);
    if (n <= 0) return QString();
    return digits > 0 ? PadNumber(n, digits, QChar('0')) : text;
}

QString afterLastSlash(const QString& text)
{
    return text.mid(text.lastIndexOf(QChar('/')) + 1);
}

} // namespace

TPathFields SplitPathToFields(const QString& path, const TConvertSettings& settings)
{
    TPathFields f;
    QString p = path;
    if (settings.UnderscoreAsBlank) p.replace(QChar('_'), QChar(' '));
    const qsizetype slash = p.lastIndexOf(QChar('/'));
    QString name = p.mid(slash + 1);

    qsizetype end = name.indexOf(QChar(' '));
    if (end < 0 && !settings.UnderscoreAsBlank) end = name.indexOf(QChar('_'));
    if (end > 0) {
        const QString token = name.left(end);
        QString disc, track = token;
        // The first character is never tested: "A-01" splits at "-".
        for (qsizetype i = 1; i < token.size(); ++i) {
            if (token[i] >= QChar('0') && token[i] <= QChar('9')) continue;
            disc = token.left(i);
            track = token.mid(i + 1);
            // Digits closed by a mark ("05." or "05-") number the track, not the disc.
            if (track.isEmpty()) std::swap(disc, track);
            break;
        }
        f.Disc = numberField(disc, settings.DiscDigits);
        f.Track = numberField(track, settings.TrackDigits);
        if (!f.Disc.isEmpty() || !f.Track.isEmpty()) name.remove(0, end + 1);
    }
    f.Title = name;

    // The folders: album is the last, artist the one above it.
    QString folder = slash >= 0 ? p.left(slash) : QString();
    const qsizetype albumSlash = folder.lastIndexOf(QChar('/'));
    if (albumSlash >= 0) {
        f.Album = folder.mid(albumSlash + 1);
        folder.truncate(albumSlash);
        if (folder.contains(QChar('/'))) f.Artist = afterLastSlash(folder);
    }
    return f;
}

QString PendingPathOf(const TTagList& tags)
{
    QString dir = tags.Values(QStringLiteral("File_Dir"));
    if (!dir.isEmpty() && !dir.endsWith(QChar('/'))) dir += QChar('/');
    return dir + tags.Values(QStringLiteral("File_Name"));
}

bool SetTagsFromPath(TTagList& tags, const TConvertSettings& settings, const TStoreTagValue& store)
{
    const TPathFields f = SplitPathToFields(PendingPathOf(tags), settings);
    const struct {
        bool on;
        const char* id;
        const QString& value;
    } fields[] = {
        {settings.StoreDisc, "TPOS", f.Disc},     {settings.StoreTrack, "TRCK", f.Track},
        {settings.StoreTitle, "TIT2", f.Title},   {settings.StoreArtist, "TPE1", f.Artist},
        {settings.StoreAlbum, "TALB", f.Album},
    };
    bool changed = false;
    for (const auto& field : fields) {
        // An empty field is one the path does not give: the frame keeps its value.
        if (!field.on || field.value.isEmpty()) continue;
        if (store(tags, FindTagFrameById(QString::fromLatin1(field.id)), field.value)) changed = true;
    }
    return changed;
}
