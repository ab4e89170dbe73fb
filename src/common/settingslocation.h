#pragma once
// Where the settings file lives. By default in the per-user folder
// <application-data folder>/VELKOR/Orvandelle/; beside the program when the
// maker-wide file VELKOR/_CommonSetting.ini says "inisamedir" for the program
// and the program's folder is writable. An older settings file found beside the
// program or in an upper folder is carried over into the per-user folder.
#include <QString>

// <application-data folder> + first component of `subfolder` + "/_CommonSetting.ini".
QString GetCommonSettingIniPath(const QString& subfolder);
// The settings file's full path for the running program. `subfolder` uses "/"
// and ends with "/" (the program passes "VELKOR/Orvandelle/"); with
// `appendProgramFolder` the encoded program folder is added below it.
QString GetSettingsIniPath(bool appendProgramFolder, const QString& subfolder, bool defaultSameDir);
// The same for a given program file (what GetSettingsIniPath runs with GetExePath()).
QString GetSettingsIniPathFor(const QString& exePath, bool appendProgramFolder, const QString& subfolder,
                              bool defaultSameDir);
// The program folder written as one folder name: every ":" and "/" becomes "_",
// followed by "/" ("/opt/tag" gives "_opt_tag/", "/" gives "_/").
QString EncodeProgramFolder(const QString& programFolder);
