#pragma once
// Starting other programs and opening documents. Programs always start with an
// argument list, never through a shell command line, so that no file name or tag
// text can turn into a command.
#include <QString>
#include <QStringList>
#include <QUrl>

// Opens a local file or folder with the desktop's associated application.
bool OpenDocument(const QString& path);
// Opens a web address; only http and https are accepted.
bool OpenWebUrl(const QUrl& url);
// Starts `program` (absolute path, or a name looked up in PATH only) detached.
bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingDir = QString());
// Absolute path of an executable found in PATH (never the current folder); empty when missing.
QString FindProgramInPath(const QString& name);
