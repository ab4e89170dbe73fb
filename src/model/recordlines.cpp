#include "model/recordlines.h"

#include <QStringDecoder>
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

// Strings carved out of one block of memory. Each line is a slice of the
// block followed by a NUL and holds a reference to the block, so the block
// lives as long as any of its lines; string code treats a slice like any
// other shared text (copy on change).
class TLineBlock {
public:
    explicit TLineBlock(qsizetype capacity) : FBlock(capacity, Qt::Uninitialized), FCapacity(capacity)
    {
        // Taken once, while the block is not shared yet: asking the string
        // for its data later would copy it.
        FBase = FBlock.data();
    }
    QChar* Cursor() { return FBase + FUsed; }
    qsizetype Room() const { return FCapacity - FUsed; }
    // The `length` characters written at the cursor become a line.
    QString Take(qsizetype length)
    {
        FBase[FUsed + length] = QChar(0);
        QString::DataPointer& whole = FBlock.data_ptr();
        whole.d_ptr()->ref();
        QString line(QString::DataPointer(whole.d_ptr(), reinterpret_cast<char16_t*>(FBase + FUsed), length));
        FUsed += length + 1;
        return line;
    }

private:
    QString FBlock;
    qsizetype FCapacity = 0;
    QChar* FBase = nullptr;
    qsizetype FUsed = 0;
};

// A CR not before an LF, or an LF not after a CR.
bool hasBareLineBreak(const char* d, qsizetype n)
{
    for (const char* p = d; (p = static_cast<const char*>(std::memchr(p, '\n', size_t(n - (p - d))))); ++p)
        if (p == d || p[-1] != '\r') return true;
    for (const char* p = d; (p = static_cast<const char*>(std::memchr(p, '\r', size_t(n - (p - d))))); ++p)
        if (p + 1 == d + n || p[1] != '\n') return true;
    return false;
}

// Walks the items of a record's comma text as TStringList::SetCommaText
// splits them, handing each item's bytes to `sink(item, size)`: a quoted
// item unquoted, a byte-order mark at the very start of the text dropped.
// A comma that ends the text gives one more, empty item (null `item`). The
// walk ends early once the sink's Done() is true.
template <class Sink>
class TRecordScanner {
public:
    TRecordScanner(const char* data, qsizetype size, Sink& sink) : d(data), n(size), FSink(sink) {}

    void Run()
    {
        qsizetype p = 0;
        while (isBlank(at(p))) ++p;
        while (p < n && !FSink.Done()) {
            if (at(p) == '"') {
                readQuoted(p);
            } else {
                qsizetype start = p;
                while (p < n && d[p] != ',' && uchar(d[p]) > 0x20) ++p;
                // The one decoding that drops a byte-order mark is for an
                // item at the text's very start; elsewhere it is a character.
                if (start == 0 && p >= 3 && std::memcmp(d, "\xEF\xBB\xBF", 3) == 0) start = 3;
                FSink(d + start, p - start);
            }
            while (isBlank(at(p))) ++p;
            if (at(p) == ',') {
                if (p + 1 >= n) FSink(nullptr, 0);
                do { ++p; } while (isBlank(at(p)));
            }
        }
    }

private:
    const char* d;
    qsizetype n;
    Sink& FSink;
    QByteArray FUnquoted;

    uchar at(qsizetype i) const { return i < n ? uchar(d[i]) : uchar(0); }
    static bool isBlank(uchar c) { return c >= 1 && c <= 0x20; }

    // Quoted item: a doubled quote stands for one quote character.
    void readQuoted(qsizetype& p)
    {
        ++p;
        const qsizetype first = p;
        bool doubledMet = false;
        for (;;) {
            const qsizetype start = p;
            const void* q = p < n ? std::memchr(d + p, '"', size_t(n - p)) : nullptr;
            p = q ? static_cast<const char*>(q) - d : n;
            const bool doubled = at(p) == '"' && at(p + 1) == '"';
            if (doubled && !doubledMet) FUnquoted.resize(0);
            if (doubledMet || doubled) {
                FUnquoted.append(d + start, p - start);
                doubledMet = true;
            }
            if (!doubled) {
                if (doubledMet) FSink(FUnquoted.constData(), FUnquoted.size());
                else FSink(d + first, p - first);
                if (p < n) ++p;
                return;
            }
            FUnquoted.append('"');
            p += 2;
        }
    }
};

// Whether an item's bytes hold a line break, which a line holds as CR LF.
bool hasLineBreak(const char* item, qsizetype size)
{
    return std::memchr(item, '\r', size_t(size)) || std::memchr(item, '\n', size_t(size));
}

// Makes the lines of ReadRecordLines, carved out of one block.
class TLineMaker {
public:
    TLineMaker(qsizetype textSize, qsizetype commas, std::vector<QString>& lines)
        : FLines(lines), FBlock(textSize + commas + 2)
    {
    }
    bool Done() const { return false; }

