#include "model/filters/filteritems.h"
#include "model/filters/filterrows.h"

#include "model/blockwork.h"

#include "model/framerelations.h"
#include "model/taglist.h"
#include "model/valuelookups.h"
#include "common/propercase.h"
#include "settings/options.h"

#include <QCollator>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

const QString FilterNoValueText = QStringLiteral("(未定義)");

QString FilterAllItemText(int count)
{
    return QStringLiteral(" すべて") + QStringLiteral("(%1項目)").arg(count);
}

bool IsFilterAllItem(int index) { return index == 0; }

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Lines of a text at CR LF, LF or CR; an empty text has none. Empty lines
// between and after separators count: "A;" split at the delimiter is A and "".
QStringList splitLines(const QString& text)
{
    if (text.isEmpty()) return {};
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) return {text};
    QString t = text;
    t.replace(kCrLf, QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

QStringList splitAtDelimiter(const QStringList& lines, const TOptions& options)
{
    if (lines.size() == 1 && (options.Delimiter.isEmpty() || !lines[0].contains(options.Delimiter))) return lines;
    return splitLines(options.ReplaceDelimiterWith(lines.join(kCrLf), kCrLf));
}

} // namespace

namespace {

// The values of a file from the first value of its keys (see GetFilterValues).
QStringList filterValuesOf(const QString& value, bool genre, int trackCount, const TOptions& options)
{
    QStringList lines = splitLines(value);
    if (genre)
        for (QString& l : lines) l = options.GenreToDisplay(l);
    if (lines.isEmpty()) return {QString()};
    if (lines.size() >= 2 && lines.size() < trackCount) lines.append(QString());
    return splitAtDelimiter(lines, options);
}

QStringList baseValuesOf(const QString& value, const TOptions& options)
{
    return splitAtDelimiter(splitLines(value), options);
}

bool isGenreKey(const QString& keys) { return keys.compare(QLatin1String("TCON"), Qt::CaseInsensitive) == 0; }

} // namespace

QStringList GetFilterValues(const TTagList& model, const QString& keys, const QString& baseKeys,
                            const TOptions& options, QStringList* baseValues)
{
    const QStringList values = filterValuesOf(GetFirstValue(model, keys), isGenreKey(keys), model.TrackCount, options);
    if (baseValues) *baseValues = baseValuesOf(GetFirstValue(model, baseKeys), options);
    return values;
}

QString FilterListItemText(const QString& value, const QStringList* baseValues, int j, const TOptions& options)
{
    const QString text = options.ApplySortIgnoreThe(value);
    if (!baseValues || j >= baseValues->size() || baseValues->at(j).isEmpty()) return text;
    const QString base = options.ApplySortIgnoreThe(baseValues->at(j));
    return base == text ? text : text + QLatin1Char('\t') + base;
}

namespace {

// The keys of a build (several lists built in one pass: a key and its base
// keys for each), split at "|" once, found in each model in one pass over its
// lines. Values are views into the model's lines, valid while the caller holds
// the model's lock; a model whose lines are not made yet gives them from its
// record in one reading of it, leaving its lines unmade (valid until the next
// Read).
class TKeyValues {
public:
    explicit TKeyValues(const std::vector<std::pair<QString, QString>>& keySets)
    {
        for (const auto& [keys, baseKeys] : keySets) {
            FKeys.push_back(add(keys));
            FBaseKeys.push_back(add(baseKeys));
        }
        FViews.assign(FNames.begin(), FNames.end());
        FIndexes.resize(FViews.size());
        FPeeked.resize(FViews.size());
    }
    void Read(const TTagList& model)
    {
        FModel = &model;
        FFromRecord = model.PeekValues(FViews, FPeeked);
        if (!FFromRecord) model.IndexOfNames(FViews, FIndexes);
    }
    // The first non-empty value of set k's keys (GetFirstValue), and of its base keys.
    QStringView Value(size_t k) const { return firstValue(FKeys[k]); }
    QStringView BaseValue(size_t k) const { return firstValue(FBaseKeys[k]); }

private:
    QStringList FNames;            // each name once
    std::vector<std::vector<int>> FKeys, FBaseKeys;   // per set, the names of its keys in their order
    std::vector<QStringView> FViews;
    std::vector<int> FIndexes;
    std::vector<QString> FPeeked;   // the values read from a record
    bool FFromRecord = false;
    const TTagList* FModel = nullptr;

