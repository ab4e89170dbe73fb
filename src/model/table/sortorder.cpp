// The row order of a fresh sort. Each row's key is built once, in one pass
// over its file's lines, without copying values (the lines stay as they are
// while the sort runs); large tables share that work among a few threads.
// What decides most comparisons is kept small and inline in the array being
// sorted: the primary number, or the first 16 characters of an ASCII primary
// text and album as integers, and the disc and track numbers. The rest (the
// tails of long texts, other texts, the file name, the column sorted before)
// is looked up beside it only when needed.
#include "model/table/sortkeys.h"

#include "model/frames/tagframe.h"
#include "model/table/sortfields.h"
#include "model/taglist.h"

#include <QCollator>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <bit>
#include <memory>
#include <vector>

namespace {

// ---- the values of a row ---------------------------------------------------

// Finds the values of a few names in a model in one pass over its lines: the
// first line of each name, names compared ignoring case, as the model's own
// lookup finds them. A name that is empty or holds the separator names no line.
class TValueReader {
public:
    static constexpr int MaxNames = 8;

    explicit TValueReader(std::initializer_list<QStringView> names)
    {
        Q_ASSERT(names.size() <= MaxNames);
        for (QStringView n : names) {
            FNames[FCount] = n;
            FAscii[FCount] = std::all_of(n.begin(), n.end(), [](QChar c) { return c.unicode() < 0x80; });
            FMaxLength = std::max(FMaxLength, n.size());
            ++FCount;
        }
    }

    // values[k] receives the value of name k, a view into the model's line;
    // empty when no line has the name.
    void Read(const TTagList& m, QStringView* values) const
    {
        const QChar sep = m.NameValueSeparator;
        unsigned pending = 0;
        for (int k = 0; k < FCount; ++k) {
            values[k] = QStringView();
            if (!FNames[k].isEmpty() && !FNames[k].contains(sep)) pending |= 1u << k;
        }
        const int count = m.Count();
        for (int i = 0; i < count && pending; ++i) {
            const QString& line = m[i];
            const QChar* d = line.constData();
            // The name is the text before the first separator; only names as
            // long as a wanted one are looked at.
            const qsizetype limit = std::min(line.size(), FMaxLength + 1);
            qsizetype n = 0;
            char16_t high = 0;
            while (n < limit && d[n] != sep) high |= d[n++].unicode();
            if (n == limit) continue;
            const QStringView name(d, n);
            for (unsigned bits = pending; bits; bits &= bits - 1) {
                const int k = std::countr_zero(bits);
                if (FNames[k].size() != n) continue;
                const bool same = high < 0x80 && FAscii[k] ? sameAsciiIgnoringCase(name, FNames[k])
                                                             : name.compare(FNames[k], Qt::CaseInsensitive) == 0;
                if (!same) continue;
                values[k] = QStringView(line).mid(n + 1);
                pending &= ~(1u << k);
            }
        }
    }

private:
    QStringView FNames[MaxNames];
    bool FAscii[MaxNames] = {};
    int FCount = 0;
    qsizetype FMaxLength = 0;

