#pragma once
// Starting other programs: a command is an argument list (the program, then its
// arguments), never one text handed to a shell, so no file name or tag text can
// turn into a command. The program is an absolute path or a name looked up in
// PATH only (never the current folder).
//
// The program associated with a file type is the desktop's default application
// for the type's MIME type (mimeapps.list, then the installed applications'
// cache); its command is the "Exec" line of its desktop entry, whose document
// placeholders are %f %F %u %U (and %1, %L as association tables write them).
#include "platform/thread.h"

#include <QString>
#include <QStringList>

// What CreateProcessAndWait gives for a process that was started and not waited for.
constexpr quint32 STILL_ACTIVE = 259;

// Starts `commandLine` (show-window values are ignored: a Linux program decides
// its own window). With `background` and without `wait` a TCommandThread starts
// it and the result is 1; otherwise the result of CreateProcessAndWait.
quint32 RunCommandLine(const QStringList& commandLine, bool wait, int showCommand, bool background,
                       const QString& workFolder);
// Starts the process on the calling thread: 0 when it could not be started
// (after a 10-second error message on the main thread), STILL_ACTIVE when
// started without waiting, else its exit code once it has ended.
quint32 CreateProcessAndWait(const QStringList& commandLine, int showCommand, bool wait, const QString& workFolder);
// The error message shown when a process cannot be started.
QString ProcessStartErrorText(const QStringList& commandLine, int errorCode);

// Starts one command in the background, at most once in a row: a command equal
// to the last one that a command thread started is skipped.
class TCommandThread : public TThread {
public:
    TCommandThread(const QStringList& commandLine, const QString& workFolder, int showCommand);
    const QStringList CommandLine;
    const QString WorkFolder;
    const int ShowCommand;
protected:
    void Execute() override;
};
// The last command a command thread started (empty at program start).
QStringList LastCommandLine();

// The command of the application associated with an extension (with or without
// its dot; letter case ignored), its folder macros expanded; empty when there
// is none. With `strip` the document placeholders are removed and quotes around
// a bare program are dropped.
QString FindAssociatedCommand(const QString& extension, bool strip);
// The argument list of an associated command with every document placeholder
// replaced by `filePath` (inside its own argument, never re-split); with an
// empty path, arguments that were only a placeholder are left out.
QStringList AssociatedCommandArguments(const QString& command, const QString& filePath);
// The first existing file of: folder (empty = the program's folder) + name,
// then every PATH folder + name (each probed with a 500 ms time-out); empty
// when none exists.
QString FindExecutablePath(const QString& fileName, const QString& folder);
// Starts the program associated with an extension, without a document (its
// placeholders left out).
bool RunAssociatedProgram(const QString& extension, int showCommand);
// Opens a file with the program associated with `extension` (empty = the file's own).
bool OpenFileWithAssociatedProgram(const QString& filePath, bool wait, const QString& extension);