    std::vector<int> add(const QString& keys)
    {
        std::vector<int> out;
        if (keys.isEmpty()) return out;
        for (const QString& k : keys.split(QLatin1Char('|'))) {
            if (k.isEmpty()) continue;
            qsizetype i = FNames.indexOf(k);
            if (i < 0) {
                i = FNames.size();
                FNames.append(k);
            }
            out.push_back(int(i));
        }
        return out;
    }
    QStringView firstValue(const std::vector<int>& names) const
    {
        for (int k : names) {
            if (FFromRecord) {
                if (!FPeeked[size_t(k)].isEmpty()) return FPeeked[size_t(k)];
                continue;
            }
            const int i = FIndexes[size_t(k)];
            if (i < 0) continue;
            const QStringView v = QStringView((*FModel)[i]).mid(FViews[size_t(k)].size() + 1);
            if (!v.isEmpty()) return v;
        }
        return {};
    }
};

// A value that is one line without the delimiter is its own only value: the
// common case, taken without copies. Others go through GetFilterValues' rules.
bool isSingleValue(QStringView v, const QString& delimiter)
{
    const char16_t first = delimiter.isEmpty() ? u'\n' : delimiter[0].unicode();
    bool delimiterStart = false;
    for (QChar ch : v) {
        const char16_t c = ch.unicode();
        if (c == u'\n' || c == u'\r') return false;
        if (c == first) delimiterStart = true;
    }
    return !delimiterStart || !v.contains(delimiter);
}

// The values of one file as views into its model's line or into `storage`.
void viewValues(QStringView value, bool genre, int trackCount, const TOptions& options, QStringList& storage,
                std::vector<QStringView>& out)
{
    out.clear();
    if (!genre && isSingleValue(value, options.Delimiter)) {
        out.push_back(value);
        return;
    }
    storage = filterValuesOf(value.toString(), genre, trackCount, options);
    out.assign(storage.begin(), storage.end());
}

void viewBaseValues(QStringView value, const TOptions& options, QStringList& storage, std::vector<QStringView>& out)
{
    out.clear();
    if (isSingleValue(value, options.Delimiter)) {
        if (!value.isEmpty()) out.push_back(value);
        return;
    }
    storage = baseValuesOf(value.toString(), options);
    out.assign(storage.begin(), storage.end());
}

// The length of the leading article the option passes over (0: none, or no rule).
qsizetype articleLength(QStringView text, const TOptions& options)
{
    const bool rule = options.SortIgnoreThe == stIgnore || options.SortIgnoreThe == stMoveToEnd;
    return rule ? LeadingArticleLength(text) : 0;
}

// ApplySortIgnoreThe of `text`, appended to `out`.
void appendSortIgnoreThe(QString& out, QStringView text, const TOptions& options)
{
    const qsizetype article = articleLength(text, options);
    if (!article) out += text;
    else if (options.SortIgnoreThe == stIgnore) out += text.mid(article);
    else AppendArticleMovedToEnd(out, text, article);
}

// FilterListItemText: the value itself when neither the article option nor
// a different base value changes it, else built in `text` (`base` is scratch).
QStringView itemText(QStringView value, const std::vector<QStringView>* baseValues, size_t j,
                     const TOptions& options, QString& text, QString& base)
{
    const QStringView b = baseValues && j < baseValues->size() ? (*baseValues)[j] : QStringView();
    if (!articleLength(value, options) && (b.isEmpty() || (b == value && !articleLength(b, options)))) return value;
    text.resize(0);
    appendSortIgnoreThe(text, value, options);
    if (b.isEmpty()) return text;
    base.resize(0);
    appendSortIgnoreThe(base, b, options);
    if (base != text) {
        text += QLatin1Char('\t');
        text += base;
    }
    return text;
}

} // namespace

namespace {

// What a build reads of each file for one filter key.
struct TKeyRead {
    QString keys, baseKeys;
    bool withBase = false, genre = false;