    static bool sameAsciiIgnoringCase(QStringView a, QStringView b)
    {
        for (qsizetype i = 0; i < a.size(); ++i) {
            char16_t x = a[i].unicode(), y = b[i].unicode();
            if (x >= u'A' && x <= u'Z') x += 32;
            if (y >= u'A' && y <= u'Z') y += 32;
            if (x != y) return false;
        }
        return true;
    }
};

// Asking for the memory that reading a model's values touches: the model, its
// array of lines, and the lines' texts.
void PrefetchModel(const TTagList* m)
{
    if (m) __builtin_prefetch(m);
}

void PrefetchLines(const TTagList* m)
{
    if (!m || m->Count() == 0) return;
    const char* first = reinterpret_cast<const char*>(&(*m)[0]);
    const char* last = reinterpret_cast<const char*>(&(*m)[m->Count() - 1]);
    for (const char* p = first; p <= last; p += 64) __builtin_prefetch(p);
}

void PrefetchTexts(const TTagList* m)
{
    if (!m) return;
    for (int i = 0; i < m->Count(); ++i) __builtin_prefetch((*m)[i].constData());
}

// ---- texts of printable ASCII ------------------------------------------------

// Texts of printable ASCII characters (blank to "~") order under most
// collations as the sequences of their characters' ranks: a table built from
// the collation itself (characters equal when case is ignored share a rank),
// checked on every text of one and two such characters, so that a collation
// with contractions or ignorable characters among them ("ch" as one letter)
// is found out and gets no table. For such texts a comparison of integers
// holding the ranks of the first 16 characters decides most pairs at a
// fraction of the collation's cost; a pair in which either text has another
// character is compared by the collation.
constexpr qsizetype PrefixLength = 16;
constexpr char16_t FirstRanked = 0x20, LastRanked = 0x7e;

struct TAsciiRanks {
    bool Usable = false;
    quint8 Rank[128] = {};   // 0 for characters outside the table
};

TAsciiRanks BuildAsciiRanks(const QCollator& collator)
{
    TAsciiRanks t;
    QList<QString> singles;
    for (char16_t c = FirstRanked; c <= LastRanked; ++c) singles << QString(QChar(c));
    std::stable_sort(singles.begin(), singles.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    quint8 rank = 0;
    for (qsizetype i = 0; i < singles.size(); ++i) {
        if (i == 0 || collator.compare(singles[i - 1], singles[i]) != 0) ++rank;
        t.Rank[singles[i][0].unicode()] = rank;
    }
    const auto rankCompare = [&t](const QString& a, const QString& b) {
        const qsizetype n = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < n; ++i)
            if (const int d = int(t.Rank[a[i].unicode()]) - int(t.Rank[b[i].unicode()])) return d;
        return int(a.size() - b.size());
    };
    QList<QString> texts = singles;
    for (char16_t x = FirstRanked; x <= LastRanked; ++x)
        for (char16_t y = FirstRanked; y <= LastRanked; ++y) {
            const QChar pair[2] = {QChar(x), QChar(y)};
            texts << QString(pair, 2);
        }
    std::sort(texts.begin(), texts.end(), [&](const QString& a, const QString& b) { return rankCompare(a, b) < 0; });
    // Neighbours in the ranks' order must stand in the same relation under the collation.
    for (qsizetype i = 1; i < texts.size(); ++i) {
        const int byRank = rankCompare(texts[i - 1], texts[i]);
        const int byCollation = collator.compare(texts[i - 1], texts[i]);
        if ((byRank < 0) != (byCollation < 0) || (byRank == 0) != (byCollation == 0)) return TAsciiRanks();
    }
    t.Usable = true;
    return t;
}

// The table of the collation's locale, built once per locale and thread.
const TAsciiRanks& AsciiRanksOf(const QCollator& collator)
{
    thread_local QHash<QLocale, std::shared_ptr<const TAsciiRanks>> tables;
    const QLocale locale = collator.locale();
    auto it = tables.find(locale);
    if (it == tables.end()) it = tables.insert(locale, std::make_shared<const TAsciiRanks>(BuildAsciiRanks(collator)));
    return **it;
}

// Whether every character of `s` has a rank; hi and lo then receive the ranks
// of its first 16 characters, big-endian, padded with zero bytes (which order
// before every rank, so a shorter text comes first).
bool RankPrefix(const TAsciiRanks& t, QStringView s, quint64& hi, quint64& lo)
{
    hi = lo = 0;
    if (!t.Usable) return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const quint64 r = c < 128 ? t.Rank[c] : 0;
        if (!r) return false;
        if (i < 8) hi |= r << (56 - 8 * i);
        else if (i < PrefixLength) lo |= r << (56 - 8 * (i - 8));
    }
    return true;
}

