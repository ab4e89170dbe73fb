#include "model/table/sortkeys.h"

#include "model/frames/tagframe.h"
#include "model/taglist.h"
#include "model/valuelookups.h"
#include "settings/options.h"
#include "tag/id3/id3genretext.h"
#include "tag/id3/id3types.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

int StrToIntBeforeSlash(const QString& text, int def)
{
    const int slash = text.indexOf(QLatin1Char('/'));
    bool ok = false;
    const int n = (slash >= 0 ? text.left(slash) : text).trimmed().toInt(&ok);
    return ok ? n : def;
}

QString PadSortKey(const QString& text, int width)
{
    if (text.isEmpty()) return QLatin1Char('z') + QString(width, QLatin1Char(' '));
    return (QLatin1Char('!') + text.left(width)).leftJustified(width + 1, QLatin1Char(' '));
}

namespace {

TSortField number(quint64 n)
{
    TSortField f;
    f.Numeric = true;
    f.Number = n;
    return f;
}

// A text field that counts its first `width` characters; empty after all others.
TSortField text(const QString& value, int width)
{
    TSortField f;
    f.Empty = value.isEmpty();
    f.Text = value.left(width);
    return f;
}

// Whole numbers of a number column: "44100Hz", "128k" and "a:128k" count as
// 44100, 128000 and 128000. A value that is no number orders after every number.
quint64 numberColumnValue(QString v)
{
    const int hz = v.indexOf(QLatin1String("Hz"));
    if (hz >= 0) v.truncate(hz);
    const int k = v.indexOf(QLatin1Char('k'));
    if (k >= 0) {
        v.truncate(k);
        v += QLatin1String("000");
    }
    v.remove(QLatin1String("a:"));
    bool ok = false;
    const qint64 n = v.trimmed().toLongLong(&ok);
    if (!ok) return std::numeric_limits<quint64>::max();
    // Negative numbers before positive ones.
    return quint64(n) ^ (quint64(1) << 63);
}

} // namespace

TSortField MakeSortKey(const TTagList& model, const TTagFrame& frame, int disc, int track, int width,
                       const TOptions& options)
{
    if (frame.Id == QLatin1String("File_Sec")) return number(quint32(model.PlayLength));
    const QString value = model.Values(FrameDisplayName(frame));
    switch (frame.FrameID) {
    case fiContentType: {
        QString v = value;
        if (v.startsWith(QLatin1Char('('))) v = GenreToNiceGenre(v) + v;
        return text(v, 24);
    }
    case fiDate: case fiTime: case fiYear: return text(value, 4);
    case fiPartInSet: return number(quint32(disc));
    case fiTrackNum: return number(quint32(track));
    default: break;
    }
    switch (frame.ValueKind) {
    case vkFlag: {
        bool ok = false;
        const int n = value.trimmed().toInt(&ok);
        return number(quint32(ok ? n : 15));
    }
    case vkNumber: return number(numberColumnValue(value));
    case vkDateTime: return text(value, 19);
    default: break;
    }
    if (options.SortIgnoreThe < 0) {
        // No article rule chosen: the whole value, an empty one first.
        TSortField f;
        f.Text = value;
        return f;
    }
    return text(options.ApplySortIgnoreThe(value), width);
}

namespace {

struct RowKey {
    int index = 0;
    bool hasModel = false;
    TSortField primary;
    int primaryKey = -1;     // index of the collation key of primary.Text
    int albumKey = -1;       // index of the collation key of the album (-1: empty)
    quint32 disc = 0;
    quint32 track = 0;
    QString fileName;
    TSortField secondary;
};

// Collation keys of the texts of one sort, each distinct text once: albums
// and artists repeat over many rows.
class Keys {
public:
    explicit Keys(const QCollator& c) : FCollator(c) {}
    int Of(const QString& s)
    {
        const auto it = FIndex.constFind(s);
        if (it != FIndex.constEnd()) return *it;
        FKeys.push_back(FCollator.sortKey(s));
        FIndex.insert(s, int(FKeys.size() - 1));
        return int(FKeys.size() - 1);
    }
    int Compare(int a, int b) const { return a == b ? 0 : FKeys[size_t(a)].compare(FKeys[size_t(b)]); }

private:
    const QCollator& FCollator;
    QHash<QString, int> FIndex;
    std::vector<QCollatorSortKey> FKeys;
};

int cmp3(quint64 a, quint64 b) { return a < b ? -1 : a > b ? 1 : 0; }

TSortField columnField(const TTagList& model, const TSortColumn& column, int disc, int track, int width,
                       const TOptions& options)
{
    if (column.StatusColumn) {
        TSortField f;
        f.Text = model.GetStatusMark();
        return f;
    }
    if (!column.Frame) return {};
    return MakeSortKey(model, *column.Frame, disc, track, width, options);
}

} // namespace

QVector<int> SortOrder(const QVector<const TTagList*>& models, const TSortColumn& primary,
                       const TSortColumn& secondary, const TOptions& options)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    Keys keys(collator);

    std::vector<RowKey> rows(size_t(models.size()));
    for (int i = 0; i < models.size(); ++i) {
        RowKey& k = rows[size_t(i)];
        k.index = i;
        const TTagList* m = models[i];
        if (!m) continue;
        k.hasModel = true;
        const int disc = StrToIntBeforeSlash(m->Values(QStringLiteral("TPOS")), 65535);
        const int track = StrToIntBeforeSlash(m->Values(QStringLiteral("TRCK")), 65535);
        k.disc = quint32(disc);
        k.track = quint32(track);
        k.primary = columnField(*m, primary, disc, track, 96, options);
        if (!k.primary.Numeric && !k.primary.Empty) k.primaryKey = keys.Of(k.primary.Text);
        const QString album = GetFirstValue(*m, QStringLiteral("TSOA|TALB")).left(64);
        if (!album.isEmpty()) k.albumKey = keys.Of(album);
        k.fileName = m->Values(QStringLiteral("File_Name"));
        k.secondary = columnField(*m, secondary, disc, track, 64, options);
    }

    const auto textCompare = [&collator](const TSortField& a, const TSortField& b) {
        if (a.Numeric) return cmp3(a.Number, b.Number);
        if (a.Empty != b.Empty) return a.Empty ? 1 : -1;
        return collator.compare(a.Text, b.Text);
    };
    const auto less = [&](const RowKey& a, const RowKey& b) {
        // A row without file has an empty key, before every other.
        if (a.hasModel != b.hasModel) return !a.hasModel;
        if (!a.hasModel) return false;
        int c;
        if (a.primary.Numeric) c = cmp3(a.primary.Number, b.primary.Number);
        else if (a.primary.Empty != b.primary.Empty) c = a.primary.Empty ? 1 : -1;
        else if (a.primaryKey >= 0 && b.primaryKey >= 0) c = keys.Compare(a.primaryKey, b.primaryKey);
        else c = 0;
        if (c) return c < 0;
        if ((a.albumKey < 0) != (b.albumKey < 0)) return b.albumKey < 0;
        if (a.albumKey >= 0 && (c = keys.Compare(a.albumKey, b.albumKey))) return c < 0;
        if ((c = cmp3(a.disc, b.disc))) return c < 0;
        if ((c = cmp3(a.track, b.track))) return c < 0;
        if (a.fileName != b.fileName && (c = collator.compare(a.fileName, b.fileName))) return c < 0;
        return textCompare(a.secondary, b.secondary) < 0;
    };
    std::stable_sort(rows.begin(), rows.end(), less);
    QVector<int> order(models.size());
    for (int i = 0; i < models.size(); ++i) order[i] = rows[size_t(i)].index;
    return order;
}
