#pragma once
// The settings file: one in-memory INI file for the whole program, opened at
// start-up before any window and written back when the program ends.
#include <QString>

class TMemIniFile;

// The program's settings file (per user, or beside the program when so chosen).
QString ProgramSettingsIniPath();

// Opens the settings file at `path` as the program's settings object. A file
// whose content is not UTF-8 with a byte-order mark (no mark: read as UTF-8 when
// its bytes are valid UTF-8, else in the ANSI code page; UTF-16) is rewritten
// as UTF-8 with its mark at once. Raises when
// an existing file cannot be read or rewritten; a missing file gives an empty
// settings object that is created when it is first written.
TMemIniFile& OpenSettingsIni(const QString& path);
// The settings object; raises Exception when none is open.
TMemIniFile& SettingsIni();
bool SettingsIniOpen();
// Writes the settings object to its file (raises on failure) and frees it.
void CloseSettingsIni();
// Frees the settings object without writing it.
void DiscardSettingsIni();
