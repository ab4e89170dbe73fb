// The row order of a fresh sort. Each row's key is built once, in one pass
// over its file's lines, without copying values (the lines stay as they are
// while the sort runs); large tables share that work among a few threads.
// Every text field (the primary text, the album, the file name, the text of
// the column sorted before) is then replaced by its rank among the distinct
// texts of that field: the texts are compared once per distinct text, not
// once per comparison of rows, and the rows are sorted by integers alone.
// A library's files share few albums and file names repeat from folder to
// folder, so there are far fewer distinct texts than rows.
#include "model/table/sortkeys.h"

#include "model/blockwork.h"
#include "platform/strutils.h"

#include "model/frames/tagframe.h"
#include "model/table/sortfields.h"
#include "model/taglist.h"
#include "model/valuelookups.h"

#include <QCollator>
#include <QHash>
#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <span>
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
    static constexpr int MaxNames = 10;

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
    // empty when no line has the name. A model whose lines are not made yet
    // gives its values from its record into `store` instead, and values[k]
    // views store[k] (true then): its lines are left unmade.
    bool Read(const TTagList& m, QStringView* values, QString* store) const
    {
        if (m.PeekValues(std::span(FNames, size_t(FCount)), std::span(store, size_t(FCount)))) {
            for (int k = 0; k < FCount; ++k) values[k] = store[k];
            return true;
        }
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
                const bool same = high < 0x80 && FAscii[k] ? SameText(name, FNames[k])
                                                             : name.compare(FNames[k], Qt::CaseInsensitive) == 0;
                if (!same) continue;
                values[k] = QStringView(line).mid(n + 1);
                pending &= ~(1u << k);
            }
        }
        return false;
    }

private:
    QStringView FNames[MaxNames];
    bool FAscii[MaxNames] = {};
    int FCount = 0;
    qsizetype FMaxLength = 0;

};

// Asking for the memory that reading a model's values touches: the model, its
// array of lines, and the lines' texts.
void PrefetchModel(const TTagList* m)
{
    if (m) __builtin_prefetch(m);
}

// A model whose lines are not made yet is read from its record (and asking
// for its lines would make them).
void PrefetchLines(const TTagList* m)
{
    if (!m || !m->LinesMade() || m->Count() == 0) return;
    const char* first = reinterpret_cast<const char*>(&(*m)[0]);
    const char* last = reinterpret_cast<const char*>(&(*m)[m->Count() - 1]);
    for (const char* p = first; p <= last; p += 64) __builtin_prefetch(p);
}

