/*
 * Path and caption helpers built on QFileInfo and QDir with "/" separators; besides existence
 * checks, nothing here reads or writes a file.
 */
#include "common/pathutils.h"

#include <QDir>
#include <QFileInfo>

QString ToLongPathName(const QString& path)
{
    if (path.isEmpty()) return QString();
    return QFileInfo::exists(path) ? path : QString();
}

QString MakeAbsolutePath(const QString& path, const QString& baseFolder)
{
    if (path.isEmpty()) return QString();
    if (QDir::isAbsolutePath(path)) return path;
    const QString base = baseFolder.isEmpty() ? QDir::currentPath() : QDir(baseFolder).absolutePath();
    // cleanPath folds "." and ".." segments: base "/a/b" and path "../c" give "/a/c".
    return QDir::cleanPath(base + QLatin1Char('/') + path);
}

QString EscapeAmpersand(const QString& text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString ReplaceInvalidFileNameChars(const QString& text, bool toFullWidth)
{
    struct Replacement { char16_t invalid, fullWidth; };
    static constexpr Replacement table[] = {
        {u'\\', u'￥'}, {u'/', u'／'}, {u':', u'：'}, {u'*', u'＊'}, {u'?', u'？'},
        {u'"', u'”'}, {u'<', u'＜'}, {u'>', u'＞'}, {u'|', u'｜'},
    };
    QString out = text;
    for (const Replacement& r : table) {
        // The full-width look-alikes are not in the table, so no character placed here is changed
        // again by a later entry.
        if (toFullWidth) out.replace(QChar(r.invalid), QChar(r.fullWidth));
        else out.remove(QChar(r.invalid));
    }
    return out;
}
