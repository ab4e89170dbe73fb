#pragma once
// The "ANSI code page": the 8-bit code page the program uses for texts stored
// without a Unicode encoding. CP932 (Shift-JIS) when the user's locale is
// Japanese, windows-1252 otherwise. Decided once at start; tests may set it.
#include <QByteArray>
#include <QString>

enum class TAnsiCodePage { CP932, CP1252 };

TAnsiCodePage AnsiCodePage();
void SetAnsiCodePage(TAnsiCodePage cp);
// Decided from the user's locale (LANG/LC_ALL): Japanese gives CP932.
TAnsiCodePage AnsiCodePageFromLocale();

QString AnsiDecode(const QByteArray& bytes);
QByteArray AnsiEncode(const QString& text);
// True when every character of `text` survives a round trip through the ANSI code page.
bool IsAnsiEncodable(const QString& text);

// Decoding and encoding in a named code page ("Shift_JIS", "windows-1252", "UTF-8", ...).
QString DecodeCodePage(const QByteArray& bytes, TAnsiCodePage cp);
QByteArray EncodeCodePage(const QString& text, TAnsiCodePage cp);