void PrefetchTexts(const TTagList* m)
{
    if (!m || !m->LinesMade()) return;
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

// The table of the collation's locale, built once per locale for the whole
// program (a thread asking while another builds it waits for that one); a
// table is never dropped, so its address holds.
const TAsciiRanks& AsciiRanksOf(const QCollator& collator)
{
    static std::mutex mutex;
    static QHash<QLocale, std::shared_ptr<const TAsciiRanks>> tables;
    const QLocale locale = collator.locale();
    const std::lock_guard lock(mutex);
    auto it = tables.find(locale);
    if (it == tables.end()) it = tables.insert(locale, std::make_shared<const TAsciiRanks>(BuildAsciiRanks(collator)));
    return **it;
}

// The collation of a sort's texts.
QCollator SortCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    return collator;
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

// ---- the keys --------------------------------------------------------------

enum : quint8 {
    NoFile = 0,        // a row without file: before every other
    HasValue = 1,
    EmptyPrimary = 2,  // an empty primary text: after every value
};

// A text of a field with its rank prefix (see RankPrefix).
struct TRankedText {
    QStringView text;
    quint64 hi = 0, lo = 0;
    bool ranked = false;
};

// The order of two texts under the collation, by the ranks of their
// characters when both texts have ranks.
int CompareTexts(const TAsciiRanks& ranks, const QCollator& collator, const TRankedText& a, const TRankedText& b)
{
    if (a.ranked && b.ranked) {
        if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
        if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
        return a.text.size() > PrefixLength || b.text.size() > PrefixLength
                   ? CompareRankedFrom(ranks, a.text, b.text, PrefixLength)
                   : 0;
    }
    return collator.compare(a.text, b.text);
}

// The distinct texts of one field in a block of rows, each once (spelled
// exactly alike), numbered in order of appearance.
class TDistinctTexts {
public:
    // `copy`: the text lives no longer than the call (a value read from a
    // record rather than a line); a text not seen before is kept as a copy.
    // `owner`, when given, holds `text` and may be taken instead of copied.
    quint32 Add(QStringView text, const TAsciiRanks& ranks, bool copy, QString* owner = nullptr)
    {
        const auto it = FIndex.constFind(text);
        if (it != FIndex.cend()) return *it;
        if (copy) {
            // A moved string keeps its text where it is.
            const bool whole = owner && text.data() == owner->constData() && text.size() == owner->size();
            FCopies.push_back(whole ? std::move(*owner) : text.toString());
            text = FCopies.back();
        }
        TRankedText t;
        t.text = text;
        t.ranked = RankPrefix(ranks, text, t.hi, t.lo);
        const quint32 n = quint32(FTexts.size());
        FTexts.push_back(t);
        FIndex.insert(text, n);
        return n;
    }
    const std::vector<TRankedText>& Texts() const { return FTexts; }

private:
    QHash<QStringView, quint32> FIndex;
    std::vector<TRankedText> FTexts;
    std::vector<QString> FCopies;
};

// Whether `view` lies in `text`'s characters.
bool Within(QStringView view, const QString& text)
{
    return !text.isEmpty() && view.data() >= text.constData() && view.data() <= text.constData() + text.size();
}

// The text fields of a row key, in the order of TRowKey::text.
enum TTextField { PrimaryText, AlbumText, FileNameText, SecondaryText, TextFields };

// What the sort compares. Text fields hold first the number of their text
// among the texts of its block, then among every block's texts, and last its rank.
struct TRowKey {
    quint64 primary = 0;     // the primary number or text
    quint64 secondary = 0;   // the number or text of the column sorted before
    quint64 album = 0;
    quint64 fileName = 0;
    quint32 disc = 0, track = 0;
    qint32 row = 0;
    quint8 group = NoFile;
    bool albumEmpty = false;       // files without album follow the albums
    bool secondaryEmpty = false;   // an empty text of the column sorted before: after every value
    bool secondaryText = false;    // the column sorted before has a text (ranked) rather than a number
    bool primaryText = false;      // the primary field has a text (ranked) rather than a number

    // The field's text number, or null for a row without that text.
    quint64* text(TTextField f)
    {
        if (group == NoFile) return nullptr;
        switch (f) {
        case PrimaryText: return primaryText ? &primary : nullptr;
        case AlbumText: return albumEmpty ? nullptr : &album;
        case FileNameText: return &fileName;
        case SecondaryText: return secondaryText && !secondaryEmpty ? &secondary : nullptr;
        default: return nullptr;
        }
    }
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
               const TOptions& options, QString* albumKeys, const std::atomic<bool>* stop)
        : FModels(models), FPrimary(primary), FSecondary(secondary), FOptions(options),
          FPrimaryKey(primary.Frame ? FrameDisplayName(*primary.Frame) : QString()),
          FSecondaryKey(secondary.Frame ? FrameDisplayName(*secondary.Frame) : QString()), FAlbumKeys(albumKeys),
          FReader({u"TPOS", u"TRCK", u"TSOA", u"TALB", u"File_Name", FPrimaryKey, FSecondaryKey, u"TPE2", u"TSO2"}),
          FKeys(size_t(models.size())), FStop(stop)
    {
        FRanks = &AsciiRanksOf(FCollator);
    }

    QVector<int> Order()
    {
        const qsizetype n = FModels.size();
        buildKeys();
        if (stopped()) return {};
        sortKeys();
        QVector<int> order(n);
        for (qsizetype i = 0; i < n; ++i) order[i] = FKeys[size_t(i)].row;
        return order;
    }

private:
    const QVector<const TTagList*>& FModels;
    const TSortColumn& FPrimary;
    const TSortColumn& FSecondary;
    const TOptions& FOptions;
    const QString FPrimaryKey, FSecondaryKey;
    QString* const FAlbumKeys;   // a key per model, when asked for
    const TValueReader FReader;
    QCollator FCollator = SortCollator();
    const TAsciiRanks* FRanks = nullptr;
    std::vector<TRowKey> FKeys;
    // Set for a sort off the main thread (see SortOrder).
    const std::atomic<bool>* const FStop;

    // The keys of a block of rows, built by one thread, with the distinct
    // texts of its rows; the blocks' texts are joined when all are done.
    // Blocks of 512 to 4,096 rows: a table of a few thousand files is
    // shared among a few threads too (reading a value from a file's cache
    // record costs a few microseconds), a large one is cut into no more
    // blocks than joining their texts repays.
    const int BlockRows = BlockRowsFor(int(FModels.size()), 512, 4096);
    struct TBlock {
        TDistinctTexts texts[TextFields];
    };

    // Builds every row's key, large tables on a few threads (ForEachBlock).
    void buildKeys()
    {
        const int n = int(FModels.size());
        std::vector<TBlock> results(static_cast<size_t>(BlockCount(n, BlockRows)));
        ForEachBlock(n, BlockRows, [&](int b, int begin, int end, bool helper) {
            buildBlock(begin, end, results[size_t(b)], helper);
        });
        if (stopped()) return;
        for (int f = 0; f < TextFields; ++f) rankField(TTextField(f), results);
        // Each block's texts are let go by a thread of their own: tens of
        // thousands of them took the caller a millisecond or two.
        ForEachBlock(int(results.size()), 1, [&](int b, int, int, bool) { results[size_t(b)] = TBlock(); });
    }

    bool stopped() const { return FStop && FStop->load(std::memory_order_relaxed); }

    // The fewest keys a thread sorts as a block of its own.
    static constexpr int kLeastSortBlock = 8192;

    // Sorts the keys: a large table's blocks each on a thread, then merged
    // in pairs (the pairs of a round on several threads). Keys differ at
    // least in their row, so every way of sorting gives the same order.
    void sortKeys()
    {
        const auto before = [](const TRowKey& a, const TRowKey& b) { return less(a, b); };
        const int n = int(FKeys.size());
        // Row keys are cheap to compare: a few thousand sort on the caller
        // in a quarter of a millisecond, where handing blocks to the helpers
        // and merging them took 0.3 to 2.5 ms.
        const int blockRows = std::max(BlockRows, kLeastSortBlock);
        ForEachBlock(n, blockRows, [&](int, int begin, int end, bool) {
            std::sort(FKeys.begin() + begin, FKeys.begin() + end, before);
        });
        if (n <= blockRows) return;
        std::vector<TRowKey> other(FKeys.size());
        std::vector<TRowKey>* from = &FKeys;
        std::vector<TRowKey>* to = &other;
        for (qint64 width = blockRows; width < n; width *= 2) {
            ForEachBlock(BlockCount(n, int(2 * width)), 1, [&](int pair, int, int, bool) {
                const qint64 begin = pair * 2 * width;
                const qint64 middle = std::min<qint64>(n, begin + width), end = std::min<qint64>(n, begin + 2 * width);
                std::merge(from->begin() + begin, from->begin() + middle, from->begin() + middle, from->begin() + end,
                           to->begin() + begin, before);
            });
            std::swap(from, to);
        }
        if (from != &FKeys) FKeys.swap(*from);
    }

    // Replaces the block numbers of a text field by the texts' ranks: the
    // texts of every block sorted together (a text in several blocks is there
    // several times), texts the collation holds equal sharing one rank.
    void rankField(TTextField field, const std::vector<TBlock>& blocks)
    {
        std::vector<size_t> first(blocks.size() + 1, 0);   // the index of each block's first text
        for (size_t b = 0; b < blocks.size(); ++b) first[b + 1] = first[b] + blocks[b].texts[field].Texts().size();
        std::vector<const TRankedText*> texts;
        texts.reserve(first.back());
        for (const TBlock& b : blocks)
            for (const TRankedText& t : b.texts[field].Texts()) texts.push_back(&t);
        const auto compare = [this, &texts](quint32 a, quint32 b) {
            return CompareTexts(*FRanks, FCollator, *texts[a], *texts[b]);
        };
        std::vector<quint32> order(texts.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = quint32(i);
        // A merge sort stays within the array even should a collation not be a strict order.
        std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return compare(a, b) < 0; });
        std::vector<quint32> rank(texts.size());
        quint32 r = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && compare(order[i - 1], order[i]) != 0) ++r;
            rank[order[i]] = r;
        }
        for (size_t row = 0; row < FKeys.size(); ++row)
            if (quint64* id = FKeys[row].text(field)) *id = rank[first[row / BlockRows] + size_t(*id)];
    }

    void buildBlock(int begin, int end, TBlock& block, bool helper)
    {
        // The memory of the rows ahead is asked for in stages (model, its
        // array of lines, their texts), so that the loads of several rows overlap.
        constexpr int Ahead = 8;
        const auto model = [&](int row) { return row < end ? FModels[row] : nullptr; };
        // Off the main thread every thread reads under the models' locks.
        const bool locked = helper || FStop != nullptr;
        for (int row = begin; row < end; ++row) {
            if (stopped()) return;
            PrefetchModel(model(row + 2 * Ahead));
            // A model read from its record has no lines to ask for (its
            // record is read under the lock anyway).
            if (const TTagList* m = model(row + Ahead + Ahead / 2); m && m->LinesMade()) Locked(m, locked, PrefetchLines);
            if (const TTagList* m = model(row + Ahead); m && m->LinesMade()) Locked(m, locked, PrefetchTexts);
            Locked(model(row), locked, [&](const TTagList*) { buildKey(row, block); });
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
        TRowKey& k = FKeys[size_t(row)];
        k.row = row;
        const TTagList* m = FModels[row];
        if (!m) return;
        enum { Tpos, Trck, Tsoa, Talb, FileName, Primary, Secondary, Tpe2, Tso2, Count };
        QStringView v[Count];
        QString peeked[Count];
        // The values view `peeked`, or else the model's lines; off the main
        // thread the lines may change once the lock is let go, so texts kept
        // for the ranks are copies then.
        const bool copy = FReader.Read(*m, v, peeked) || FStop != nullptr;
        if (FAlbumKeys) FAlbumKeys[row] = AlbumKeyOf(v[Tpe2], v[Tso2], v[Talb]);
        const int disc = IntBeforeSlash(v[Tpos], 65535);
        const int track = IntBeforeSlash(v[Trck], 65535);
        k.disc = quint32(disc);
        k.track = quint32(track);

        // Texts built for the sort (articles moved, genres named, the status
        // mark) live in these for the call only: a text not seen before is
        // taken into the block's texts.
        QString built[2];
        const TSortFieldView p = ColumnField(*m, FPrimary, v[Primary], disc, track, 96, FOptions, built[0]);
        k.group = p.Empty ? EmptyPrimary : HasValue;
        if (p.Numeric) k.primary = p.Number;
        else if (!p.Empty) {
            k.primaryText = true;
            k.primary = block.texts[PrimaryText].Add(p.Text, *FRanks, copy || Within(p.Text, built[0]), &built[0]);
        }
        const QStringView album = (v[Tsoa].isEmpty() ? v[Talb] : v[Tsoa]).left(64);
        k.albumEmpty = album.isEmpty();
        if (!k.albumEmpty) k.album = block.texts[AlbumText].Add(album, *FRanks, copy);
        // A file name peeked is made for this call: it is taken, not copied.
        k.fileName = block.texts[FileNameText].Add(v[FileName], *FRanks, copy, &peeked[FileName]);
        const TSortFieldView sec = ColumnField(*m, FSecondary, v[Secondary], disc, track, 64, FOptions, built[1]);
        if (sec.Numeric) {
            k.secondary = sec.Number;
        } else {
            k.secondaryText = true;
            k.secondaryEmpty = sec.Empty;
            if (!sec.Empty)
                k.secondary = block.texts[SecondaryText].Add(sec.Text, *FRanks, copy || Within(sec.Text, built[1]), &built[1]);
        }
    }

    // Rows equal in every field keep their order.
    static bool less(const TRowKey& a, const TRowKey& b)
    {
        if (a.group != b.group) return a.group < b.group;
        if (a.group == NoFile) return a.row < b.row;
        if (a.group == HasValue && a.primary != b.primary) return a.primary < b.primary;
        if (a.albumEmpty != b.albumEmpty) return b.albumEmpty;
        if (a.album != b.album) return a.album < b.album;
        if (a.disc != b.disc) return a.disc < b.disc;
        if (a.track != b.track) return a.track < b.track;
        if (a.fileName != b.fileName) return a.fileName < b.fileName;
        if (a.secondaryEmpty != b.secondaryEmpty) return b.secondaryEmpty;
        if (a.secondary != b.secondary) return a.secondary < b.secondary;
        return a.row < b.row;
    }
};

} // namespace

QVector<int> SortOrder(const QVector<const TTagList*>& models, const TSortColumn& primary,
                       const TSortColumn& secondary, const TOptions& options, QVector<QString>* albumKeys,
                       const std::atomic<bool>* stop)
{
    QString* keys = nullptr;
    if (albumKeys) {
        *albumKeys = QVector<QString>(models.size());
        keys = albumKeys->data();   // taken once: the threads write their rows' keys into it
    }
    return TRowSorter(models, primary, secondary, options, keys, stop).Order();
}

void PrepareSortOrder()
{
    const QCollator collator = SortCollator();
    AsciiRanksOf(collator);
}
