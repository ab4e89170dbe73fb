#pragma once
// Floating-point numbers as text, as the class library formats them, with the
// decimal separator (and thousands separator) of the current QLocale.
#include <QString>

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// precision: significant digits (1 to 18). digits: for ffGeneral and
// ffExponent the minimum number of exponent digits (0 to 4), for ffFixed,
// ffNumber and ffCurrency the digits after the decimal separator (0 to 18).
//  ffGeneral  shortest of fixed ("2.5") and scientific ("1E-7", "1.5E20");
//             fixed while the integer digits fit the precision and |v| >= 1E-4
//  ffExponent "-d.dddE+dd" with `precision` digits
//  ffFixed    "-ddd.dd"; scientific when the integer digits exceed the precision
//  ffNumber   as ffFixed with thousands separators
//  ffCurrency the locale's currency form
// NaN and infinities give "NAN", "INF" and "-INF".
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
// FloatToStrF(value, ffGeneral, 15, 0).
QString FloatToStr(double value);
