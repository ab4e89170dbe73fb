/*
 * Converts between long double values and the grid's number texts in the locale's decimal
 * separator. TryStrToFloat checks the text character by character and rebuilds it as a byte string
 * with '.' for strtold, so only the accepted shapes reach the C parser whatever the locale.
 * FloatToStr formats with snprintf, rewrites the exponent and swaps '.' back to the locale
 * separator. Both call DecimalSeparator, so the texts FloatToStr writes have the shape
 * TryStrToFloat accepts.
 */
#include "controls/gridnumbers.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

QChar DecimalSeparator()
{
    const QString d = QLocale().decimalPoint();
    return d.isEmpty() ? QChar('.') : d.at(0);
}

bool TryStrToFloat(const QString& s, long double& value)
{
    const QChar dec = DecimalSeparator();
    // Control characters and spaces (code points up to U+0020) are trimmed from both ends by
    // moving i and n, without copying the string.
    int i = 0, n = int(s.size());
    while (i < n && s[i].unicode() <= ' ') ++i;
    while (n > i && s[n - 1].unicode() <= ' ') --n;
    QByteArray c;
    if (i < n && (s[i] == '+' || s[i] == '-')) c += char(s[i++].unicode());
    int digits = 0;
    bool seenDec = false;
    for (; i < n; ++i) {
        const QChar ch = s[i];
        if (ch >= '0' && ch <= '9') {
            c += char(ch.unicode());
            ++digits;
        } else if (ch == dec && !seenDec) {
            c += '.';
            seenDec = true;
        } else {
            break;
        }
    }
    // A text with only a sign or a separator, such as "-" or ".", has no digits and is rejected.
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) c += char(s[i++].unicode());
        int expDigits = 0;
        for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i, ++expDigits) c += char(s[i].unicode());
        if (expDigits == 0) return false;
    }
    // Anything after the number stops the loops early and fails here, e.g. "1.2.3" breaks at the
    // second separator, and a thousands separator breaks at once.
    if (i != n) return false;
    const long double v = std::strtold(c.constData(), nullptr);
    // Overflowing texts such as "1e5000" give an infinite result and are rejected, as are texts
    // strtold cannot read.
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

QString FloatToStr(long double value)
{
    if (value == 0) return QStringLiteral("0");
    char buf[64];
    // %.15Lg keeps at most 15 significant digits and drops trailing zeros, e.g. 2.5 gives "2.5"
    // and 1e-7 gives "1e-07".
    std::snprintf(buf, sizeof buf, "%.15Lg", value);
    QString t = QString::fromLatin1(buf);
    // Exponent as "E-7" / "E15" rather than "e-07" / "e+15".
    const qsizetype e = t.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mant = t.left(e);
        QString exp = t.mid(e + 1);
        QString sign;
        if (exp.startsWith('-')) sign = QStringLiteral("-");
        if (exp.startsWith('+') || exp.startsWith('-')) exp.remove(0, 1);
        while (exp.size() > 1 && exp.startsWith('0')) exp.remove(0, 1);
        t = mant + QLatin1Char('E') + sign + exp;
    }
    const QChar dec = DecimalSeparator();
    if (dec != '.') t.replace(QLatin1Char('.'), dec);
    return t;
}
