#include "platform/stringlist.h"
#include "platform/exceptions.h"
#include "platform/strutils.h"
#include "platform/textfile.h"

#include <algorithm>

TStringList& TStringList::operator=(const TStringList& other)
{
    if (this != &other) {
        fill();   // lines still to be made would otherwise come back over the copy
        copyFrom(other);
    }
    return *this;
}

void TStringList::copyFrom(const TStringList& other)
{
    other.fill();
    FItems = other.FItems;
    FSorted = other.FSorted;
    FCaseSensitive = other.FCaseSensitive;
    FNameIndex = other.FNameIndex;
    NameValueSeparator = other.NameValueSeparator;
    Delimiter = other.Delimiter;
    QuoteChar = other.QuoteChar;
    StrictDelimiter = other.StrictDelimiter;
    Duplicates = other.Duplicates;
}

void TStringList::checkIndex(int index) const
{
    fill();
    if (index < 0 || index >= FItems.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

const QString& TStringList::operator[](int index) const
{
    checkIndex(index);
    return FItems[index].s;
}

void TStringList::SetStrings(int index, const QString& s)
{
    if (FSorted) throw EListError(QStringLiteral("Operation not allowed on sorted list"));
    checkIndex(index);
    FItems[index].s = s;
    dropNameIndex();
}

void* TStringList::Objects(int index) const
{
    checkIndex(index);
    return FItems[index].obj;
}

void TStringList::SetObjects(int index, void* obj)
{
    checkIndex(index);
    FItems[index].obj = obj;
}

int TStringList::AddObject(const QString& s, void* obj)
{
    int index;
    if (!FSorted) {
        index = Count();
    } else if (Find(s, index)) {
        switch (Duplicates) {
        case dupIgnore: return index;
        case dupError: throw EListError(QStringLiteral("String list does not allow duplicates"));
        case dupAccept: break;
        }
    }
    insertItem(index, s, obj);
    return index;
}

void TStringList::insertItem(int index, const QString& s, void* obj)
{
    fill();
    if (index == FItems.size()) {
        FItems.append(Item{s, obj});
        if (nameIndexUsable()) indexLine(index);
        return;
    }
    FItems.insert(index, Item{s, obj});
    dropNameIndex();
}

void TStringList::AddStrings(const TStringList& other)
{
    other.fill();
    // Into an empty list under the same rules the lines are shared and the
    // other list's name index comes along: a list started from a template
    // (every file read starts from the same lines) need not hash them again.
    if (Count() == 0 && !FSorted && other.nameIndexUsable() && other.NameValueSeparator == NameValueSeparator &&
        other.FCaseSensitive == FCaseSensitive) {
        FItems = other.FItems;
        FNameIndex.cells = other.FNameIndex.cells;
        FNameIndex.used = other.FNameIndex.used;
        FNameIndex.separator = NameValueSeparator;
        FNameIndex.caseSensitive = FCaseSensitive;
        FNameIndex.valid = true;
        return;
    }
    for (const auto& it : other.FItems) AddObject(it.s, it.obj);
}

void TStringList::AddStrings(const QStringList& other)
{
    for (const auto& s : other) Add(s);
}

void TStringList::InsertObject(int index, const QString& s, void* obj)
{
    if (FSorted) throw EListError(QStringLiteral("Operation not allowed on sorted list"));
    if (index < 0 || index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    insertItem(index, s, obj);
}

void TStringList::Delete(int index)
{
    checkIndex(index);
    FItems.removeAt(index);
    dropNameIndex();
}

void TStringList::Clear()
{
    fill();
    FItems.clear();
    dropNameIndex();
}

void TStringList::Exchange(int a, int b)
{
    checkIndex(a);
    checkIndex(b);
    std::swap(FItems[a], FItems[b]);
    dropNameIndex();
}

void TStringList::Move(int from, int to)
{
    if (from == to) return;
    checkIndex(from);
    checkIndex(to);
    const Item it = FItems[from];
    FItems.removeAt(from);
    FItems.insert(to, it);
    dropNameIndex();
}

void TStringList::Assign(const TStringList& other) { *this = other; }

bool TStringList::Equals(const TStringList& other) const
{
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].s != other.FItems[i].s) return false;
    return true;
}

int TStringList::CompareStrings(const QString& a, const QString& b) const
{
    return FCaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

// Equality under this list's case rule. Cheaper than a collating comparison,
// which only sorting needs.
bool TStringList::sameString(QStringView a, QStringView b) const
{
    return a.compare(b, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

bool TStringList::sameName(QStringView a, QStringView b) const
{
    // Names are nearly always ASCII: compare those characters directly and
    // leave the full Unicode comparison to texts that hold other characters.
    if (a.size() != b.size()) return false;   // folding keeps lengths
    if (!FCaseSensitive) {
        const QChar* pa = a.data();
        const QChar* pb = b.data();
        for (qsizetype i = 0, n = a.size(); i < n; ++i) {
            const char16_t ca = pa[i].unicode(), cb = pb[i].unicode();
            // Equal characters are skipped (beyond ASCII too, as in MP4 item
            // names), except the first half of a pair, which folds with its second.
            if (ca == cb && !QChar::isHighSurrogate(ca)) continue;
            if (ca >= 0x80 || cb >= 0x80) return sameString(a.mid(i), b.mid(i));
            const auto lower = [](char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c; };
            if (lower(ca) != lower(cb)) return false;
        }
        return true;
    }
    return sameString(a, b);
}

int TStringList::IndexOf(const QString& s) const
{
    if (FSorted) {
        int i;
        return Find(s, i) ? i : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (sameString(FItems[i].s, s)) return i;
    return -1;
}

int TStringList::IndexOfObject(const void* obj) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].obj == obj) return i;
    return -1;
}

int TStringList::IndexOfName(QStringView name) const
{
    // A line's name is the text before its first separator, so only a line
    // with the separator right after name.size() characters can match (a name
    // holding the separator matches no line). Testing that first spares the
    // scan for the separator and the comparison of every other line.
    fill();
    const qsizetype n = name.size();
    if (name.contains(NameValueSeparator)) return -1;
    if (nameIndexUsable()) return indexedName(name);
    for (int i = 0; i < Count(); ++i) {
        const QString& s = FItems[i].s;
        if (s.size() > n && s.at(n) == NameValueSeparator && sameName(QStringView(s).left(n), name)) return i;
    }
    return -1;
}

void TStringList::IndexOfNames(std::span<const QStringView> names, std::span<int> indexes) const
{
    fill();
    if (nameIndexUsable()) {
        for (size_t k = 0; k < names.size(); ++k)
            indexes[k] = names[k].contains(NameValueSeparator) ? -1 : indexedName(names[k]);
        return;
    }
    // -2 marks a name still wanted; a name holding the separator names no line.
    int wanted = 0;
    for (size_t k = 0; k < names.size(); ++k) {
        indexes[k] = names[k].contains(NameValueSeparator) ? -1 : -2;
        if (indexes[k] == -2) ++wanted;
    }
    for (int i = 0; i < Count() && wanted > 0; ++i) {
        const QString& s = FItems[i].s;
        for (size_t k = 0; k < names.size(); ++k) {
            const qsizetype n = names[k].size();
            if (indexes[k] != -2 || s.size() <= n || s.at(n) != NameValueSeparator) continue;
            if (!sameName(QStringView(s).left(n), names[k])) continue;
            indexes[k] = i;
            --wanted;
        }
    }
    for (size_t k = 0; k < names.size(); ++k)
        if (indexes[k] == -2) indexes[k] = -1;
}

bool TStringList::Find(const QString& s, int& index) const
{
    bool found = false;
    int l = 0, h = Count() - 1;
    while (l <= h) {
        const int i = (l + h) / 2;
        const int c = CompareStrings(FItems[i].s, s);
        if (c < 0) {
            l = i + 1;
        } else {
            h = i - 1;
            if (c == 0) {
                found = true;
                if (Duplicates != dupAccept) l = i;
            }
        }
    }
    index = l;
    return found;
}

bool TStringList::nameIndexUsable() const
{
    return FNameIndex.valid && !FSorted && FNameIndex.separator == NameValueSeparator &&
           FNameIndex.caseSensitive == FCaseSensitive;
}

// Equal names (as sameName compares them) hash alike: ASCII letters fold to
// lower case, other characters to their case folding, as Qt's comparison
// folds them; a surrogate counts as one fixed value, its pair folding as a
// whole. A case-sensitive list hashes the characters as they are.
size_t TStringList::nameHash(QStringView name) const
{
    size_t h = size_t(name.size());
    for (const QChar qc : name) {
        char32_t c = qc.unicode();
        if (!FCaseSensitive) {
            if (c < 0x80) c = c >= 'A' && c <= 'Z' ? c + 32 : c;
            else if (QChar::isSurrogate(c)) c = 0xFFFF;
            else c = QChar::toCaseFolded(c);
        }
        h = h * 31 + c;
    }
    return h ^ (h >> 17);
}

bool TStringList::lineHasName(int index, QStringView name) const
{
    const QString& s = FItems[index].s;
    const qsizetype n = name.size();
    return s.size() > n && s.at(n) == NameValueSeparator && sameName(QStringView(s).left(n), name);
}

int TStringList::indexedName(QStringView name) const
{
    const auto& cells = FNameIndex.cells;
    const size_t mask = cells.size() - 1;
    for (size_t k = nameHash(name) & mask; cells[k] != 0; k = (k + 1) & mask)
        if (lineHasName(cells[k] - 1, name)) return cells[k] - 1;
    return -1;
}

void TStringList::buildNameIndex()
{
    // A letter as separator could fold into a name: such lists are scanned.
    const char16_t sep = NameValueSeparator.unicode();
    if (sep >= 0x80 || QChar::isLetter(sep)) return;
    size_t capacity = 32;
    while (capacity < 2 * size_t(Count() + 8)) capacity *= 2;
    FNameIndex.cells.assign(capacity, 0);
    FNameIndex.used = 0;
    FNameIndex.separator = NameValueSeparator;
    FNameIndex.caseSensitive = FCaseSensitive;
    FNameIndex.valid = true;
    for (int i = 0; i < Count(); ++i) indexLine(i);
}

// Enters line `index` unless an earlier line holds its name (the first one
// is the one found) or it has none.
void TStringList::indexLine(int index)
{
    const QString& s = FItems[index].s;
    const qsizetype p = s.indexOf(NameValueSeparator);
    if (p < 0) return;
    auto& cells = FNameIndex.cells;
    if (2 * size_t(FNameIndex.used + 1) > cells.size()) {
        buildNameIndex();   // larger, holding this line too
        return;
    }
    const QStringView name = QStringView(s).left(p);
    const size_t mask = cells.size() - 1;
    size_t k = nameHash(name) & mask;
    for (; cells[k] != 0; k = (k + 1) & mask)
        if (lineHasName(cells[k] - 1, name)) return;
    cells[k] = index + 1;
    ++FNameIndex.used;
}

QString TStringList::Names(int index) const
{
    const QString& s = (*this)[index];
    const qsizetype p = s.indexOf(NameValueSeparator);
    return p >= 0 ? s.left(p) : QString();
}

QString TStringList::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

QString TStringList::nameValueLine(const QString& name, const QString& value) const
{
    // Sized exactly: lists of tags keep thousands of these lines.
    QString line;
    line.reserve(name.size() + 1 + value.size());
    line += name;
    line += NameValueSeparator;
    line += value;
    return line;
}

// Lists shorter than this are scanned: an index would not pay for itself.
static constexpr int kNameIndexFrom = 8;

void TStringList::IndexNames()
{
    if (!FSorted && !nameIndexUsable()) buildNameIndex();
}

bool TStringList::EveryLineUniquelyNamed()
{
    IndexNames();
    if (!nameIndexUsable()) return false;
    for (int i = 0; i < Count(); ++i) {
        const QString& s = FItems[i].s;
        const qsizetype p = s.indexOf(NameValueSeparator);
        if (p <= 0 || p + 1 == s.size() || indexedName(QStringView(s).left(p)) != i) return false;
    }
    return true;
}

void TStringList::SetValues(const QString& name, const QString& value)
{
    // Building a list of name=value lines sets one name after another: with the
    // index each costs about one comparison instead of a scan of the list.
    if (!FSorted && Count() >= kNameIndexFrom && !nameIndexUsable()) buildNameIndex();
    int i = IndexOfName(name);
    if (!value.isEmpty()) {
        const QString line = nameValueLine(name, value);
        if (i < 0) {
            Add(line);
        } else if (FSorted) {
            Delete(i);
            Add(line);
        } else {
            FItems[i].s = line;
        }
    } else if (i >= 0) {
        Delete(i);
    }
}

QString TStringList::ValueFromIndex(int index) const
{
    if (index < 0) return QString();
    const QString& s = (*this)[index];
    const qsizetype p = s.indexOf(NameValueSeparator);
    return p >= 0 ? s.mid(p + 1) : QString();
}

void TStringList::SetValueFromIndex(int index, const QString& value)
{
    if (!value.isEmpty()) {
        if (index < 0) index = Add(QString());
        checkIndex(index);
        // A line without the separator gets a name (the empty one) here.
        if (!FItems[index].s.contains(NameValueSeparator)) dropNameIndex();
        const QString line = nameValueLine(Names(index), value);
        if (FSorted) {
            void* obj = FItems[index].obj;
            Delete(index);
            AddObject(line, obj);
        } else {
            FItems[index].s = line;
        }
    } else if (index >= 0) {
        Delete(index);
    }
}

QString TStringList::Text() const
{
    fill();
    QString r;
    for (const auto& it : FItems) {
        r += it.s;
        r += QLatin1String("\r\n");
    }
    return r;
}

void TStringList::SetText(const QString& text)
{
    Clear();
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n && text[p] != QChar(0)) {
        const qsizetype start = p;
        while (p < n && text[p] != QChar(0) && text[p] != QChar('\n') && text[p] != QChar('\r')) ++p;
        Add(text.mid(start, p - start));
        if (p < n && text[p] == QChar('\r')) ++p;
        if (p < n && text[p] == QChar('\n')) ++p;
    }
}

QString TStringList::delimitedText(QChar delim, QChar quote, bool strict) const
{
    if (Count() == 1 && FItems[0].s.isEmpty()) return QString(2, quote);
    QString r;
    for (int i = 0; i < Count(); ++i) {
        const QString& s = FItems[i].s;
        bool needQuote = false;
        for (QChar c : s) {
            if (c == QChar(0)) break;
            if (c == quote || c == delim || (!strict && c.unicode() <= 0x20)) { needQuote = true; break; }
        }
        if (i) r += delim;
        if (needQuote) {
            QString q = s;
            q.replace(quote, QString(2, quote));
            r += quote + q + quote;
        } else {
            r += s;
        }
    }
    return r;
}

void TStringList::setDelimitedText(const QString& text, QChar delim, QChar quote, bool strict)
{
    Clear();
    // The text ends at its first NUL, as a C string would.
    qsizetype n = text.indexOf(QChar(0));
    if (n < 0) n = text.size();
    const QStringView view = QStringView(text).left(n);
    const char16_t* d = view.utf16();
    const char16_t dl = delim.unicode(), qt = quote.unicode();
    auto at = [&](qsizetype i) { return i < n ? d[i] : char16_t(0); };
    auto isBlank = [](char16_t c) { return c >= 1 && c <= 0x20; };
    // Quoted item: a doubled quote stands for one quote character. Runs
    // between quotes are copied whole, and an item without doubled quotes is
    // one exact copy.
    auto readQuoted = [&](qsizetype& p) {
        QString s;
        ++p;
        for (;;) {
            const qsizetype start = p;
            p = view.indexOf(quote, p);
            if (p < 0) p = n;
            const bool doubled = at(p) == qt && at(p + 1) == qt;
            if (s.isEmpty() && !doubled) s = text.mid(start, p - start);
            else s += view.mid(start, p - start);
            if (!doubled) {
                if (p < n) ++p;
                return s;
            }
            s += quote;
            p += 2;
        }
    };
    qsizetype p = 0;
    if (!strict)
        while (isBlank(at(p))) ++p;
    while (p < n) {
        if (at(p) == qt) {
            Add(readQuoted(p));
        } else {
            const qsizetype start = p;
            while (p < n && d[p] != dl && (strict || d[p] > 0x20)) ++p;
            Add(text.mid(start, p - start));
        }
        if (!strict)
            while (isBlank(at(p))) ++p;
        if (at(p) == dl) {
            if (p + 1 >= n) Add(QString());
            do { ++p; } while (!strict && isBlank(at(p)));
        }
    }
}

QString TStringList::CommaText() const { return delimitedText(QChar(','), QChar('"'), false); }
void TStringList::SetCommaText(const QString& text) { setDelimitedText(text, QChar(','), QChar('"'), false); }
QString TStringList::DelimitedText() const { return delimitedText(Delimiter, QuoteChar, StrictDelimiter); }
void TStringList::SetDelimitedText(const QString& text) { setDelimitedText(text, Delimiter, QuoteChar, StrictDelimiter); }

void TStringList::SetSorted(bool value)
{
    if (FSorted == value) return;
    if (value) Sort();
    FSorted = value;
    dropNameIndex();
}

void TStringList::SetCaseSensitive(bool value)
{
    if (FCaseSensitive == value) return;
    FCaseSensitive = value;
    if (FSorted) Sort();
    dropNameIndex();
}

void TStringList::Sort()
{
    fill();
    std::stable_sort(FItems.begin(), FItems.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.s, b.s) < 0; });
    dropNameIndex();
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare)
{
    // Sort a permutation with the caller's index-based comparison, then apply it.
    QVector<int> order(Count());
    for (int i = 0; i < Count(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    QVector<Item> sorted;
    sorted.reserve(Count());
    for (int i : order) sorted.append(FItems[i]);
    FItems = sorted;
    dropNameIndex();
}

QStringList TStringList::ToQStringList() const
{
    fill();
    QStringList r;
    r.reserve(Count());
    for (const auto& it : FItems) r.append(it.s);
    return r;
}

TStringList TStringList::FromQStringList(const QStringList& l)
{
    TStringList r;
    r.AddStrings(l);
    return r;
}

void TStringList::LoadFromFile(const QString& fileName, bool defaultUtf8)
{
    SetText(ReadTextFile(fileName, defaultUtf8 ? TTextEncoding::UTF8 : TTextEncoding::Ansi).text);
}

void TStringList::SaveToFile(const QString& fileName, bool utf8WithBom) const
{
    WriteTextFile(fileName, Text(), utf8WithBom ? TTextEncoding::UTF8 : TTextEncoding::Ansi, utf8WithBom);
}
