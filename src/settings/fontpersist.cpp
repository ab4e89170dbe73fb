/*
 * Converts fonts to and from settings entries in two layouts. Style flags pass through the
 * kStyleWords table in both directions, so the table fixes the written word order and the words
 * that are recognised. The comma form packs five items into one key through TStringList comma
 * text. The key form spreads them over five keys whose names keyName builds. Both readers pass a
 * "NotFound" default so that they can tell a missing key from a stored value.
 */
#include "settings/fontpersist.h"

#include "platform/memini.h"
#include "platform/stringlist.h"
#include "platform/strutils.h"

namespace {

// A missing key reads as this text. A stored value spelled exactly "NotFound" is therefore handled
// like a missing one.
const QString kNotFound = QStringLiteral("NotFound");

struct StyleWord {
    TFontStyle flag;
    const char* word;
};
// The order here is the order FontStyleToText writes the words in; TextToFontStyle only tests each
// word.
const StyleWord kStyleWords[] = {
    {fsBold, "Bold"}, {fsItalic, "Italic"}, {fsUnderline, "Underline"}, {fsStrikeOut, "StrikeOut"}};

// Both stored forms keep the size in one byte.
int sizeFromStored(int value) { return int(quint8(value)); }

// keyName("FontSize", 2, true) gives "FontSize2"; with suffix false the number is dropped and the
// result is "FontSize".
QString keyName(const char* base, int number, bool suffix)
{
    return QLatin1String(base) + (suffix ? QString::number(number) : QString());
}

} // namespace

// Bold plus Underline gives "Bold Underline"; no flags give an empty string.
QString FontStyleToText(TFontStyles style)
{
    QStringList words;
    for (const StyleWord& w : kStyleWords)
        if (style & w.flag) words.append(QLatin1String(w.word));
    return words.join(QChar(' '));
}

// Substring test: "Bolder" still sets fsBold, while "bold" in lower case sets nothing. Word order
// and separators do not matter.
TFontStyles TextToFontStyle(const QString& text)
{
    TFontStyles style = 0;
    for (const StyleWord& w : kStyleWords)
        if (text.contains(QLatin1String(w.word), Qt::CaseSensitive)) style |= w.flag;
    return style;
}

void FontToCommaText(TMemIniFile& ini, const TFont& font, const QString& section, const QString& key)
{
    // The item order here is the index order that CommaTextToFont reads back.
    TStringList items;
    items.Add(font.Name);
    items.Add(QString::number(font.Charset));
    items.Add(QString::number(font.Size));
    items.Add(ColorToString(font.Color));
    items.Add(FontStyleToText(font.Style));
    ini.WriteString(section, key, items.CommaText());
}

TFont& CommaTextToFont(const TMemIniFile& ini, TFont& font, const QString& section, const QString& key)
{
    TStringList items;
    // A missing key yields "NotFound", a single item, so the count check below returns early.
    items.SetCommaText(ini.ReadString(section, key, kNotFound));
    if (items.Count() < 4) return font;
    // Makes items[4] exist when only four items were stored. With five stored items the extra
    // blank sits unused at index 5.
    items.Add(QString());   // four items read with an empty style
    font.Name = items[0];
    // Non-numeric text gives 0; the cast keeps only the low byte.
    font.Charset = quint8(StrToIntDef(items[1], 0));
    font.Size = sizeFromStored(StrToIntDef(items[2], 0));
    // Name, character set and size are already assigned before this conversion can raise; the
    // style then keeps its old value.
    font.Color = StringToColor(items[3]);
    font.Style = TextToFontStyle(items[4]);
    return font;
}

void FontToIniKeys(TMemIniFile& ini, const QString& section, const TFont& font, int number)
{
    // Numbers 0 and below write the bare key names.
    const bool suffix = number > 0;
    ini.WriteString(section, keyName("FontName", number, suffix), font.Name);
    ini.WriteInteger(section, keyName("FontCharset", number, suffix), font.Charset);
    ini.WriteInteger(section, keyName("FontSize", number, suffix), font.Size);
    ini.WriteString(section, keyName("FontColor", number, suffix), ColorToString(font.Color));
    ini.WriteString(section, keyName("FontStyle", number, suffix), FontStyleToText(font.Style));
}

TFont& IniKeysToFont(const TMemIniFile& ini, const QString& section, TFont& font, int number)
{
    // To read back keys written with number 0, pass a negative number, which also gives bare
    // names.
    const bool suffix = number >= 0;
    // Each default is the font's current value, so a missing key leaves that field unchanged.
    font.Name = ini.ReadString(section, keyName("FontName", number, suffix), font.Name);
    font.Charset = quint8(ini.ReadInteger(section, keyName("FontCharset", number, suffix), font.Charset));
    // The one-byte mask also applies to the default: with no key, a current size of 300 becomes
    // 44.
    font.Size = sizeFromStored(ini.ReadInteger(section, keyName("FontSize", number, suffix), font.Size));
    // Colour and style are only converted when their key is present, which the sentinel comparison
    // detects.
    const QString color = ini.ReadString(section, keyName("FontColor", number, suffix), kNotFound);
    if (color != kNotFound) font.Color = StringToColor(color);
    const QString style = ini.ReadString(section, keyName("FontStyle", number, suffix), kNotFound);
    if (style != kNotFound) font.Style = TextToFontStyle(style);
    return font;
}
