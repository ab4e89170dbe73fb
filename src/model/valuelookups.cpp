#include "model/valuelookups.h"
#include "model/framerelations.h"
#include "model/taglist.h"

QString GetFirstValue(const TTagList& model, const QString& keys)
{
    if (keys.isEmpty()) return QString();
    for (const QString& key : keys.split(QChar('|'))) {
        if (key.isEmpty()) continue;
        const QString v = model.Values(key);
        if (!v.isEmpty()) return v;
    }
    return QString();
}

QString GetFrameValueOrRelated(const TTagList& model, const QString& id)
{
    QString r = GetFirstValue(model, GetRelatedSortFrames(id));
    if ((id == QLatin1String("TORY") || id == QLatin1String("TYER")) && r.size() > 4) r.truncate(4);
    return r;
}

QString GetAlbumKey(const TTagList& model, bool withDisc)
{
    QString r = GetFirstValue(model, QStringLiteral("TPE2|TSO2")) + QChar('#') + model.Values(QStringLiteral("TALB"));
    if (withDisc) r += QChar('#') + model.Values(QStringLiteral("TPOS"));
    return r;
}
