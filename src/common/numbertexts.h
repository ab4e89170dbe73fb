#pragma once
// Numbers as text: zero-padded integers, lenient parsing of decimal numbers in
// the user's notation, fixed-width float texts, and floats in settings files
// stored with "." whatever the locale. "The locale" is the current QLocale.
#include "platform/floattext.h"
#include "platform/memini.h"

#include <QString>

// The value padded on the left with `pad` to `width` characters; never cut.
// With "0" the sign stays in front and does not count: -5, 3 gives "-005".
QString PadNumber(qint32 value, int width, QChar pad);

// The number in `text` (blanks around it allowed) in the locale's notation:
// digits, at most one decimal separator, at most one "E"/"e", and "+"/"-" only
// first or right after the "E". Anything else, or an empty text, gives `def`.
double StrToFloatLenient(const QString& text, double def);

// FloatToStrF padded with spaces to `width`; when longer, the exponent form with
// width - 5 significant digits, unpadded.
QString FormatFloatToWidth(double value, int width, TFloatFormat format, int precision, int digits);

// A float stored with "." as its decimal separator; `def` when missing or unreadable.
double ReadIniFloat(const TMemIniFile& ini, const QString& section, const QString& key, double def);
void WriteIniFloat(TMemIniFile& ini, const QString& section, const QString& key, double value);
