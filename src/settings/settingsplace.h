#pragma once
// Where the user keeps the settings file: in the per-user folder, or beside the
// program. The choice lives in the maker-wide file _CommonSetting.ini (key
// "inisamedir" in the program's section) and decides the path at the next start
// (common/settingslocation.h); changing it moves the live settings file.
#include <QString>

class TMemIniFile;

// The maker's subfolder of the application-data folder, and the program's below it.
inline const QString kMakerSubfolder = QStringLiteral("VELKOR/");
inline const QString kProgramSubfolder = QStringLiteral("VELKOR/Orvandelle/");

// True when the settings file lies in the program's folder.
bool SettingsBesideProgram(const QString& exePath, const QString& iniPath);
// True when the settings file may be kept beside the program: its folder is writable.
bool CanKeepSettingsBesideProgram(const QString& exePath);

// Records the choice and moves the live settings to the path it gives. The
// settings are written to the new file at once, and only then is the old file
// deleted (unless both paths name one file), so that nothing is lost when the
// program does not reach its normal end. Raises Exception when the choice or
// the new file cannot be written; then the choice is put back and the live
// settings stay where they were.
void MoveSettingsFile(TMemIniFile& live, const QString& exePath, bool besideProgram);
