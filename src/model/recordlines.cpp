#include "model/recordlines.h"

#include <QStringDecoder>
#include <algorithm>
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

class TRecordSplitter {
public:
    TRecordSplitter(const char* data, qsizetype size, std::vector<QString>& lines)
        : d(data), n(size), FLines(lines), FBlock(size + qsizetype(std::count(data, data + size, ',')) + 2)
    {
    }

    void Run()
    {
        qsizetype p = 0;
        while (isBlank(at(p))) ++p;
        while (p < n) {
            if (at(p) == '"') {
                readQuoted(p);
            } else {
                const qsizetype start = p;
                while (p < n && d[p] != ',' && uchar(d[p]) > 0x20) ++p;
                addItem(d + start, p - start, start == 0);
            }
            while (isBlank(at(p))) ++p;
            if (at(p) == ',') {
                if (p + 1 >= n) FLines.emplace_back();
                do { ++p; } while (isBlank(at(p)));
            }
        }
    }

private:
    const char* d;
    qsizetype n;
    std::vector<QString>& FLines;
    TLineBlock FBlock;
    // Keeps a byte-order mark at an item's start as a character; the one
    // decoding that drops it is for an item at the text's very start.
    QStringDecoder FDecoder{QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom};

    uchar at(qsizetype i) const { return i < n ? uchar(d[i]) : uchar(0); }
    static bool isBlank(uchar c) { return c >= 1 && c <= 0x20; }

    void addItem(const char* item, qsizetype size, bool atTextStart)
    {
        if (size == 0) {
            FLines.push_back(QString::fromUtf8(item, 0));
            return;
        }
        if (atTextStart && size >= 3 && std::memcmp(item, "\xEF\xBB\xBF", 3) == 0) {
            item += 3;
            size -= 3;
        }
        QChar* out = FBlock.Cursor();
        const qsizetype length = FDecoder.appendToBuffer(out, QByteArrayView(item, size)) - out;
        const bool breaks = std::memchr(item, '\r', size_t(size)) || std::memchr(item, '\n', size_t(size));
        if (breaks && hasBareLineBreak(item, size))
            FLines.push_back(CrlfLineBreaks(QString(out, length)));   // its own string, the block's space reused
        else
            FLines.push_back(FBlock.Take(length));
    }

    // Quoted item: a doubled quote stands for one quote character.
    void readQuoted(qsizetype& p)
    {
        ++p;
        const qsizetype first = p;
        QByteArray unquoted;
        bool doubledMet = false;
        for (;;) {
            const qsizetype start = p;
            const void* q = p < n ? std::memchr(d + p, '"', size_t(n - p)) : nullptr;
            p = q ? static_cast<const char*>(q) - d : n;
            const bool doubled = at(p) == '"' && at(p + 1) == '"';
            if (doubledMet || doubled) {
                unquoted.append(d + start, p - start);
                doubledMet = true;
            }
            if (!doubled) {
                if (doubledMet) addItem(unquoted.constData(), unquoted.size(), false);
                else addItem(d + first, p - first, false);
                if (p < n) ++p;
                return;
            }
            unquoted.append('"');
            p += 2;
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

void ReadRecordLines(const QByteArray& text, std::vector<QString>& lines)
{
    qsizetype n = text.indexOf('\0');   // the text ends at its first NUL
    if (n < 0) n = text.size();
    TRecordSplitter(text.constData(), n, lines).Run();
}
