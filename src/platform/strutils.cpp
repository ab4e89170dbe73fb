/*
 * Implements trimming, ASCII-only and locale-aware comparison and case mapping, number-to-text and
 * text-to-number conversion, a printf-like formatter and a single-or-all replace. The ASCII
 * functions work on UTF-16 code units and leave every unit outside A–Z/a–z unchanged, so non-ASCII
 * letters compare by code value. One parser, parseInt, serves all four integer readers, which
 * differ only in range and in whether hexadecimal wraps to 32 bits. Format walks the format string
 * once and takes arguments in order unless a directive names an index.
 */
#include "platform/strutils.h"
#include "platform/exceptions.h"

#include <QCollator>
#include <QLocale>
#include <cstring>

QString SysErrorMessage(int err) { return QString::fromLocal8Bit(strerror(err)); }

QString Trim(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20) ++b;
    while (e > b && s[e - 1].unicode() <= 0x20) --e;
    return s.mid(b, e - b);
}

QString TrimLeft(const QString& s)
{
    qsizetype b = 0;
    while (b < s.size() && s[b].unicode() <= 0x20) ++b;
    return s.mid(b);
}

QString TrimRight(const QString& s)
{
    qsizetype e = s.size();
    while (e > 0 && s[e - 1].unicode() <= 0x20) --e;
    return s.left(e);
}

static inline char16_t asciiLower(char16_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
static inline char16_t asciiUpper(char16_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Returns the difference of the first differing lower-cased code units, else the length
// difference, so "ab" against "ABC" gives -1.
int CompareText(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = int(asciiLower(a[i].unicode())) - int(asciiLower(b[i].unicode()));
        if (d) return d;
    }
    return int(a.size() - b.size());
}

// The size test lets strings of different lengths fail without scanning their common prefix.
bool SameText(QStringView a, QStringView b) { return a.size() == b.size() && CompareText(a, b) == 0; }
int CompareText(const QString& a, const QString& b) { return CompareText(QStringView(a), QStringView(b)); }
bool SameText(const QString& a, const QString& b) { return SameText(QStringView(a), QStringView(b)); }

QString LowerCase(const QString& s)
{
    QString r = s;
    for (auto& c : r) c = QChar(asciiLower(c.unicode()));
    return r;
}

QString UpperCase(const QString& s)
{
    QString r = s;
    for (auto& c : r) c = QChar(asciiUpper(c.unicode()));
    return r;
}

int AnsiCompareStr(const QString& a, const QString& b)
{
    // Ties in locale order fall back to code-unit order, so only identical strings return 0.
    const int r = QString::localeAwareCompare(a, b);
    return r != 0 ? r : QString::compare(a, b);
}

int AnsiCompareText(const QString& a, const QString& b)
{
    // Both sides are case-folded first and there is no tie-break, so strings differing only in
    // case return 0.
    return QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
}

bool AnsiSameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
bool AnsiSameStr(const QString& a, const QString& b) { return a == b; }
QString AnsiLowerCase(const QString& s) { return s.toLower(); }
QString AnsiUpperCase(const QString& s) { return s.toUpper(); }

QString IntToHex(qint64 value, int digits)
{
    // A negative value shows its 64-bit two's complement, so -1 with 4 digits gives
    // "FFFFFFFFFFFFFFFF"; `digits` pads but never cuts.
    QString r = QString::number(quint64(value), 16).toUpper();
    if (r.size() < digits) r = QString(digits - r.size(), QChar('0')) + r;
    return r;
}

QString IntToStr(qint64 value) { return QString::number(value); }

// Only spaces, not tabs, are skipped; the sign comes before the hex prefix, so "-$10" gives -16.
static bool parseInt(const QString& s, qint64& out, qint64 lo, qint64 hi, bool hexWraps32)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == QChar(' ')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == QChar('-') || s[i] == QChar('+'))) { neg = s[i] == QChar('-'); ++i; }
    bool hex = false;
    if (i < s.size() && (s[i] == QChar('$') || s[i] == QChar('x') || s[i] == QChar('X'))) { hex = true; ++i; }
    else if (i + 1 < s.size() && s[i] == QChar('0') && (s[i + 1] == QChar('x') || s[i + 1] == QChar('X'))) { hex = true; i += 2; }
    // Empty text, only blanks, a bare sign or a bare prefix has no digits and fails here.
    if (i >= s.size()) return false;
    quint64 v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        const quint64 base = hex ? 16 : 10;
        // Checked before multiplying, so more than 64 bits of digits fails instead of wrapping.
        if (v > (~quint64(0) - d) / base) return false;
        v = v * base + d;
    }
    qint64 r;
    if (hex && hexWraps32) {
        // Hexadecimal texts of up to 32 bits wrap into the signed range
        // ("$FFFFFFFF" is -1), as colour values are stored that way.
        if (v > 0xFFFFFFFFull) return false;
        r = qint64(qint32(quint32(v)));
    } else if (hex) {
        // Values above the signed 64-bit range turn negative, so "$FFFFFFFFFFFFFFFF" reads as -1.
        r = qint64(v);
    } else {
        // One more than `hi` is let through when negative so the 32-bit minimum "-2147483648"
        // parses, while "2147483648" fails.
        if (v > quint64(hi) + (neg ? 1 : 0)) return false;
        r = qint64(v);
    }
    if (neg) r = -r;
    // Catches a negated wrapped hex value out of range: "-$80000000" wraps to -2147483648, negates
    // to 2147483648 and fails.
    if (r < lo || r > hi) return false;
    out = r;
    return true;
}