// Two ranked texts equal in their first `from` characters, compared from there.
int CompareRankedFrom(const TAsciiRanks& t, QStringView a, QStringView b, qsizetype from)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = from; i < n; ++i) {
        const quint8 x = t.Rank[a[i].unicode()], y = t.Rank[b[i].unicode()];
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

template <class T>
int Compare3(T a, T b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// ---- the keys --------------------------------------------------------------

enum : quint8 {
    NoFile = 0,        // a row without file: before every other
    HasValue = 1,
    EmptyPrimary = 2,  // an empty primary text: after every value
};

// What most comparisons read, sorted as it is. 48 bytes.
struct THotKey {
    // The primary number, or the rank prefix of a ranked primary text, or
    // offset and length of another text in the arena; the same for the album.
    quint64 hi = 0, lo = 0;
    quint64 albumHi = 0, albumLo = 0;
    quint32 disc = 0, track = 0;
    qint32 row = 0;
    quint8 group = NoFile;
    bool ranked = false;                // hi and lo order the primary field: a number or a ranked text
    bool albumRanked = false;           // a ranked album
    bool albumEmpty = false;
};

// The rest of a row's key, read only when the hot parts tie.
struct TColdKey {
    QStringView primary;     // a text primary field
    QStringView album;
    QStringView fileName;
    TSortFieldView secondary;
    QString primaryStore, secondaryStore;   // texts built for the sort (articles moved, genres named)
};

// The sort field of a column: the status mark, the typed sort text of the
// column's frame, or nothing.
TSortFieldView ColumnField(const TTagList& m, const TSortColumn& column, QStringView value, int disc, int track,
                           int width, const TOptions& options, QString& storage)
{
    if (column.StatusColumn) {
        storage = m.GetStatusMark();
        TSortFieldView f;
        f.Text = storage;
        return f;
    }
    if (!column.Frame) return TSortFieldView();
    return SortFieldOf(value, m.PlayLength, *column.Frame, disc, track, width, options, storage);
}

class TRowSorter {
public:
    TRowSorter(const QVector<const TTagList*>& models, const TSortColumn& primary, const TSortColumn& secondary,
               const TOptions& options)
        : FModels(models), FPrimary(primary), FSecondary(secondary), FOptions(options),
          FPrimaryKey(primary.Frame ? FrameDisplayName(*primary.Frame) : QString()),
          FSecondaryKey(secondary.Frame ? FrameDisplayName(*secondary.Frame) : QString()),
          FReader({u"TPOS", u"TRCK", u"TSOA", u"TALB", u"File_Name", FPrimaryKey, FSecondaryKey}),
          FHot(size_t(models.size())), FCold(size_t(models.size()))
    {
        FCollator.setCaseSensitivity(Qt::CaseInsensitive);
        FCollator.setNumericMode(false);
        FRanks = &AsciiRanksOf(FCollator);
    }

    QVector<int> Order()
    {
        const qsizetype n = FModels.size();
        buildKeys();
        // A merge sort: no faster here than a quicksort, and it stays within
        // the array even should a collation not be a strict order.
        std::stable_sort(FHot.begin(), FHot.end(), [this](const THotKey& a, const THotKey& b) { return less(a, b); });
        QVector<int> order(n);
        for (qsizetype i = 0; i < n; ++i) order[i] = FHot[size_t(i)].row;
        return order;
    }

private:
    const QVector<const TTagList*>& FModels;
    const TSortColumn& FPrimary;
    const TSortColumn& FSecondary;
    const TOptions& FOptions;
    const QString FPrimaryKey, FSecondaryKey;
    const TValueReader FReader;
    QCollator FCollator;
    const TAsciiRanks* FRanks = nullptr;
    std::vector<THotKey> FHot;
    std::vector<TColdKey> FCold;
    // The primary texts and albums that are not ranked, one after another:
    // the collation reads them often, and close together they stay in the cache.
    std::vector<QChar> FArena;
    bool FNumeric = false;   // the primary field is a number (the same for every row)

    // The keys of a block of rows, built by one thread: texts for the arena
    // are collected per block and joined when all blocks are done.
    static constexpr int BlockRows = 4096;
    struct TBlock {
        std::vector<QChar> arena;
        bool numeric = false;
    };

    // Builds every row's key: the calling thread and, for large tables, a few
    // helpers take blocks of rows one after another. Helpers read a model's
    // lines under its shared lock, as every thread besides the main one does.
    void buildKeys()
    {
        const int n = int(FModels.size());
        const int blocks = (n + BlockRows - 1) / BlockRows;
        std::vector<TBlock> results(static_cast<size_t>(blocks));
        std::atomic<int> next{0};
        const auto work = [&](bool helper) {
            for (int b; (b = next.fetch_add(1)) < blocks;)
                buildBlock(b * BlockRows, std::min(n, (b + 1) * BlockRows), results[size_t(b)], helper);
        };
        {
            const int helpers = std::min({3, blocks - 1, QThread::idealThreadCount() - 1});
            std::vector<std::jthread> threads;
            try {
                for (int t = 0; t < helpers; ++t) threads.emplace_back(work, true);
            } catch (const std::system_error&) {
                // No more threads to be had: fewer hands take the blocks.
            }
            work(false);
        }
        size_t size = 0;
        for (const TBlock& b : results) size += b.arena.size();
        FArena.reserve(size);
        for (int b = 0; b < blocks; ++b) {
            const quint64 base = FArena.size();
            FArena.insert(FArena.end(), results[size_t(b)].arena.begin(), results[size_t(b)].arena.end());
            FNumeric = FNumeric || results[size_t(b)].numeric;
            for (int row = b * BlockRows; row < std::min(n, (b + 1) * BlockRows); ++row) {
                THotKey& h = FHot[size_t(row)];
                if (h.group == NoFile) continue;
                if (!h.ranked) h.hi += base;
                if (!h.albumRanked) h.albumHi += base;
            }
        }
    }

    void buildBlock(int begin, int end, TBlock& block, bool helper)
    {
        // The memory of the rows ahead is asked for in stages (model, its
        // array of lines, their texts), so that the loads of several rows overlap.
        constexpr int Ahead = 8;
        const auto model = [&](int row) { return row < end ? FModels[row] : nullptr; };
        for (int row = begin; row < end; ++row) {
            PrefetchModel(model(row + 2 * Ahead));
            Locked(model(row + Ahead + Ahead / 2), helper, PrefetchLines);
            Locked(model(row + Ahead), helper, PrefetchTexts);
            Locked(model(row), helper, [&](const TTagList*) { buildKey(row, block); });
        }
    }

    // Runs `f` on a model, under its shared lock when `locked`; a row without
    // file runs it too (with null).
    template <class F>
    static void Locked(const TTagList* m, bool locked, F&& f)
    {
        if (m && locked) {
            std::shared_lock lock(m->Lock);
            f(m);
        } else {
            f(m);
        }
    }

    void buildKey(int row, TBlock& block)
    {
        THotKey& h = FHot[size_t(row)];
        h.row = row;
        const TTagList* m = FModels[row];
        if (!m) return;
        TColdKey& c = FCold[size_t(row)];
        enum { Tpos, Trck, Tsoa, Talb, FileName, Primary, Secondary, Count };
        QStringView v[Count];
        FReader.Read(*m, v);
        const int disc = IntBeforeSlash(v[Tpos], 65535);
        const int track = IntBeforeSlash(v[Trck], 65535);
        h.disc = quint32(disc);
        h.track = quint32(track);

        const TSortFieldView p = ColumnField(*m, FPrimary, v[Primary], disc, track, 96, FOptions, c.primaryStore);
        block.numeric = p.Numeric;
        h.group = p.Empty ? EmptyPrimary : HasValue;
        if (p.Numeric) {
            h.hi = p.Number;
            h.ranked = true;
        } else {
            c.primary = p.Text;
            h.ranked = RankPrefix(*FRanks, p.Text, h.hi, h.lo);
            if (!h.ranked) toArena(block, p.Text, h.hi, h.lo);
        }
        c.album = (v[Tsoa].isEmpty() ? v[Talb] : v[Tsoa]).left(64);
        h.albumEmpty = c.album.isEmpty();
        h.albumRanked = RankPrefix(*FRanks, c.album, h.albumHi, h.albumLo);
        if (!h.albumRanked) toArena(block, c.album, h.albumHi, h.albumLo);
        c.fileName = v[FileName];
        c.secondary = ColumnField(*m, FSecondary, v[Secondary], disc, track, 64, FOptions, c.secondaryStore);
    }

    // Copies a text into the block's arena: offset and length into hi and lo.
    static void toArena(TBlock& block, QStringView text, quint64& hi, quint64& lo)
    {
        hi = block.arena.size();
        lo = quint64(text.size());
        block.arena.insert(block.arena.end(), text.begin(), text.end());
    }

    QStringView fromArena(quint64 hi, quint64 lo) const { return QStringView(FArena.data() + hi, qsizetype(lo)); }

    int comparePrimary(const THotKey& a, const THotKey& b) const
    {
        if (a.ranked && b.ranked) {
            if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
            if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
            if (FNumeric) return 0;
            const QStringView x = FCold[size_t(a.row)].primary, y = FCold[size_t(b.row)].primary;
            return x.size() > PrefixLength || y.size() > PrefixLength ? CompareRankedFrom(*FRanks, x, y, PrefixLength) : 0;
        }
        return FCollator.compare(a.ranked ? FCold[size_t(a.row)].primary : fromArena(a.hi, a.lo),
                                 b.ranked ? FCold[size_t(b.row)].primary : fromArena(b.hi, b.lo));
    }

    int compareAlbum(const THotKey& a, const THotKey& b) const
    {
        // Files without album follow the albums.
        if (a.albumEmpty != b.albumEmpty) return a.albumEmpty ? 1 : -1;
        if (a.albumEmpty) return 0;
        if (a.albumRanked && b.albumRanked) {
            if (a.albumHi != b.albumHi) return a.albumHi < b.albumHi ? -1 : 1;
            if (a.albumLo != b.albumLo) return a.albumLo < b.albumLo ? -1 : 1;
            const QStringView x = FCold[size_t(a.row)].album, y = FCold[size_t(b.row)].album;
            return x.size() > PrefixLength || y.size() > PrefixLength ? CompareRankedFrom(*FRanks, x, y, PrefixLength) : 0;
        }
        return FCollator.compare(a.albumRanked ? FCold[size_t(a.row)].album : fromArena(a.albumHi, a.albumLo),
                                 b.albumRanked ? FCold[size_t(b.row)].album : fromArena(b.albumHi, b.albumLo));
    }

    int compareLast(const TColdKey& a, const TColdKey& b) const
    {
        if (a.fileName != b.fileName)
            if (const int c = FCollator.compare(a.fileName, b.fileName)) return c;
        const TSortFieldView& x = a.secondary;
        const TSortFieldView& y = b.secondary;
        if (x.Numeric) return Compare3(x.Number, y.Number);
        if (x.Empty != y.Empty) return x.Empty ? 1 : -1;
        return FCollator.compare(x.Text, y.Text);
    }

    // Rows equal in every field keep their order.
    bool less(const THotKey& a, const THotKey& b) const
    {
        if (a.group != b.group) return a.group < b.group;
        if (a.group == NoFile) return a.row < b.row;
        int c = a.group == HasValue ? comparePrimary(a, b) : 0;
        if (!c) c = compareAlbum(a, b);
        if (!c) c = Compare3(a.disc, b.disc);
        if (!c) c = Compare3(a.track, b.track);
        if (!c) c = compareLast(FCold[size_t(a.row)], FCold[size_t(b.row)]);
        return c ? c < 0 : a.row < b.row;
    }
};

} // namespace

QVector<int> SortOrder(const QVector<const TTagList*>& models, const TSortColumn& primary,
                       const TSortColumn& secondary, const TOptions& options)
{
    return TRowSorter(models, primary, secondary, options).Order();
}
