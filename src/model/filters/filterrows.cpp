#include "model/filters/filterrows.h"

namespace {

// FNV-1a over the UTF-16 units: cheap, and good enough for texts that a
// probe confirms by comparing them.
constexpr quint64 kFnvOffset = 14695981039346656037ull;
constexpr quint64 kFnvPrime = 1099511628211ull;

quint64 hashOf(QStringView text)
{
    quint64 h = kFnvOffset;
    for (QChar c : text) h = (h ^ c.unicode()) * kFnvPrime;
    return h;
}

} // namespace

// The case-folded text into FFolded; plain ASCII folded in place of a copy.
quint64 TFilterRows::fold(QStringView text)
{
    FFolded.resize(text.size());
    QChar* out = FFolded.data();
    quint64 h = kFnvOffset;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c >= 0x80) {
            FFolded = text.toString().toCaseFolded();
            return hashOf(FFolded);
        }
        if (c >= u'A' && c <= u'Z') c += 32;
        out[i] = QChar(c);
        h = (h ^ c) * kFnvPrime;
    }
    return h;
}

int TFilterRows::RowOf(QStringView text)
{
    if (FLast >= 0 && text == FRows[size_t(FLast)].Text) return FLast;
    if (FRows.size() * 2 >= FSlots.size()) grow();
    const quint64 h = fold(text);
    const size_t mask = FSlots.size() - 1;
    size_t i = size_t(h) & mask;
    for (; FSlots[i]; i = (i + 1) & mask) {
        const TRow& r = FRows[size_t(FSlots[i] - 1)];
        if (r.Hash == h && r.Folded == FFolded) return FLast = FSlots[i] - 1;
    }
    FRows.push_back({text.toString(), FFolded, h, {}});
    FSlots[i] = int(FRows.size());
    return FLast = int(FRows.size()) - 1;
}

void TFilterRows::AddFile(int row, TNodeHandle file)
{
    // A file's values come one after another, so a file already in the row is its last entry.
    THandleList& list = FRows[size_t(row)].Files;
    if (list.isEmpty() || list.last() != file) list.append(file);
}

void TFilterRows::Append(TFilterRows&& other)
{
    for (TRow& r : other.FRows) {
        THandleList& files = FRows[size_t(RowOf(r.Text))].Files;
        // A file is in one table only: the lists follow each other.
        if (files.isEmpty()) files = std::move(r.Files);
        else files.append(r.Files);
    }
    other.FRows.clear();
    other.FSlots.clear();
    other.FLast = -1;
}

void TFilterRows::grow()
{
    FSlots.assign(FSlots.empty() ? 64 : FSlots.size() * 2, 0);
    const size_t mask = FSlots.size() - 1;
    for (size_t r = 0; r < FRows.size(); ++r) {
        size_t i = size_t(FRows[r].Hash) & mask;
        while (FSlots[i]) i = (i + 1) & mask;
        FSlots[i] = int(r) + 1;
    }
}