    explicit TKeyRead(const QString& key)
        : keys(GetRelatedSortFrames(key)), baseKeys(GetSortBaseFrame(key)), withBase(!baseKeys.isEmpty()),
          genre(isGenreKey(keys))
    {
    }
};

// The rows of one block of files for one key: its distinct item texts with
// their files, and its files without value, both in the files' order.
struct TFilterBlock {
    TFilterRows rows;
    THandleList noValue;
};

// Reads the values of one file for one key into `block`; the caller holds the
// model's lock and has read its values (`values`, set `k` for this key).
class TKeyReader {
public:
    explicit TKeyReader(const TKeyRead& key) : FKey(key) {}

    void Read(const TFilterSource& f, const TKeyValues& values, size_t k, const TOptions& options, TFilterBlock& block)
    {
        viewValues(values.Value(k), FKey.genre, f.Model->TrackCount, options, FStorage, FValues);
        if (FKey.withBase && !(FValues.size() == 1 && FValues[0].isEmpty()))
            viewBaseValues(values.BaseValue(k), options, FBaseStorage, FBaseValues);
        else FBaseValues.clear();
        for (size_t j = 0; j < FValues.size(); ++j) {
            if (FValues[j].isEmpty()) {
                if (block.noValue.isEmpty() || block.noValue.last() != f.Handle) block.noValue.append(f.Handle);
                continue;
            }
            const QStringView text =
                itemText(FValues[j], FKey.withBase ? &FBaseValues : nullptr, j, options, FText, FBase);
            block.rows.AddFile(block.rows.RowOf(text), f.Handle);
        }
    }

private:
    const TKeyRead& FKey;
    // Scratch space reused for every file, so that a text is copied only
    // for a value not seen before.
    QStringList FStorage, FBaseStorage;
    std::vector<QStringView> FValues, FBaseValues;
    QString FText, FBase;
};

// Reads files [begin, end) for every key (blocks[k] for key k): each model
// is read once for all keys while its lines are at hand. False when stopped.
bool ReadFilterBlock(const std::vector<TFilterSource>& files, int begin, int end, const std::vector<TKeyRead>& keys,
                     const TOptions& options, std::vector<TFilterBlock>& blocks, const std::function<bool()>& stopped)
{
    std::vector<TKeyReader> readers(keys.begin(), keys.end());
    std::vector<std::pair<QString, QString>> keySets;
    for (const TKeyRead& k : keys) keySets.emplace_back(k.keys, k.baseKeys);
    TKeyValues values(keySets);
    for (int i = begin; i < end; ++i) {
        const TFilterSource& f = files[size_t(i)];
        if (stopped()) return false;
        if (!f.Model || !f.Handle) continue;
        std::shared_lock lock(f.Model->Lock);
        try {
            values.Read(*f.Model);   // every key's values at once
        } catch (...) {
            continue;   // an unreadable file is listed under the all item only
        }
        for (size_t k = 0; k < readers.size(); ++k) {
            try {
                readers[k].Read(f, values, k, options, blocks[k]);
            } catch (...) {
                continue;
            }
        }
    }
    return true;
}

// The items of one key from its blocks' rows, joined in the files' order:
// each text keeps the spelling met first and its files their order.
void MakeItems(std::vector<TFilterBlock*> blocks, const THandleList& all, bool withBase, TFilterItems& items)
{
    TFilterRows rows;
    THandleList noValue;
    for (TFilterBlock* b : blocks) {
        rows.Append(std::move(b->rows));
        noValue.append(b->noValue);
    }

    // Sorted by the text as built (the sort value first for sort frames).
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    std::vector<QCollatorSortKey> sortKeys;
    sortKeys.reserve(rows.Rows().size());
    // Keys of the case-folded texts: the collation ignores case anyway, but
    // its keys under the C locale compare the bytes of the text as given.
    for (const TFilterRows::TRow& r : rows.Rows()) sortKeys.push_back(collator.sortKey(r.Folded));
    std::vector<int> order(rows.Rows().size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sortKeys[size_t(a)].compare(sortKeys[size_t(b)]) < 0; });