    void operator()(const char* item, qsizetype size)
    {
        if (size == 0) {
            FLines.push_back(QString::fromUtf8(item, 0));
            return;
        }
        QChar* out = FBlock.Cursor();
        const qsizetype length = FDecoder.appendToBuffer(out, QByteArrayView(item, size)) - out;
        if (hasLineBreak(item, size) && hasBareLineBreak(item, size))
            FLines.push_back(CrlfLineBreaks(QString(out, length)));   // its own string, the block's space reused
        else
            FLines.push_back(FBlock.Take(length));
    }

private:
    std::vector<QString>& FLines;
    TLineBlock FBlock;
    // Keeps a byte-order mark at an item's start as a character.
    QStringDecoder FDecoder{QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom};
};

// The line of one item, as TLineMaker makes it, in a string of its own.
QString lineOfItem(const char* item, qsizetype size)
{
    if (size == 0) return QString::fromUtf8(item, 0);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString line = decoder.decode(QByteArrayView(item, size));
    return hasLineBreak(item, size) ? CrlfLineBreaks(std::move(line)) : line;
}

bool sameAsciiIgnoringCase(const char* a, QStringView b)
{
    for (qsizetype i = 0; i < b.size(); ++i) {
        char16_t x = uchar(a[i]), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z') x += 32;
        if (y >= u'A' && y <= u'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

// Finds the first line of each wanted name among the items and gives its
// value, without making the other lines. Names are compared ignoring case,
// as a string list compares them; an empty name, or one holding "=", names
// no line.
class TValueFinder {
public:
    TValueFinder(std::span<const QStringView> names, std::span<QString> values, std::span<QString> lineNames)
        : FNames(names), FValues(values), FLineNames(lineNames)
    {
        for (size_t k = 0; k < names.size(); ++k) {
            FValues[k] = QString();
            if (!names[k].isEmpty() && !names[k].contains(QLatin1Char('='))) FPending |= quint64(1) << k;
            FAscii[k] = std::all_of(names[k].begin(), names[k].end(), [](QChar c) { return c.unicode() < 0x80; });
        }
    }
    bool Done() const { return FPending == 0; }
    quint64 Found() const { return FFound; }
    quint64 Marked() const { return FMarked; }

    void operator()(const char* item, qsizetype size)
    {
        if (!FPending || size == 0) return;
        // The name runs to the first "="; one of plain ASCII without line
        // breaks is compared as it stands, any other is made into its line
        // first, as the lines would hold it.
        qsizetype nameSize = 0;
        bool plain = true;
        for (; nameSize < size && item[nameSize] != '='; ++nameSize) {
            const uchar c = uchar(item[nameSize]);
            if (c >= 0x80 || c == '\r' || c == '\n') plain = false;
        }
        if (nameSize == size) return;   // a line without "=" has no name
        QString line;
        for (quint64 bits = FPending; bits; bits &= bits - 1) {
            const size_t k = size_t(std::countr_zero(bits));
            bool same;
            if (plain && FAscii[k]) {
                same = FNames[k].size() == nameSize && sameAsciiIgnoringCase(item, FNames[k]);
            } else {
                if (line.isNull()) line = lineOfItem(item, size);
                same = QStringView(line).left(line.indexOf(QLatin1Char('='))).compare(FNames[k], Qt::CaseInsensitive) == 0;
            }
            if (!same) continue;
            take(k, item, size, nameSize, line);
            FPending &= ~(quint64(1) << k);
            FFound |= quint64(1) << k;
        }
    }

private:
    std::span<const QStringView> FNames;
    std::span<QString> FValues, FLineNames;
    quint64 FPending = 0, FFound = 0, FMarked = 0;
    bool FAscii[64] = {};
    QStringDecoder FDecoder{QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom};

    // The value of the item found for name k. Where the item's name is plain,
    // its value alone is decoded (its line breaks made CR LF as the whole
    // line's would be); `line`, when made already, is the item's line.
    void take(size_t k, const char* item, qsizetype size, qsizetype nameSize, const QString& line)
    {
        QString& value = FValues[k];
        if (!line.isNull()) {
            value = line.mid(line.indexOf(QLatin1Char('=')) + 1);
        } else {
            const char* v = item + nameSize + 1;
            const qsizetype n = size - nameSize - 1;
            value = FDecoder.decode(QByteArrayView(v, n));
            if (hasLineBreak(v, n)) value = CrlfLineBreaks(std::move(value));
        }
        if (value.contains(QChar('\r')) || value.contains(QChar(0x23CE))) {
            FMarked |= quint64(1) << k;
            FLineNames[k] = line.isNull() ? QString::fromLatin1(item, nameSize) : line.left(line.indexOf(QLatin1Char('=')));
        }
    }
};

} // namespace

QString CrlfLineBreaks(QString text)
{
    // Records written here hold CR LF pairs only and need no change: every LF
    // follows a CR and every CR comes before an LF.
    const qsizetype n = text.size();
    const QChar* d = text.constData();
    bool bare = false;
    for (qsizetype i = text.indexOf(QChar('\n')); i >= 0 && !bare; i = text.indexOf(QChar('\n'), i + 1))
        bare = i == 0 || d[i - 1] != QChar('\r');
    for (qsizetype i = text.indexOf(QChar('\r')); i >= 0 && !bare; i = text.indexOf(QChar('\r'), i + 1))
        bare = i + 1 == n || d[i + 1] != QChar('\n');
    if (!bare) return text;
    QString result;
    result.reserve(n + n / 8);
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = d[i];
        if (c != QChar('\r') && c != QChar('\n')) continue;
        result += QStringView(d + start, i - start);
        result += QLatin1String("\r\n");
        if (c == QChar('\r') && i + 1 < n && d[i + 1] == QChar('\n')) ++i;
        start = i + 1;
    }
    result += QStringView(d + start, n - start);
    return result;
}

namespace {

// The length of a record's text: it ends at its first NUL.
qsizetype textLength(const QByteArray& text)
{
    const qsizetype n = text.indexOf('\0');
    return n < 0 ? text.size() : n;
}

} // namespace

void ReadRecordLines(const QByteArray& text, std::vector<QString>& lines)
{
    const qsizetype n = textLength(text);
    TLineMaker maker(n, qsizetype(std::count(text.constData(), text.constData() + n, ',')), lines);
    TRecordScanner(text.constData(), n, maker).Run();
}

quint64 FindRecordValues(const QByteArray& text, std::span<const QStringView> names, std::span<QString> values,
                         std::span<QString> lineNames, quint64& marked)
{
    Q_ASSERT(names.size() == values.size() && names.size() == lineNames.size() && names.size() <= 64);
    TValueFinder finder(names, values, lineNames);
    if (!finder.Done()) TRecordScanner(text.constData(), textLength(text), finder).Run();
    marked = finder.Marked();
    return finder.Found();
}

namespace {

// A name's hash, ASCII letters taken in lower case (as names compare).
template <class Char>
quint16 nameHash(const Char* name, qsizetype size)
{
    quint32 h = 2166136261u;
    for (qsizetype i = 0; i < size; ++i) {
        quint32 c = quint32(name[i]) & 0xFFFF;
        if (c >= 'A' && c <= 'Z') c += 32;
        h = (h ^ c) * 16777619u;
    }
    return quint16(h ^ (h >> 16));
}

// Makes the index of BuildRecordIndex from the scanner's items.
class TIndexMaker {
public:
    TIndexMaker(const char* text, qsizetype size, std::vector<TRecordIndex::TItem>& items)
        : FText(text), FSize(size), FItems(items)
    {
    }
    bool Done() const { return !FUsable; }
    bool Usable() const { return FUsable; }

    void operator()(const char* item, qsizetype size)
    {
        if (size == 0) return;   // names no line
        qsizetype nameSize = 0;
        for (; nameSize < size && item[nameSize] != '='; ++nameSize) {
            const uchar c = uchar(item[nameSize]);
            if (c >= 0x80 || c == '\r' || c == '\n') {
                FUsable = false;   // compared through its line: only a walk of the text finds it
                return;
            }
        }
        if (nameSize == size) return;   // a line without "=" has no name
        TRecordIndex::TItem entry;
        entry.Hash = nameHash(item, nameSize);
        entry.Unquoted = item < FText || item + size > FText + FSize;
        if (!entry.Unquoted) {
            entry.At = quint16(item - FText);
            entry.Size = quint16(size);
        }
        FItems.push_back(entry);
    }

private:
    const char* FText;
    qsizetype FSize;
    std::vector<TRecordIndex::TItem>& FItems;
    bool FUsable = true;
};

} // namespace

bool BuildRecordIndex(const QByteArray& text, TRecordIndex& index)
{
    index.Items.clear();
    const qsizetype n = textLength(text);
    if (n > 0xFFFF) return false;
    thread_local std::vector<TRecordIndex::TItem> items;
    items.clear();
    TIndexMaker maker(text.constData(), n, items);
    TRecordScanner(text.constData(), n, maker).Run();
    if (!maker.Usable()) return false;
    index.Items.assign(items.begin(), items.end());   // no room to spare: it is kept with the record
    return true;
}

quint64 FindRecordValues(const QByteArray& text, const TRecordIndex& index, std::span<const QStringView> names,
                         std::span<QString> values, std::span<QString> lineNames, quint64& marked)
{
    Q_ASSERT(names.size() == values.size() && names.size() == lineNames.size() && names.size() <= 64);
    const auto walk = [&] { return FindRecordValues(text, names, values, lineNames, marked); };
    // A name beyond ASCII may equal an item's name only through the Unicode
    // case rules, which the hashes do not follow.
    quint16 hashes[64];
    for (size_t k = 0; k < names.size(); ++k) {
        const QStringView name = names[k];
        if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() >= 0x80; })) return walk();
        hashes[k] = nameHash(name.utf16(), name.size());
    }
    // The finder is handed the items whose name may be asked for, in their
    // order: the others would not match, so it finds what a walk finds.
    TValueFinder finder(names, values, lineNames);
    for (const TRecordIndex::TItem& item : index.Items) {
        if (finder.Done()) break;
        if (std::none_of(hashes, hashes + names.size(), [&](quint16 h) { return h == item.Hash; })) continue;
        if (item.Unquoted) return walk();
        finder(text.constData() + item.At, item.Size);
    }
    marked = finder.Marked();
    return finder.Found();
}
