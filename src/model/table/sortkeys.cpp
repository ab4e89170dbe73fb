#include "model/table/sortkeys.h"

#include "model/frames/tagframe.h"
#include "model/taglist.h"
#include "model/valuelookups.h"
#include "settings/options.h"
#include "tag/id3/id3genretext.h"
#include "tag/id3/id3types.h"

#include <QCollator>
#include <algorithm>
#include <limits>
#include <numeric>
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

namespace {
// The sort field of a cell whose stored text is `value`.
TSortField sortFieldOf(const QString& value, qint32 playLength, const TTagFrame& frame, int disc, int track,
                       int width, const TOptions& options)
{
    if (frame.Id == QLatin1String("File_Sec")) return number(quint32(playLength));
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
} // namespace

TSortField MakeSortKey(const TTagList& model, const TTagFrame& frame, int disc, int track, int width,
                       const TOptions& options)
{
    return sortFieldOf(model.Values(FrameDisplayName(frame)), model.PlayLength, frame, disc, track, width, options);
}

namespace {

// What the comparisons of a sort read most, kept small and together: the
// numbers, and texts of plain ASCII letters, digits and blanks in lower case.
// For such texts a byte comparison gives the locale's order (blank before
// digits before letters, case ignored) at a fraction of its cost; a pair in
// which either text is not plain is compared by the locale's collation.
struct HotKey {
    quint64 number = 0;       // a numeric primary field
    std::string primary;      // the plain primary text, lower case
    std::string album;        // the plain album, lower case
    quint32 disc = 0;
    quint32 track = 0;
    bool hasModel = false;
    bool primaryEmpty = false, primaryPlain = false;
    bool albumEmpty = false, albumPlain = false;
};

struct ColdKey {
    QString primary;
    QString album;          // only when not plain
    QStringView fileName;
    TSortField secondary;
};

// `plain` tells whether the text has only ASCII letters, digits and blanks;
// `out` then receives it in lower case.
bool plainText(QStringView s, std::string& out)
{
    out.clear();
    out.reserve(size_t(s.size()));
    for (QChar ch : s) {
        char16_t c = ch.unicode();
        if (c >= u'A' && c <= u'Z') c += 32;
        else if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u' ')) {
            out.clear();
            return false;
        }
        out.push_back(char(c));
    }
    return true;
}

int cmp3(quint64 a, quint64 b) { return a < b ? -1 : a > b ? 1 : 0; }

// The values a row's key needs, found in one pass over the model's lines;
// views into the lines, which stay as they are while the sort runs.
struct RowValues {
    QStringView tpos, trck, tsoa, talb, fileName, primary, secondary;
};

void readValues(const TTagList& m, const QString& primaryKey, const QString& secondaryKey, RowValues& v)
{
    struct Want {
        QStringView name;
        QStringView* out;
        bool found;
    };
    Want wants[] = {{u"TPOS", &v.tpos, false}, {u"TRCK", &v.trck, false}, {u"TSOA", &v.tsoa, false},
                    {u"TALB", &v.talb, false}, {u"File_Name", &v.fileName, false}, {primaryKey, &v.primary, false},
                    {secondaryKey, &v.secondary, false}};
    const QChar sep = m.NameValueSeparator;
    for (int i = 0; i < m.Count(); ++i) {
        const QString& line = m[i];
        for (Want& w : wants) {
            // The first line of a name holds its value, as the model's lookup finds it.
            const qsizetype n = w.name.size();
            if (w.found || n == 0 || line.size() <= n || line.at(n) != sep) continue;
            if (QStringView(line).left(n).compare(w.name, Qt::CaseInsensitive) != 0) continue;
            *w.out = QStringView(line).mid(n + 1);
            w.found = true;
        }
    }
}

int intBeforeSlash(QStringView text, int def)
{
    const qsizetype slash = text.indexOf(u'/');
    bool ok = false;
    const int n = (slash >= 0 ? text.left(slash) : text).trimmed().toInt(&ok);
    return ok ? n : def;
}

} // namespace

