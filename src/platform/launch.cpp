/*
 * Opens files and web addresses through the desktop and starts programs detached, first resolving
 * each program to an absolute executable path.
 */
#include "platform/launch.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

bool OpenDocument(const QString& path)
{
    if (path.isEmpty()) return false;
    // A relative path is made absolute against the current working directory before it becomes a
    // file URL.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool OpenWebUrl(const QUrl& url)
{
    if (!url.isValid()) return false;
    // The scheme is compared in lower case, so "HTTPS" passes while ftp or file addresses are
    // refused.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    return QDesktopServices::openUrl(url);
}

QString FindProgramInPath(const QString& name)
{
    // A name containing a slash is taken as a path and accepted only when it is absolute and
    // executable, so "./tool" gives an empty result.
    if (name.contains(QChar('/'))) {
        const QFileInfo fi(name);
        return fi.isAbsolute() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(name);
}

bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    const QString exe = FindProgramInPath(program);
    if (exe.isEmpty()) return false;
    return QProcess::startDetached(exe, arguments, workingDir);
}
