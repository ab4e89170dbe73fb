#pragma once
// Decoding of the named character references of HTML 4 in table text taken from
// the clipboard.
#include <QString>

// Replaces the named references of HTML 4 ("&lt;", "&eacute;", ...) by their
// characters, with the names in their exact letter case. Numeric references and
// the names Acirc, rsaquo and euro stay as they are. An "&" produced by "&amp;"
// joins the text behind it into one more reference ("&amp;lt;" gives "<"),
// except for "quot" and "amp", which are decoded before it.
QString DecodeHtmlEntities(const QString& text);
