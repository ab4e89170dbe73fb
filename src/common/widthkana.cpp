#include "common/widthkana.h"

#include <QHash>
#include <vector>

namespace {

constexpr char16_t IdeographicSpace = 0x3000;
constexpr char16_t FullAsciiFirst = 0xFF01;   // "！", the full-width "!"
constexpr char16_t FullAsciiLast = 0xFF5E;    // "～", the full-width "~"
constexpr char16_t HalfKanaFirst = 0xFF61;    // "｡"
constexpr char16_t HalfKanaLast = 0xFF9F;     // "ﾟ"
constexpr char16_t HalfVoicedMark = 0xFF9E;   // "ﾞ"
constexpr char16_t HalfSemiVoicedMark = 0xFF9F;
constexpr char16_t VoicedMark = 0x309B;       // "゛"
constexpr char16_t SemiVoicedMark = 0x309C;   // "゜"
constexpr char16_t CombiningVoicedMark = 0x3099;
constexpr char16_t CombiningSemiVoicedMark = 0x309A;

// Full-width forms of U+FF61 to U+FF9F, in order.
constexpr char16_t HalfKanaToFull[HalfKanaLast - HalfKanaFirst + 1] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ',                         // FF61-FF66
    u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ', u'ー', // FF67-FF70
    u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ', // FF71-FF7A
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', // FF7B-FF84
    u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', // FF85-FF8E
    u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ', u'ユ', u'ヨ',             // FF8F-FF96
    u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン',                   // FF97-FF9D
    VoicedMark, SemiVoicedMark,                                       // FF9E-FF9F
};

// Latin-1 and currency signs with full-width forms at U+FFE0 to U+FFE6.
struct Pair { char16_t half, full; };
constexpr Pair SymbolPairs[] = {
    {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}, {0x00AF, 0xFFE3},
    {0x00A6, 0xFFE4}, {0x00A5, 0xFFE5}, {0x20A9, 0xFFE6},
};

// The voiced or semi-voiced letter made of a full-width katakana and a mark;
// 0 when the two do not join.
char16_t joinMark(char16_t kana, char16_t mark)
{
    const bool voiced = mark == HalfVoicedMark || mark == CombiningVoicedMark;
    const bool semi = mark == HalfSemiVoicedMark || mark == CombiningSemiVoicedMark;
    if (voiced) {
        // カ to ト (without the small ッ) and ハ to ホ: the voiced letter follows.
        if ((kana >= u'カ' && kana <= u'ト' && kana != u'ッ' && (kana < u'ッ' ? kana % 2 == 1 : kana % 2 == 0)))
            return char16_t(kana + 1);
        if (kana >= u'ハ' && kana <= u'ホ' && (kana - u'ハ') % 3 == 0) return char16_t(kana + 1);
        if (kana == u'ウ') return u'ヴ';
        if (kana == u'ワ') return u'ヷ';
        if (kana == u'ヲ') return u'ヺ';
    } else if (semi) {
        if (kana >= u'ハ' && kana <= u'ホ' && (kana - u'ハ') % 3 == 0) return char16_t(kana + 2);
    }
    return 0;
}

struct Tables {
    QHash<char16_t, char16_t> halfOf;           // one full-width character to one half-width
    QHash<char16_t, QPair<char16_t, char16_t>> split;   // voiced letter to half-width letter and mark

    Tables()
    {
        for (char16_t c = 0x21; c <= 0x7E; ++c) halfOf.insert(char16_t(c - 0x21 + FullAsciiFirst), c);
        halfOf.insert(IdeographicSpace, u' ');
        for (const Pair& p : SymbolPairs) halfOf.insert(p.full, p.half);
        for (char16_t h = HalfKanaFirst; h <= HalfKanaLast; ++h) {
            const char16_t full = HalfKanaToFull[h - HalfKanaFirst];
            halfOf.insert(full, h);
            for (char16_t mark : {HalfVoicedMark, HalfSemiVoicedMark})
                if (const char16_t joined = joinMark(full, mark)) split.insert(joined, {h, mark});
        }
        halfOf.insert(CombiningVoicedMark, HalfVoicedMark);
        halfOf.insert(CombiningSemiVoicedMark, HalfSemiVoicedMark);
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

QString toFull(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u' ') {
            out += QChar(IdeographicSpace);
        } else if (c >= 0x21 && c <= 0x7E) {
            out += QChar(char16_t(c - 0x21 + FullAsciiFirst));
        } else if (c >= HalfKanaFirst && c <= HalfKanaLast) {
            const char16_t full = HalfKanaToFull[c - HalfKanaFirst];
            const char16_t joined = i + 1 < text.size() ? joinMark(full, text[i + 1].unicode()) : 0;
            out += QChar(joined ? joined : full);
            if (joined) ++i;
        } else {
            char16_t mapped = c;
            for (const Pair& p : SymbolPairs)
                if (p.half == c) mapped = p.full;
            out += QChar(mapped);
        }
    }
    return out;
}

