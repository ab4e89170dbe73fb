#pragma once
// Number texts as the grid reads and writes them: the user's decimal separator,
// no thousands separators, and never "nan" or "inf" (a comparison must stay an
// order, and a series must stay a number).
#include <QString>

// Blanks around the text are allowed; then an optional sign, digits with at
// most one decimal separator (at least one digit), and an optional exponent.
bool TryStrToFloat(const QString& s, long double& value);
inline bool IsFloatText(const QString& s)
{
    long double v;
    return TryStrToFloat(s, v);
}
// Shortest general form with at most 15 significant digits ("2.5", "1E-7").
QString FloatToStr(long double value);
// The decimal separator of the user's locale.
QChar DecimalSeparator();