QVector<int> SortOrder(const QVector<const TTagList*>& models, const TSortColumn& primary,
                       const TSortColumn& secondary, const TOptions& options)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);

    const QString primaryKey = primary.Frame ? FrameDisplayName(*primary.Frame) : QString();
    const QString secondaryKey = secondary.Frame ? FrameDisplayName(*secondary.Frame) : QString();
    const auto field = [&options](const TTagList& m, const TSortColumn& column, const QString& value, int disc,
                                  int track, int width) {
        if (column.StatusColumn) {
            TSortField f;
            f.Text = m.GetStatusMark();
            return f;
        }
        if (!column.Frame) return TSortField();
        return sortFieldOf(value, m.PlayLength, *column.Frame, disc, track, width, options);
    };

    const size_t n = size_t(models.size());
    std::vector<HotKey> hot(n);
    std::vector<ColdKey> cold(n);
    bool numeric = false;   // the primary field is a number (the same for every row)
    for (size_t i = 0; i < n; ++i) {
        const TTagList* m = models[int(i)];
        if (!m) continue;
        HotKey& h = hot[i];
        ColdKey& c = cold[i];
        h.hasModel = true;
        RowValues v;
        readValues(*m, primaryKey, secondaryKey, v);
        const int disc = intBeforeSlash(v.tpos, 65535);
        const int track = intBeforeSlash(v.trck, 65535);
        h.disc = quint32(disc);
        h.track = quint32(track);
        const TSortField p = field(*m, primary, v.primary.toString(), disc, track, 96);
        numeric = p.Numeric;
        if (p.Numeric) {
            h.number = p.Number;
        } else {
            h.primaryEmpty = p.Empty;
            h.primaryPlain = plainText(p.Text, h.primary);
            c.primary = p.Text;
        }
        const QStringView album = (v.tsoa.isEmpty() ? v.talb : v.tsoa).left(64);
        h.albumEmpty = album.isEmpty();
        h.albumPlain = plainText(album, h.album);
        if (!h.albumPlain) c.album = album.toString();
        c.fileName = v.fileName;
        c.secondary = field(*m, secondary, v.secondary.toString(), disc, track, 64);
    }

    const auto compareText = [&collator](bool plainA, const std::string& a, const QString& textA, bool plainB,
                                         const std::string& b, const QString& textB) {
        if (plainA && plainB) return a.compare(b);
        // A plain text keeps only its lower-case form, which the collation
        // (ignoring case) orders as the text itself.
        return collator.compare(plainA ? QString::fromLatin1(a.data(), qsizetype(a.size())) : textA,
                                plainB ? QString::fromLatin1(b.data(), qsizetype(b.size())) : textB);
    };
    const auto less = [&](int ia, int ib) {
        const HotKey& a = hot[size_t(ia)];
        const HotKey& b = hot[size_t(ib)];
        // A row without file has an empty key, before every other.
        if (a.hasModel != b.hasModel) return !a.hasModel;
        if (!a.hasModel) return false;
        int c;
        if (numeric) c = cmp3(a.number, b.number);
        else if (a.primaryEmpty != b.primaryEmpty) c = a.primaryEmpty ? 1 : -1;
        else c = compareText(a.primaryPlain, a.primary, cold[size_t(ia)].primary, b.primaryPlain, b.primary,
                             cold[size_t(ib)].primary);
        if (c) return c < 0;
        // Files without album follow the albums.
        if (a.albumEmpty != b.albumEmpty) return b.albumEmpty;
        if ((c = compareText(a.albumPlain, a.album, cold[size_t(ia)].album, b.albumPlain, b.album,
                             cold[size_t(ib)].album)))
            return c < 0;
        if ((c = cmp3(a.disc, b.disc))) return c < 0;
        if ((c = cmp3(a.track, b.track))) return c < 0;
        const ColdKey& ca = cold[size_t(ia)];
        const ColdKey& cb = cold[size_t(ib)];
        if (ca.fileName != cb.fileName && (c = collator.compare(ca.fileName, cb.fileName))) return c < 0;
        const TSortField& sa = ca.secondary;
        const TSortField& sb = cb.secondary;
        if (sa.Numeric) return sa.Number < sb.Number;
        if (sa.Empty != sb.Empty) return !sa.Empty;
        return collator.compare(sa.Text, sb.Text) < 0;
    };
    // The keys stay where they are; only their indexes move.
    QVector<int> order(models.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}