// Appends the half-width form of one character.
void appendHalf(QString& out, char16_t c)
{
    const Tables& t = tables();
    if (const auto s = t.split.constFind(c); s != t.split.cend()) {
        out += QChar(s->first);
        out += QChar(s->second);
    } else {
        out += QChar(t.halfOf.value(c, c));
    }
}

// The half-width form of `text`, leaving the characters of `kept` as they are.
QString toHalf(const QString& text, const QString& kept = QString())
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (kept.contains(ch)) out += ch;
        else appendHalf(out, ch.unicode());
    }
    return out;
}

constexpr char16_t HiraganaFirst = 0x3041, HiraganaLast = 0x3096;   // ぁ to ゖ
constexpr char16_t KatakanaFirst = 0x30A1, KatakanaLast = 0x30F6;   // ァ to ヶ
constexpr char16_t HiraganaIteration = 0x309D, KatakanaIteration = 0x30FD;   // ゝ ゞ / ヽ ヾ

QString shiftKana(const QString& text, bool toKatakana)
{
    const char16_t first = toKatakana ? HiraganaFirst : KatakanaFirst;
    const char16_t last = toKatakana ? HiraganaLast : KatakanaLast;
    const char16_t iter = toKatakana ? HiraganaIteration : KatakanaIteration;
    const int shift = toKatakana ? KatakanaFirst - HiraganaFirst : HiraganaFirst - KatakanaFirst;
    QString out = text;
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        if ((c >= first && c <= last) || c == iter || c == iter + 1) ch = QChar(char16_t(c + shift));
    }
    return out;
}

QString upToNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

// A piece of the text and whether it is protected from mapping.
struct Segment { QString text; bool kept; };

// Splits every unprotected segment at the occurrences of `word`, which become
// protected segments of their own.
void protect(std::vector<Segment>& segments, const QString& word)
{
    if (word.isEmpty()) return;
    std::vector<Segment> out;
    for (Segment& s : segments) {
        if (s.kept) {
            out.push_back(std::move(s));
            continue;
        }
        qsizetype from = 0;
        for (qsizetype at; (at = s.text.indexOf(word, from)) >= 0; from = at + word.size()) {
            if (at > from) out.push_back({s.text.mid(from, at - from), false});
            out.push_back({word, true});
        }
        if (from < s.text.size()) out.push_back({s.text.mid(from), false});
    }
    segments = std::move(out);
}

} // namespace

const QString KanaKeepingChars = QStringLiteral(
    "～ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポアイウエオカキクケコサシスセソタチツテト"
    "ナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンァィゥェォャュョッ、。ー「」");

QString LCMapText(const QString& text, quint32 flags)
{
    QString out = upToNul(text);
    if (flags & LCMAP_KATAKANA) out = shiftKana(out, true);
    else if (flags & LCMAP_HIRAGANA) out = shiftKana(out, false);
    if (flags & LCMAP_FULLWIDTH) out = toFull(out);
    else if (flags & LCMAP_HALFWIDTH) out = toHalf(out);
    return out;
}

QString ToFullWidth(const QString& text) { return LCMapText(text, LCMAP_FULLWIDTH); }

QString ToHalfWidthExcept(const QString& text, const TStringList* words, const QString& chars)
{
    // Protected words (earlier ones first) are cut out of the text, and only the
    // pieces between them are mapped, character by character, passing over the
    // protected characters. (Marking them with placeholder texts instead would
    // also "restore" any placeholder-like text the tag itself held.)
    std::vector<Segment> segments{{upToNul(text), false}};
    if (words)
        for (int i = 0; i < words->Count(); ++i) protect(segments, (*words)[i]);
    QString out;
    for (const Segment& s : segments) out += s.kept ? s.text : toHalf(s.text, chars);
    return out;
}

QString ToHalfWidthKeepKatakana(const QString& text) { return ToHalfWidthExcept(text, nullptr, KanaKeepingChars); }

QString ToKatakana(const QString& text) { return LCMapText(text, LCMAP_KATAKANA); }

QString ToHiragana(const QString& text) { return LCMapText(text, LCMAP_HIRAGANA); }

QString HalfKatakanaToFullWidth(const QString& text)
{
    QString out;
    out.reserve(text.size());
    qsizetype runStart = -1;
    auto closeRun = [&](qsizetype end) {
        if (runStart >= 0) out += toFull(text.mid(runStart, end - runStart));
        runStart = -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= HalfKanaFirst && c <= HalfKanaLast) {
            if (runStart < 0) runStart = i;
        } else {
            closeRun(i);
            out += text[i];
        }
    }
    closeRun(text.size());
    return out;
}
