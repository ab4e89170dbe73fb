#include "common/numbertexts.h"

#include "platform/strutils.h"

#include <QLocale>
#include <cstdlib>

namespace {

QString localeDecimalPoint() { return QLocale().decimalPoint(); }

} // namespace

QString PadNumber(qint32 value, int width, QChar pad)
{
    if (pad == u'0') {
        // The magnitude is taken in 64 bits so that -2147483648 fits. Example: -5 at width 3 gives
        // "5", then "005", then "-005".
        const QString digits = QString::number(std::llabs(qint64(value)));
        const QString padded = digits.rightJustified(width, pad);
        return value < 0 ? QStringLiteral("-") + padded : padded;
    }
    return QString::number(value).rightJustified(width, pad);
}

double StrToFloatLenient(const QString& text, double def)
{
    const QString s = Trim(text);
    if (s.isEmpty()) return def;
    const QString sep = localeDecimalPoint();
    QString normal;   // the text with "." as its separator, for the conversion
    bool seenE = false, seenSep = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            normal += c;
        } else if (c == u'+' || c == u'-') {
            // A sign is accepted only first or right after an E: "1e-3" passes, "1-3" gives `def`.
            if (i != 0 && s[i - 1] != u'E' && s[i - 1] != u'e') return def;
            normal += c;
        } else if (c == u'E' || c == u'e') {
            if (seenE) return def;
            seenE = true;
            normal += c;
        } else if (QStringView(s).mid(i).startsWith(sep)) {
            if (seenSep) return def;
            seenSep = true;
            normal += u'.';
            i += sep.size() - 1;
        } else {
            return def;
        }
    }
    bool ok = false;
    const double v = normal.toDouble(&ok);
    return ok ? v : def;
}

QString FormatFloatToWidth(double value, int width, TFloatFormat format, int precision, int digits)
{
    const QString s = FloatToStrF(value, format, precision, digits);
    if (s.size() > width) return FloatToStrF(value, ffExponent, width - 5, 2);
    return s.rightJustified(width, u' ');
}

double ReadIniFloat(const TMemIniFile& ini, const QString& section, const QString& key, double def)
{
    QString s = ini.ReadString(section, key, QString());
    const QString sep = localeDecimalPoint();
    // Example with a "," locale: "3.5" becomes "3,5", which StrToFloatLenient reads back as 3.5.
    if (sep != QLatin1String(".")) s.replace(QLatin1Char('.'), sep);
    return StrToFloatLenient(s, def);
}

void WriteIniFloat(TMemIniFile& ini, const QString& section, const QString& key, double value)
{
    QString s = FloatToStr(value);
    const QString sep = localeDecimalPoint();
    // Example with a "," locale: FloatToStr gives "3,5" and "3.5" is written.
    if (sep != QLatin1String(".")) s.replace(sep, QStringLiteral("."));
    ini.WriteString(section, key, s);
}
