/*
 * Records, in a maker-wide INI file, whether the settings file lives beside the program, and moves
 * the live settings to the path that choice gives. writeChoice stores the key in the section named
 * after the executable and returns the value it replaced. MoveSettingsFile uses that value to
 * restore the choice when writing the new file fails.
 */
#include "settings/settingsplace.h"

#include "common/probes.h"
#include "common/settingslocation.h"
#include "platform/exceptions.h"
#include "platform/memini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kInisamedir = QStringLiteral("inisamedir");

// The program's section in _CommonSetting.ini: its file name without extension.
QString programSection(const QString& exePath)
{
    const QString name = QFileInfo(exePath).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // For example, "tool.exe" gives "tool" and "a.b.exe" gives "a.b", while ".hidden", whose dot
    // is at 0, keeps its whole name.
    return dot > 0 ? name.left(dot) : name;
}

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    // Canonical paths are compared only when both files exist, because a missing file has no
    // canonical path.
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// Writes the choice; returns the value it replaced (empty when there was none).
QString writeChoice(const QString& exePath, const QString& value)
{
    const QString path = GetCommonSettingIniPath(kMakerSubfolder);
    QDir().mkpath(QFileInfo(path).absolutePath());
    TMemIniFile common(path);
    const QString section = programSection(exePath);
    const QString previous = common.ReadString(section, kInisamedir, QString());
    // An empty value deletes the key, so restoring an empty previous choice removes it again.
    if (value.isEmpty()) common.DeleteKey(section, kInisamedir);
    else common.WriteString(section, kInisamedir, value);
    common.UpdateFile();
    return previous;
}

} // namespace

bool SettingsBesideProgram(const QString& exePath, const QString& iniPath)
{
    return QFileInfo(QFileInfo(exePath).absoluteFilePath()).absolutePath() ==
           QFileInfo(QFileInfo(iniPath).absoluteFilePath()).absolutePath();
}

bool CanKeepSettingsBesideProgram(const QString& exePath)
{
    return IsFolderWritable(QFileInfo(QFileInfo(exePath).absoluteFilePath()).absolutePath());
}

void MoveSettingsFile(TMemIniFile& live, const QString& exePath, bool besideProgram)
{
    const QString previousChoice = writeChoice(exePath, besideProgram ? QStringLiteral("1") : QStringLiteral("0"));
    const QString oldPath = live.FileName();
    const QString newPath = GetSettingsIniPathFor(exePath, false, kProgramSubfolder, false);
    if (sameFile(newPath, oldPath)) return;
    live.Rename(newPath, false);
    // When the write fails, the old name and the old choice are put back. A failure while
    // restoring the choice is swallowed so that the original exception is the one rethrown.
    try {
        live.UpdateFile();
    } catch (...) {
        live.Rename(oldPath, false);
        try {
            writeChoice(exePath, previousChoice);
        } catch (...) {
        }
        throw;
    }
    QFile::remove(oldPath);
}
