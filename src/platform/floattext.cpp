/*
 * Formats doubles the way the header describes. decompose rounds the value once to `precision`
 * significant digits through Qt's 'e' text. That gives a digit string and the decimal exponent of
 * its first digit. FloatToStrF clamps `precision` and `digits` and handles NaN and infinities. It
 * then hands the rounded digits to general or scientific, or hands the value to fixed or the
 * locale's currency form. The locale supplies the decimal separator.
 */
#include "platform/floattext.h"

#include <QLocale>
#include <cmath>

namespace {

// The value rounded to `precision` significant digits: the digits without
// trailing zeros removed, and the decimal exponent of the first one.
struct Decimal {
    bool negative = false;
    QString digits;   // "0" for zero
    int exponent = 0;
};

// For 1234.5 with precision 3, Qt gives "1.23e+03", so digits is "123" and exponent is 3. Zero
// gives `precision` zeros, and -0 counts as not negative.
Decimal decompose(double value, int precision)
{
    Decimal d;
    d.negative = std::signbit(value) && value != 0;
    if (value == 0) {
        d.digits = QString(precision, QLatin1Char('0'));
        return d;
    }
    const QString e = QString::number(std::fabs(value), 'e', precision - 1);   // "d.ddde+XX"
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    d.digits = e.left(ePos).remove(QLatin1Char('.'));
    d.exponent = e.mid(ePos + 1).toInt();
    return d;
}

QString decimalPoint() { return QLocale().decimalPoint(); }

QString exponentText(int exponent, int minDigits, bool plusSign)
{
    QString s = QString::number(std::abs(exponent)).rightJustified(minDigits, QLatin1Char('0'));
    if (exponent < 0) return QStringLiteral("E-") + s;
    return (plusSign ? QStringLiteral("E+") : QStringLiteral("E")) + s;
}

QString scientific(const Decimal& d, const QString& digits, int expDigits, bool plusSign)
{
    QString s = d.negative ? QStringLiteral("-") : QString();
    s += digits.left(1);
    if (digits.size() > 1) s += decimalPoint() + digits.mid(1);
    return s + exponentText(d.exponent, expDigits, plusSign);
}

// Trailing zeros are dropped first: "250" with exponent 0 becomes "2.5". With exponent -3, "25"
// becomes "0.0025". Exponents of `precision` or more, or below -4, switch to scientific form
// without a plus sign.
QString general(const Decimal& d, int precision, int expDigits)
{
    QString digits = d.digits;
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    if (digits == QLatin1String("0")) return QStringLiteral("0");
    if (d.exponent >= precision || d.exponent < -4) return scientific(d, digits, expDigits, false);
    QString s;
    if (d.exponent < 0) {
        s = QStringLiteral("0") + decimalPoint() + QString(-d.exponent - 1, QLatin1Char('0')) + digits;
    } else {
        const int intDigits = d.exponent + 1;
        if (digits.size() <= intDigits) s = digits + QString(intDigits - digits.size(), QLatin1Char('0'));
        else s = digits.left(intDigits) + decimalPoint() + digits.mid(intDigits);
    }
    return d.negative ? QStringLiteral("-") + s : s;
}

QString fixed(double value, int precision, int digits, bool grouped)
{
    // Round to the significant digits first, then to the decimals asked for.
    double rounded = QString::number(value, 'e', precision - 1).toDouble();
    // With 2 decimals the limit is 0.005, so -0.004 prints as "0.00".
    if (std::fabs(rounded) < 0.5 * std::pow(10.0, -digits)) rounded = 0.0;   // no "-0.00"
    QLocale locale;
    locale.setNumberOptions(grouped ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    return locale.toString(rounded, 'f', digits);
}

} // namespace

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    precision = qBound(1, precision, 18);
    const Decimal d = decompose(value, precision);
    switch (format) {
    case ffGeneral:
        return general(d, precision, qBound(0, digits, 4));
    case ffExponent:
        return scientific(d, d.digits, qBound(0, digits, 4), true);
    case ffFixed:
    case ffNumber:
        // 1E20 at precision 15 has exponent 20, so it prints as "1.00000000000000E+20": all digits
        // are kept and there is no minimum exponent width.
        if (d.exponent >= precision) return scientific(d, d.digits, 0, true);
        return fixed(value, precision, qBound(0, digits, 18), format == ffNumber);
    case ffCurrency: {
        const double rounded = QString::number(value, 'e', precision - 1).toDouble();
        return QLocale().toCurrencyString(rounded, QLocale().currencySymbol(), qBound(0, digits, 18));
    }
    }
    // A value outside the enumeration gives an empty string.
    return QString();
}

QString FloatToStr(double value) { return FloatToStrF(value, ffGeneral, 15, 0); }
