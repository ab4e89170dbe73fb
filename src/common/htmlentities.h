#pragma once
// Decoding of the named character references of HTML 4 in table text taken from
// the clipboard.
#include <QString>

// Replaces the named references of HTML 4 ("&lt;", "&eacute;", ...), with the
// names in their exact letter case, and the numeric ones ("&#233;", "&#xE9;")
// by their characters, in one pass: "&amp;lt;" gives "&lt;". Numeric references
// to control characters, surrogates or values beyond Unicode stay as written.
QString DecodeHtmlEntities(const QString& text);
