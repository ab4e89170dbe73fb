#include "common/settingslocation.h"
#include "common/envfolders.h"
#include "common/fileoperations.h"
#include "common/probes.h"
#include "common/programinfo.h"
#include "platform/memini.h"

#include <QDir>
#include <QFileInfo>

QString GetCommonSettingIniPath(const QString& subfolder)
{
    const int slash = subfolder.indexOf(QLatin1Char('/'));
    const QString maker = slash >= 0 ? subfolder.left(slash) : subfolder;
    return GetAppDataFolder() + maker + QStringLiteral("/_CommonSetting.ini");
}

QString EncodeProgramFolder(const QString& programFolder)
{
    QString f = programFolder;
    if (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
    f.replace(QLatin1Char(':'), QLatin1Char('_'));
    f.replace(QLatin1Char('/'), QLatin1Char('_'));
    return f + QLatin1Char('/');
}

namespace {

// The settings file's name: the program file's name with ".ini" for its extension.
QString settingsFileName(const QFileInfo& exe)
{
    const QString name = exe.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral(".ini");
}

// The program's section in _CommonSetting.ini: its file name without extension.
QString programSection(const QFileInfo& exe)
{
    const QString name = exe.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

bool keepBesideProgram(const QFileInfo& exe, const QString& subfolder, bool defaultSameDir)
{
    const QString common = GetCommonSettingIniPath(subfolder);
    bool sameDir = defaultSameDir;
    if (QFileInfo::exists(common)) {
        const TMemIniFile ini(common);
        sameDir = ini.ReadInteger(programSection(exe), QStringLiteral("inisamedir"), defaultSameDir ? 1 : 0) != 0;
    }
    return sameDir && IsFolderWritable(exe.absolutePath());
}

// Looks for an older settings file in the folders above the target, nearest
// first, then beside the program, and carries the first one found over.
void carryOver(const QString& appData, QString subfolder, const QString& fileName, const QString& besideProgram,
               const QString& target)
{
    subfolder.chop(1);
    for (;;) {
        const int slash = subfolder.lastIndexOf(QLatin1Char('/'));
        if (slash < 0) {
            // The file beside the program is copied and stays where it is.
            if (QFileInfo::exists(besideProgram)) CopyOrMoveFile(besideProgram, target, false);
            return;
        }
        subfolder = subfolder.left(slash);
        const QString upper = appData + subfolder + QLatin1Char('/') + fileName;
        if (QFileInfo::exists(upper)) {
            // Moved: the copy is complete before the old file goes; a failed
            // move leaves the old file where it is.
            CopyOrMoveFile(upper, target, true);
            return;
        }
    }
}

} // namespace

QString GetSettingsIniPathFor(const QString& exePath, bool appendProgramFolder, const QString& subfolder,
                              bool defaultSameDir)
{
    const QFileInfo exe(QFileInfo(exePath).absoluteFilePath());
    const QString fileName = settingsFileName(exe);
    const QString besideProgram = exe.absolutePath() + QLatin1Char('/') + fileName;
    const QString appData = GetAppDataFolder();
    if (keepBesideProgram(exe, subfolder, defaultSameDir)) return besideProgram;

    QString folder = subfolder;
    if (appendProgramFolder) folder += EncodeProgramFolder(exe.absolutePath());
    const QString userFolder = appData + folder;
    QDir().mkpath(userFolder);
    const QString target = userFolder + fileName;
    if (QFileInfo::exists(target)) return target;
    carryOver(appData, folder, fileName, besideProgram, target);
    return target;
}

QString GetSettingsIniPath(bool appendProgramFolder, const QString& subfolder, bool defaultSameDir)
{
    return GetSettingsIniPathFor(GetExePath(), appendProgramFolder, subfolder, defaultSameDir);
}
