#include "model/table/sortkeys.h"

#include "common/propercase.h"
#include "model/table/sortfields.h"

#include "model/frames/tagframe.h"
#include "model/taglist.h"
#include "model/valuelookups.h"
#include "settings/options.h"
#include "tag/id3/id3genretext.h"
#include "tag/id3/id3types.h"

#include <limits>

namespace {

// The value of text made of 1 to `maxDigits` ASCII digits, -1 for any other text.
qint64 plainDigits(QStringView text, qsizetype maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits) return -1;
    qint64 n = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The integer of a text (blanks around it allowed), or `def`.
int intOf(QStringView text, int def)
{
    // Most values are plain digits; anything else is read as the text parser reads it.
    if (const qint64 n = plainDigits(text, 9); n >= 0) return int(n);
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : def;
}

} // namespace

int IntBeforeSlash(QStringView text, int def)
{
    const qsizetype slash = text.indexOf(u'/');
    return intOf(slash >= 0 ? text.left(slash) : text, def);
}

int StrToIntBeforeSlash(const QString& text, int def) { return IntBeforeSlash(text, def); }

QString PadSortKey(const QString& text, int width)
{
    if (text.isEmpty()) return QLatin1Char('z') + QString(width, QLatin1Char(' '));
    return (QLatin1Char('!') + text.left(width)).leftJustified(width + 1, QLatin1Char(' '));
}

namespace {

TSortFieldView number(quint64 n)
{
    TSortFieldView f;
    f.Numeric = true;
    f.Number = n;
    return f;
}

// A text field that counts its first `width` characters; empty after all others.
TSortFieldView text(QStringView value, int width)
{
    TSortFieldView f;
    f.Empty = value.isEmpty();
    f.Text = value.left(width);
    return f;
}

// Whole numbers of a number column: "44100Hz", "128k" and "a:128k" count as
// 44100, 128000 and 128000. A value that is no number orders after every number.
quint64 numberColumnValue(QStringView value)
{
    constexpr quint64 signBit = quint64(1) << 63;   // negative numbers before positive ones
    if (const qint64 n = plainDigits(value, 18); n >= 0) return quint64(n) ^ signBit;
    QString v = value.toString();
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
    return quint64(n) ^ signBit;
}

// The text a sort compares for a text value under the article option.
QStringView articleRule(QStringView value, const TOptions& options, QString& storage)
{
    if (options.SortIgnoreThe != stIgnore && options.SortIgnoreThe != stMoveToEnd) return value;
    const qsizetype article = LeadingArticleLength(value);
    if (!article) return value;
    if (options.SortIgnoreThe == stIgnore) return value.mid(article);
    storage.clear();
    storage.reserve(value.size() + 1);
    AppendArticleMovedToEnd(storage, value, article);
    return storage;
}

} // namespace

TSortFieldView SortFieldOf(QStringView value, qint32 playLength, const TTagFrame& frame, int disc, int track,
                           int width, const TOptions& options, QString& storage)
{
    if (frame.Id == QLatin1String("File_Sec")) return number(quint32(playLength));
    switch (frame.FrameID) {
    case fiContentType:
        if (value.startsWith(u'(')) {
            storage = GenreToNiceGenre(value.toString());
            storage += value;
            return text(storage, 24);
        }
        return text(value, 24);
    case fiDate: case fiTime: case fiYear: return text(value, 4);
    case fiPartInSet: return number(quint32(disc));
    case fiTrackNum: return number(quint32(track));
    default: break;
    }
    switch (frame.ValueKind) {
    case vkFlag: return number(quint32(intOf(value, 15)));
    case vkNumber: return number(numberColumnValue(value));
    case vkDateTime: return text(value, 19);
    default: break;
    }
    if (options.SortIgnoreThe < 0) {
        // No article rule chosen: the whole value, an empty one first.
        TSortFieldView f;
        f.Text = value;
        return f;
    }
    return text(articleRule(value, options, storage), width);
}

TSortField MakeSortKey(const TTagList& model, const TTagFrame& frame, int disc, int track, int width,
                       const TOptions& options)
{
    const QString value = model.Values(FrameDisplayName(frame));
    QString storage;
    const TSortFieldView v = SortFieldOf(value, model.PlayLength, frame, disc, track, width, options, storage);
    TSortField f;
    f.Numeric = v.Numeric;
    f.Number = v.Number;
    f.Text = v.Text.toString();
    f.Empty = v.Empty;
    return f;
}
