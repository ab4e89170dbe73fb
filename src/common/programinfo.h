#pragma once
// The running program and the system it runs on: the program's path, its
// version strings, the user-interface language and a few system queries.
//
// Linux readings: the version block is compiled in (platform/version.h) and only
// the running program has one; there is no user-account control, no drive
// letter and no Windows version below Vista, so those queries answer as a
// current system without them does.
#include <QDate>
#include <QFont>
#include <QString>
#include <QVector>

// The program's full file name, with every "/./" replaced by "/".
QString GetExePath();
// Same rule for a given path (the part that GetExePath applies).
QString CleanExePath(const QString& exeName);

// True when the user-interface language is Japanese (the default QLocale,
// which tests can set with QLocale::setDefault).
bool IsJapaneseUI();
// True when a Windows-style locale identifier has the primary language Japanese.
bool IsJapaneseLcid(quint32 lcid);
// The locale identifier that stands for the current default locale
// (0x0411 for Japanese, 0x0409 otherwise).
quint16 UserDefaultLangId();

// One (language, code page) pair of a version block's translation table.
struct TVersionTranslation {
    quint16 Language;
    quint16 CodePage;
};
// The pair whose string table is read: an exact language match, else the last
// pair of the same primary language, else the first pair.
TVersionTranslation SelectVersionTranslation(const QVector<TVersionTranslation>& table, quint16 userLangId);

// One string of a file's version block; "???" when there is none. Empty key =
// "FileVersion", empty file = the running program.
QString GetVersionInfoString(const QString& key, const QString& fileName);

bool IsWindowsVistaOrLater();   // always true
bool IsUacEnabled();            // always false
// The network path a drive letter is mapped to: always empty (no drive letters).
QString GetUncPathOfDrive(QChar driveLetter);
// The computer's and the user's names from the environment (COMPUTERNAME or
// HOSTNAME, USERNAME or USER).
QString GetComputerNameFromEnv();
QString GetUserNameFromEnv();

// The program's build date; ParseBuildDate reads a text of the form "Jun 20 2020"
// (raises EConvertError for a day the month does not have).
QDate GetBuildDate();
QDate ParseBuildDate(const QString& text);
// The system's text for an error number.
QString GetSystemErrorText(int code);
// Switches a font (the application's default font when null) to "メイリオ" one
// point larger where that family exists, else to "Tahoma" of the same size.
void ApplyUIFont(QFont* font);
// Loads a shared library; null on failure.
void* LoadModule(const QString& fileName);
// True when the file is a 64-bit x64 Windows executable (PE signature within
// the first 512 bytes followed by the machine 0x8664). Raises EFOpenError when
// the file cannot be opened.
bool IsPe64BitFile(const QString& fileName);
