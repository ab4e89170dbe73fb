#pragma once
// Fonts in the settings file, in two forms:
//  - one key holding name, character set, size, colour and style as comma text
//    ("Tahoma,1,9,clWindowText,Bold Italic") - FontToCommaText / CommaTextToFont;
//  - five keys "FontName", "FontCharset", "FontSize", "FontColor", "FontStyle",
//    each with a number suffix - FontToIniKeys / IniKeysToFont.
// Colours are written as their identifier ("clWindowText") or "$" and eight
// hexadecimal digits; styles as the words "Bold", "Italic", "Underline",
// "StrikeOut". A size is applied modulo 256, as the stored form has one byte.
#include "platform/graphics.h"

#include <QString>

class TMemIniFile;

// Style words: "Bold Italic Underline StrikeOut" for the flags set, in that order.
QString FontStyleToText(TFontStyles style);
// Each flag whose word occurs in the text (case-sensitive, anywhere).
TFontStyles TextToFontStyle(const QString& text);

void FontToCommaText(TMemIniFile& ini, const TFont& font, const QString& section, const QString& key);
// A missing key or a value of fewer than four items leaves the font as it is.
// A colour that is neither an identifier nor an integer raises EConvertError,
// with name, character set and size already set.
TFont& CommaTextToFont(const TMemIniFile& ini, TFont& font, const QString& section, const QString& key);

// The writer adds the number to the key names when it is above 0; the reader
// when it is 0 or more. So number 0 writes "FontName" and reads "FontName0".
void FontToIniKeys(TMemIniFile& ini, const QString& section, const TFont& font, int number);
// Missing keys keep the font's values; an unreadable colour raises EConvertError.
TFont& IniKeysToFont(const TMemIniFile& ini, const QString& section, TFont& font, int number);