// `value` is written only when parsing succeeds.
bool TryStrToInt(const QString& s, int& value)
{
    qint64 v;
    if (!parseInt(s, v, INT32_MIN, INT32_MAX, true)) return false;
    value = int(v);
    return true;
}

int StrToIntDef(const QString& s, int def)
{
    int v;
    return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(const QString& s, qint64& value)
{
    return parseInt(s, value, INT64_MIN, INT64_MAX, false);
}

qint64 StrToInt64Def(const QString& s, qint64 def)
{
    qint64 v;
    return TryStrToInt64(s, v) ? v : def;
}

QString Format(const QString& fmt, std::initializer_list<QVariant> argList)
{
    const QVector<QVariant> args(argList);
    QString out;
    int next = 0;
    const QLocale c = QLocale::c();
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != QChar('%')) { out += fmt[i]; continue; }
        if (++i >= fmt.size()) throw Exception(QStringLiteral("Format '%1' invalid").arg(fmt));
        if (fmt[i] == QChar('%')) { out += QChar('%'); continue; }
        // [index:]
        qsizetype j = i;
        while (j < fmt.size() && fmt[j].isDigit()) ++j;
        // A digits-then-colon prefix resets `next`, so later plain directives continue after it:
        // "%1:s %s" with a, b, c gives "b c".
        if (j < fmt.size() && fmt[j] == QChar(':') && j > i) { next = fmt.mid(i, j - i).toInt(); i = j + 1; }
        bool left = false;
        if (i < fmt.size() && fmt[i] == QChar('-')) { left = true; ++i; }
        int width = -1, prec = -1;
        j = i;
        while (j < fmt.size() && fmt[j].isDigit()) ++j;
        if (j > i) { width = fmt.mid(i, j - i).toInt(); i = j; }
        if (i < fmt.size() && fmt[i] == QChar('.')) {
            ++i; j = i;
            while (j < fmt.size() && fmt[j].isDigit()) ++j;
            prec = fmt.mid(i, j - i).toInt(); i = j;
        }
        // Running past the last argument raises, as does a format ending right after the width or
        // precision.
        if (i >= fmt.size() || next >= args.size())
            throw Exception(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
        const QVariant& a = args[next++];
        // The type letter is matched in either case.
        const char16_t t = asciiLower(fmt[i].unicode());
        QString piece;
        switch (t) {
        case 'd': {
            const qint64 v = a.toLongLong();
            // Precision is a minimum digit count and the sign is added after padding: -5 with
            // "%.3d" gives "-005".
            piece = QString::number(v < 0 ? -v : v);
            if (prec > 0 && piece.size() < prec) piece = QString(prec - piece.size(), QChar('0')) + piece;
            if (v < 0) piece.prepend(QChar('-'));
            break;
        }
        case 'u': piece = QString::number(a.toULongLong()); break;
        case 'x': {
            piece = QString::number(a.toULongLong(), 16).toUpper();
            if (prec > 0 && piece.size() < prec) piece = QString(prec - piece.size(), QChar('0')) + piece;
            break;
        }
        // Precision cuts a string to that many characters.
        case 's': piece = a.toString(); if (prec >= 0) piece = piece.left(prec); break;
        case 'f': piece = c.toString(a.toDouble(), 'f', prec < 0 ? 2 : prec); break;
        // Precision counts significant digits, hence one fewer after the point: 1234.5 with "%.3e"
        // gives "1.23E+03".
        case 'e': piece = c.toString(a.toDouble(), 'e', prec < 0 ? 15 : prec - 1).toUpper(); break;
        case 'g': piece = c.toString(a.toDouble(), 'g', prec < 0 ? 15 : prec); break;
        case 'n': case 'm': {
            // Thousands grouped with "," and "." as the decimal point.
            piece = QLocale(QLocale::English).toString(a.toDouble(), 'f', prec < 0 ? 2 : prec);
            break;
        }
        // Pointers print as at least 8 hexadecimal digits.
        case 'p': piece = IntToHex(a.toLongLong(), 8); break;
        default:
            throw Exception(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
        }
        // Width only pads, never truncates; "-" puts the padding on the right.
        if (width > piece.size()) {
            const QString pad(width - piece.size(), QChar(' '));
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
    }
    return out;
}

// An empty `from` returns `s` unchanged; without rfReplaceAll only the first match changes:
// "aXbx", "x" to "-" with rfIgnoreCase gives "a-bx".
QString StringReplace(const QString& s, const QString& from, const QString& to, int flags)
{
    if (from.isEmpty()) return s;
    const Qt::CaseSensitivity cs = (flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (flags & rfReplaceAll) {
        QString r = s;
        return r.replace(from, to, cs);
    }
    const qsizetype p = s.indexOf(from, 0, cs);
    if (p < 0) return s;
    return s.left(p) + to + s.mid(p + from.size());
}
