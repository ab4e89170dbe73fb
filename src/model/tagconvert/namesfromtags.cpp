#include "model/tagconvert/namesfromtags.h"
#include "model/tagconvert/convertsettings.h"
#include "model/tagconvert/templateexpand.h"
#include "model/taglist.h"
#include "platform/strutils.h"
#include "settings/options.h"

#include <QStringList>

#include <algorithm>

namespace {

// Stands for each "\" of a folder template while the template is expanded and
// cleaned, so that a "\" or "/" inside a tag value never makes a folder. A
// noncharacter that the expansion keeps out of every value (and that is taken
// out of the template's own text), so that no value can pose as a separator.
const QChar kSeparatorMark(0xFFFF);

bool isCompilation(const TTagList& tags)
{
    return StrToIntDef(tags.Values(QStringLiteral("TCMP")), 0) > 0;
}

// What every name needs whatever the user's replacement table says: "/" would
// separate folders and NUL ends a path, so the first becomes its full-width
// look-alike and the second goes.
QString withoutPathCharacters(QString text)
{
    text.replace(QChar('/'), QChar(0xFF0F));
    text.remove(QChar(0));
    return text;
}

// Blanks and control characters at both ends removed.
QString trimControls(const QString& text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text[from].unicode() <= 0x20) ++from;
    while (to > from && text[to - 1].unicode() <= 0x20) --to;
    return text.mid(from, to - from);
}

// The text cut to at most `units` UTF-16 units without splitting a surrogate pair.
QString cutUnits(const QString& text, qsizetype units)
{
    if (text.size() <= units) return text;
    if (units > 0 && text[units - 1].isHighSurrogate()) --units;
    return text.left(units);
}

// The text cut at the end, by whole characters, until it and `suffix` take at
// most MaxNameBytes bytes of UTF-8.
QString cutToNameBytes(QString text, const QString& suffix)
{
    const qsizetype suffixBytes = suffix.toUtf8().size();
    // Every unit takes at least one byte: a longer text is first cut to that
    // many units (keeping a pair whole), so the loop below that drops one
    // character at a time and measures again only sees a short text.
    qsizetype units = std::max<qsizetype>(MaxNameBytes - suffixBytes, 0);
    if (text.size() > units) {
        if (units > 0 && text[units - 1].isHighSurrogate() && text[units].isLowSurrogate()) --units;
        text.truncate(units);
    }
    while (!text.isEmpty() && text.toUtf8().size() + suffixBytes > MaxNameBytes)
        text.chop(text.size() >= 2 && text.back().isLowSurrogate() && text[text.size() - 2].isHighSurrogate() ? 2 : 1);
    return text;
}

// "." and ".." would name this folder or its parent, not a new one, and any
// other name starting with "." would be hidden, so that reading the folder
// again would not show the file: the dots a name starts with become one "_".
QString ordinaryName(const QString& name)
{
    qsizetype dots = 0;
    while (dots < name.size() && name[dots] == QChar('.')) ++dots;
    return dots == 0 ? name : QChar('_') + name.mid(dots);
}

// Blanks beside a folder separator removed, however many there are.
void removeBlanksBesideSeparators(QString& path)
{
    QString out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size();) {
        if (path[i] != QChar(' ')) {
            out += path[i++];
            continue;
        }
        qsizetype end = i;
        while (end < path.size() && path[end] == QChar(' ')) ++end;
        const bool besideSeparator = (i > 0 && path[i - 1] == QChar('/')) || (end < path.size() && path[end] == QChar('/'));
        if (!besideSeparator) out += QStringView(path).mid(i, end - i);
        i = end;
    }
    path = out;
}

} // namespace

QString FolderOfPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QChar('/'));
    return slash > 0 ? path.left(slash) : QString();
}

QString MakeFolderName(const TTagList& tags, const TConvertSettings& settings, const TTemplateNames& names,
                       const TOptions& options)
{
    QString text = isCompilation(tags) ? settings.DirNameCompilation : settings.DirName;
    text.replace(kSeparatorMark, QChar::ReplacementCharacter);
    text.replace(QChar('\\'), kSeparatorMark);
    text = ExpandTemplate(text, tags, settings, names, kSeparatorMark);
    text = withoutPathCharacters(options.ReplaceInvalidFileChars(text, false));
    text = trimControls(text);
    text.replace(kSeparatorMark, QChar('/'));
    removeBlanksBesideSeparators(text);
    if (settings.SpaceToUnderscoreInDir) text.replace(QChar(' '), QChar('_'));

    // Each folder name on its own: never "." or "..", never too long. Empty
    // names (two separators in a row) stay: they add no folder.
    QStringList parts = text.split(QChar('/'));
    for (QString& part : parts) part = ordinaryName(cutToNameBytes(part, QString()));
    text = parts.join(QChar('/'));

    const QString folder = FolderOfPath(tags.FileName);
    if (text.startsWith(QChar('/'))) return folder + text;
    return folder + QChar('/') + text;
}

QString MakeFileName(const TTagList& tags, const TConvertSettings& settings, const TTemplateNames& names,
                     const TOptions& options)
{
    QString text;
    if (settings.AddDiscPrefix && !tags.Values(QStringLiteral("TPOS")).isEmpty())
        text = ExpandTemplate(settings.DiscPrefix, tags, settings, names);
    text += ExpandTemplate(isCompilation(tags) ? settings.FileNameCompilation : settings.FileName, tags, settings,
                           names);
    text = withoutPathCharacters(options.ReplaceInvalidFileChars(text, false));
    const int maxLength = qBound(TConvertSettings::MinFileNameLength, settings.FileNameMaxLength,
                                 TConvertSettings::MaxFileNameLength);
    text = cutUnits(text, maxLength);
    text = trimControls(cutToNameBytes(text, tags.Values(QStringLiteral("File_Ext"))));
    if (settings.SpaceToUnderscore) text.replace(QChar(' '), QChar('_'));
    return ordinaryName(text);
}
