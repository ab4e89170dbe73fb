#include "model/filters/filteritems.h"

#include "model/framerelations.h"
#include "model/taglist.h"
#include "model/valuelookups.h"
#include "settings/options.h"

#include <QCollator>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <mutex>
#include <shared_mutex>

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

QStringList GetFilterValues(const TTagList& model, const QString& keys, const QString& baseKeys,
                            const TOptions& options, QStringList* baseValues)
{
    QStringList lines = splitLines(GetFirstValue(model, keys));
    if (keys.compare(QLatin1String("TCON"), Qt::CaseInsensitive) == 0)
        for (QString& l : lines) l = options.GenreToDisplay(l);
    if (lines.isEmpty()) return {QString()};
    if (lines.size() >= 2 && lines.size() < int(model.TrackCount)) lines.append(QString());
    lines = splitAtDelimiter(lines, options);
    if (baseValues) *baseValues = splitAtDelimiter(splitLines(GetFirstValue(model, baseKeys)), options);
    return lines;
}

QString FilterListItemText(const QString& value, const QStringList* baseValues, int j, const TOptions& options)
{
    const QString text = options.ApplySortIgnoreThe(value);
    if (!baseValues || j >= baseValues->size() || baseValues->at(j).isEmpty()) return text;
    const QString base = options.ApplySortIgnoreThe(baseValues->at(j));
    return base == text ? text : text + QLatin1Char('\t') + base;
}

namespace {

struct TBuildItem {
    QString Text;
    THandleList Files;
};

} // namespace

bool BuildFilterItems(const std::vector<TFilterSource>& files, const QString& key, const TOptions& options,
                      TFilterItems& items, const std::function<bool()>& stop)
{
    const auto stopped = [&stop] { return stop && stop(); };
    const QString keys = GetRelatedSortFrames(key);
    const QString baseKeys = GetSortBaseFrame(key);
    const bool withBase = !baseKeys.isEmpty();

    std::vector<TBuildItem> rows;
    QHash<QString, int> rowOfText;   // case-folded text -> row
    THandleList noValue;
    THandleList all;
    all.reserve(qsizetype(files.size()));
    QString lastText;
    int lastRow = -1;
    QStringList baseValues;

    for (const TFilterSource& f : files) {
        if (stopped()) return false;
        if (!f.Model || !f.Handle) continue;
        all.append(f.Handle);
        QStringList values;
        try {
            std::shared_lock lock(f.Model->Lock);
            values = GetFilterValues(*f.Model, keys, baseKeys, options, withBase ? &baseValues : nullptr);
        } catch (...) {
            continue;   // an unreadable file is listed under the all item only
        }
        for (int j = 0; j < values.size(); ++j) {
            if (values[j].isEmpty()) {
                if (noValue.isEmpty() || noValue.last() != f.Handle) noValue.append(f.Handle);
                continue;
            }
            const QString text = FilterListItemText(values[j], withBase ? &baseValues : nullptr, j, options);
            if (lastRow < 0 || text != lastText) {
                const QString folded = text.toCaseFolded();
                auto it = rowOfText.constFind(folded);
                if (it == rowOfText.constEnd()) {
                    rows.push_back({text, {}});
                    it = rowOfText.insert(folded, int(rows.size()) - 1);
                }
                lastRow = *it;
                lastText = text;
            }
            // A file's values come one after another, so a file already in the
            // item is its last entry.
            THandleList& list = rows[size_t(lastRow)].Files;
            if (list.isEmpty() || list.last() != f.Handle) list.append(f.Handle);
        }
    }
    if (stopped()) return false;

    // Sorted by the text as built (the sort value first for sort frames).
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    std::vector<QCollatorSortKey> sortKeys;
    sortKeys.reserve(rows.size());
    for (const TBuildItem& r : rows) sortKeys.push_back(collator.sortKey(r.Text));
    std::vector<int> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sortKeys[size_t(a)].compare(sortKeys[size_t(b)]) < 0; });

    items.clear();
    items.reserve(qsizetype(rows.size()) + 2);
    items.append({QString(), std::make_shared<const THandleList>(std::move(all))});
    for (int i : order) {
        TBuildItem& r = rows[size_t(i)];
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
    return true;
}

QList<int> DropFilterFile(TFilterItems& items, TNodeHandle file)
{
    QList<int> removed;
    bool changed = false;
    for (int i = 0; i < items.size(); ++i) {
        TFilterItem& item = items[i];
        if (!item.Files || !item.Files->contains(file)) continue;
        THandleList rest = *item.Files;
        rest.removeAll(file);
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