    items.clear();
    items.reserve(qsizetype(rows.Rows().size()) + 2);
    items.append({QString(), std::make_shared<const THandleList>(all)});
    for (int i : order) {
        TFilterRows::TRow& r = rows.Rows()[size_t(i)];
        QString text = r.Text;
        if (withBase) {
            const qsizetype tab = text.indexOf(QLatin1Char('\t'));
            if (tab >= 0 && text.indexOf(QLatin1Char('\t'), tab + 1) < 0)
                text = text.mid(tab + 1) + QLatin1Char('\t') + text.left(tab);
        }
        items.append({text, std::make_shared<const THandleList>(std::move(r.Files))});
    }
    if (!noValue.isEmpty()) items.append({FilterNoValueText, std::make_shared<const THandleList>(std::move(noValue))});
    items[0].Text = FilterAllItemText(int(items.size()) - 1);
}

} // namespace

bool BuildFilterItems(const std::vector<TFilterSource>& files, const QString& key, const TOptions& options,
                      TFilterItems& items, const std::function<bool()>& stop)
{
    std::vector<TFilterItems> lists;
    if (!BuildFilterItemsOfKeys(files, {key}, options, lists, stop)) return false;
    items = std::move(lists[0]);
    return true;
}

bool BuildFilterItemsOfKeys(const std::vector<TFilterSource>& files, const QStringList& keys,
                            const TOptions& options, std::vector<TFilterItems>& lists,
                            const std::function<bool()>& stop)
{
    const auto stopped = [&stop] { return stop && stop(); };
    std::vector<TKeyRead> reads;
    for (const QString& k : keys) reads.emplace_back(k);

    THandleList all;
    all.reserve(qsizetype(files.size()));
    for (const TFilterSource& f : files)
        if (f.Model && f.Handle) all.append(f.Handle);
    // Blocks of files read on a few threads (blocks[block][key]).
    const int count = int(files.size());
    const int BlockFiles = BlockRowsFor(count, 512, 2048);
    std::vector<std::vector<TFilterBlock>> blocks(size_t(BlockCount(count, BlockFiles)),
                                                  std::vector<TFilterBlock>(reads.size()));
    std::atomic<bool> halted{false};
    ForEachBlock(count, BlockFiles, [&](int b, int begin, int end, bool) {
        if (!ReadFilterBlock(files, begin, end, reads, options, blocks[size_t(b)], stopped)) halted = true;
    });
    if (halted || stopped()) return false;
    lists.assign(reads.size(), TFilterItems());
    for (size_t k = 0; k < reads.size(); ++k) {
        std::vector<TFilterBlock*> ofKey;
        for (std::vector<TFilterBlock>& b : blocks) ofKey.push_back(&b[k]);
        MakeItems(std::move(ofKey), all, reads[k].withBase, lists[k]);
    }
    return true;
}

QList<int> DropFilterFile(TFilterItems& items, TNodeHandle file) { return DropFilterFiles(items, {file.Id}); }

QList<int> DropFilterFiles(TFilterItems& items, const QSet<quint64>& files)
{
    QList<int> removed;
    bool changed = false;
    if (files.isEmpty()) return removed;
    const auto gone = [&files](const TNodeHandle& h) { return files.contains(h.Id); };
    for (int i = 0; i < items.size(); ++i) {
        TFilterItem& item = items[i];
        if (!item.Files || std::none_of(item.Files->cbegin(), item.Files->cend(), gone)) continue;
        THandleList rest = *item.Files;
        rest.removeIf(gone);
        changed = true;
        if (rest.isEmpty() && !IsFilterAllItem(i)) removed << i;
        item.Files = std::make_shared<const THandleList>(std::move(rest));
    }
    for (qsizetype k = removed.size() - 1; k >= 0; --k) items.removeAt(removed[k]);
    if (changed && !items.isEmpty()) items[0].Text = FilterAllItemText(int(items.size()) - 1);
    return removed;
}

THandleList CollectSelectedFiles(const TFilterItems& items, const QList<int>& selected)
{
    THandleList out;
    QSet<quint64> seen;
    for (int i : selected) {
        if (i < 0 || i >= items.size() || !items[i].Files) continue;
        if (i == 0) {
            // The all item holds every input file; what came before is part of it.
            return *items[0].Files;
        }
        for (const TNodeHandle& h : *items[i].Files)
            if (!seen.contains(h.Id)) {
                seen.insert(h.Id);
                out.append(h);
            }
    }
    return out;
}
