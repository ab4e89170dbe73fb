#pragma once
// String helpers whose rules differ from Qt's. The rest of the program relies on
// these exact rules (for example Trim must keep the ideographic space U+3000,
// which QString::trimmed() would strip from Japanese tags).
#include <QString>
#include <QVariant>
#include <initializer_list>

// Strip characters <= U+0020 only.
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);

// Case-insensitive comparisons folding ASCII letters only.
int CompareText(QStringView a, QStringView b);
bool SameText(QStringView a, QStringView b);
int CompareText(const QString& a, const QString& b);
bool SameText(const QString& a, const QString& b);
QString LowerCase(const QString& s);   // ASCII only
QString UpperCase(const QString& s);   // ASCII only

// Locale-aware (full Unicode) comparisons and case mapping.
int AnsiCompareStr(const QString& a, const QString& b);
int AnsiCompareText(const QString& a, const QString& b);
bool AnsiSameText(const QString& a, const QString& b);
bool AnsiSameStr(const QString& a, const QString& b);
QString AnsiLowerCase(const QString& s);
QString AnsiUpperCase(const QString& s);

// Upper-case hexadecimal, at least `digits` digits (more when the value needs them).
QString IntToHex(qint64 value, int digits);
QString IntToStr(qint64 value);

// Integer parsing as the class library does it: leading blanks skipped, optional
// sign, decimal or hexadecimal with "$" or "0x"; anything else (including
// trailing characters or a value outside 32 bits) fails.
bool TryStrToInt(const QString& s, int& value);
int StrToIntDef(const QString& s, int def);
bool TryStrToInt64(const QString& s, qint64& value);
qint64 StrToInt64Def(const QString& s, qint64 def);

// printf-like formatting with the class library's directives:
// %[index:][-][width][.prec]type with type d u x s f e g n m p and "%%".
// Arguments are given as QVariants (numbers or strings). A bad directive or a
// missing argument raises EConvertError-like Exception.
QString Format(const QString& fmt, std::initializer_list<QVariant> args);

// Replace with flags as the class library's StringReplace.
enum TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
QString StringReplace(const QString& s, const QString& from, const QString& to, int flags);
