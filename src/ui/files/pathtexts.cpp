// Texts of the file theme: the reading status's shortened folder and the open
// dialog's filters.
#include "ui/files/filebrowser.h"

#include <QFontMetrics>

QString MinimizePath(const QString& path, const QFontMetrics& metrics, int maxWidth)
{
    const int cut = path.lastIndexOf(QLatin1Char('/')) + 1;
    QString dir = path.left(cut);
    const QString name = path.mid(cut);
    while (!dir.isEmpty() && metrics.horizontalAdvance(dir + name) > maxWidth) {
        if (dir == QLatin1String("/.../")) {
            dir = QStringLiteral(".../");
            continue;
        }
        // Cut the first folder: "/a/b/" → "/.../b/", "/.../b/c/" → "/.../c/".
        const bool rooted = dir.startsWith(QLatin1Char('/'));
        if (rooted) dir.remove(0, 1);
        if (dir.startsWith(QLatin1String(".../"))) dir.remove(0, 4);
        const int slash = dir.indexOf(QLatin1Char('/'));
        dir = slash < 0 ? QString() : QStringLiteral(".../") + dir.mid(slash + 1);
        if (rooted) dir.prepend(QLatin1Char('/'));
        if (dir == QLatin1String("/")) dir.clear();
    }
    return dir + name;
}

QStringList QtFileDialogFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns << p;
            // Names on this system keep their case: "x.MP3" is an mp3 file too.
            if (p.toUpper() != p) patterns << p.toUpper();
        }
        out << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}
