#include "net/selfupdater.h"
#include "common/envfolders.h"
#include "common/fileoperations.h"
#include "common/probes.h"
#include "common/programinfo.h"
#include "net/buildshare.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSysInfo>
#include <QVector>
#include <sys/stat.h>

namespace {

QMutex g_filesMutex;
TInHouseFiles g_files;

// `path` with its extension (from the last "." of the name) replaced by `ext`.
QString withExtension(const QString& path, const QString& ext)
{
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return fi.path() + QLatin1Char('/') + (dot > 0 ? name.left(dot) : name) + ext;
}

// The build copy counts as newer when the local packed time is at most the
// build's minus 30 (a missing local file counts as older).
bool newerByMargin(int buildTime, int localTime) { return buildTime > 0 && qint64(localTime) <= qint64(buildTime) - 30; }

struct Copy {
    QString from;
    QString to;
};

// Copies every file through a staging file renamed over its target; the
// program keeps its own permissions.
bool applyCopies(const QVector<Copy>& copies, const QString& programPath)
{
    struct stat st;
    const bool hadProgram = ::stat(QFile::encodeName(programPath).constData(), &st) == 0;
    for (const Copy& c : copies) {
        if (!CopyOrMoveFile(c.from, c.to, false)) return false;
        if (c.to == programPath && hadProgram) ::chmod(QFile::encodeName(programPath).constData(), st.st_mode & 07777);
    }
    return true;
}

} // namespace

void SetInHouseFiles(const TInHouseFiles& files)
{
    QMutexLocker lock(&g_filesMutex);
    g_files = files;
}

bool UpdateFromBuildFolder(const QString& latestFolder, const QString& programPath, const QString& subFolder,
                           bool helpFiles)
{
    if (latestFolder.isEmpty()) return false;
    TInHouseFiles files;
    {
        QMutexLocker lock(&g_filesMutex);
        files = g_files;
    }
    const QFileInfo program(programPath);
    const QString programDir = program.absolutePath() + QLatin1Char('/');
    QString buildDir = EnsureTrailingSlash(EnsureTrailingSlash(latestFolder) + subFolder);
    // A folder named after this build's processor holds its files when present.
    const QString archDir = buildDir + QSysInfo::buildCpuArchitecture();
    if (QFileInfo(archDir).isDir()) buildDir = archDir + QLatin1Char('/');

    // The staged name ".ex$" counts before the plain program name.
    QString buildProgram = withExtension(buildDir + program.fileName(), QStringLiteral(".ex$"));
    int buildTime = FileAgeWithTimeout(buildProgram, 1000);
    if (buildTime < 0) {
        buildProgram = buildDir + program.fileName();
        buildTime = FileAgeWithTimeout(buildProgram, 1000);
    }
    bool libraryNewer = false;
    if (!files.Library.isEmpty()) {
        const int buildLib = FileAgeWithTimeout(buildDir + files.Library, 1000);
        libraryNewer = buildLib > 0 && newerByMargin(buildLib, FileAgeWithTimeout(programDir + files.Library, 1000));
    }
    const bool programNewer = newerByMargin(buildTime, FileAgeWithTimeout(programPath, 1000));
    if (!programNewer && !libraryNewer) return false;

    QVector<Copy> copies;
    // The program is copied only from a build program that exists and is newer,
    // so an update can never leave the folder without a program.
    if (programNewer) copies.append({buildProgram, program.absoluteFilePath()});
    QStringList companions;
    if (IsJapaneseUI()) companions << QStringLiteral(".jpn");
    if (helpFiles) companions << QStringLiteral(".chm") << QStringLiteral(".hlp") << QStringLiteral(".cnt") << QStringLiteral(".txt");
    for (const QString& ext : companions) {
        const QString from = withExtension(buildProgram, ext);
        const QString to = withExtension(program.absoluteFilePath(), ext);
        if (IsFileNewerThan(from, to)) copies.append({from, to});
    }
    if (!files.Tool.isEmpty() && IsFileNewerThan(buildDir + files.Tool, programDir + files.Tool))
        copies.append({buildDir + files.Tool, programDir + files.Tool});
    if (libraryNewer) copies.append({buildDir + files.Library, programDir + files.Library});
    if (!applyCopies(copies, program.absoluteFilePath())) return false;
    if (!files.RetiredTool.isEmpty() && QFileInfo::exists(programDir + files.RetiredTool))
        QFile::remove(programDir + files.RetiredTool);
    return true;
}

bool UpdateFromBuildShare(const QString& subFolder, bool restart, bool helpFiles)
{
    // The new program is never started from here: `restart` is left to the user.
    Q_UNUSED(restart);
    return UpdateFromBuildFolder(GetLatestBuildFolder(), GetExePath(), subFolder, helpFiles);
}
