#pragma once
// Expanding a conversion template for one file: "%TRCK% %TIT2%" becomes
// "03 Song". Names between "%" signs that the template names know stand for tag
// values ("%TPE2|TPE1%" takes the first non-empty one); the date names stand
// for parts of the recording date. Folder names, file names, user conversions
// and the dialog's sample all expand here, so they always agree.
#include <QString>

class TTagList;
class TTemplateNames;
struct TConvertSettings;

// The template expanded for the file; never changes the model. With a
// `reserved` character (not NUL) no value put into the text holds it: each one
// becomes U+FFFD, so that a caller can mark places of the template with it.
QString ExpandTemplate(const QString& templateText, const TTagList& tags, const TConvertSettings& settings,
                       const TTemplateNames& names, QChar reserved = QChar());

// A track or disc value by a digit choice: the part before the first "/", then,
// for a choice of 1 to 3, that number zero-padded to at least that many digits
// (a text that is no number counts as 0).
QString FormatNumberField(const QString& value, int digits);
