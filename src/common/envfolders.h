#pragma once
// Folders named by the environment, and the folder macros ("%APPDATA%", ...) that
// stored command lines use in place of real folders.
//
// Linux readings: "TEMP" is $TEMP, else $TMPDIR, else /tmp; the application-data
// folder is $APPDATA, else $XDG_CONFIG_HOME, else ~/.config. Paths use "/".
#include <QString>
#include <QStringList>

// `path` with a "/" at its end (an empty path becomes "/").
QString EnsureTrailingSlash(const QString& path);

// The temporary folder with a trailing "/".
QString GetTempFolder();
// The values of WINDIR and SYSTEMROOT with a trailing "/"; empty where the
// variable is unset, which is the rule on Linux (there is no Windows folder).
QString GetWindowsFolder();
QString GetSystemRootFolder();
// The per-user application-data folder with a trailing "/"; the temporary folder
// when none of its variables (nor HOME) is set.
QString GetAppDataFolder();

// The folder macros in the order they are applied, and the environment variable
// behind each.
struct TFolderMacro {
    const char* Macro;
    const char* Variable;
};
const TFolderMacro* FolderMacros(int& count);

// Replaces macros by their folders (expand) or folders by their macros (!expand),
// both without regard to case, with the given folder values (one per macro, in
// table order; an empty value expands to nothing and is never put back).
QString ReplaceFolderMacros(const QString& text, bool expand, const QStringList& values);
// The same with the values read from the environment on the first call and kept
// until the program ends.
QString ExpandFolderMacros(const QString& text, bool expand);
QString ExpandFolderMacros(const QString& text);
