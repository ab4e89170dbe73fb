/*
 * Starts other programs from argument lists and finds the program a desktop associates with a file
 * extension. Each start goes through resolveProgram, which looks the program up with
 * FindProgramInPath and leaves an errno value saying why it failed. startDetached and
 * CreateProcessAndWait build on it, and a start that fails on the calling thread ends in
 * reportStartError, a timed dialog on the main thread. Background starts run on a self-freeing
 * TCommandThread, which shares the last started command with LastCommandLine under one mutex.
 * Associations run from an extension to a MIME type, then through mimeapps.list files and the
 * installed applications' cache to a desktop entry's Exec line, which AssociatedCommandArguments
 * splits and fills with the document path.
 */
#include "common/launching.h"
#include "common/delimitedtext.h"
#include "common/envfolders.h"
#include "common/messagedialogs.h"
#include "common/probes.h"
#include "common/programinfo.h"
#include "platform/launch.h"
#include "platform/messages.h"
#include "platform/strutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMutex>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <unistd.h>

// ---- Starting processes -------------------------------------------------------

QString ProcessStartErrorText(const QStringList& commandLine, int errorCode)
{
    // The list is only shown, never run: arguments are joined with spaces after QuoteIfNeeded, so
    // an argument holding a separator still reads as one.
    QStringList shown;
    for (const QString& a : commandLine) shown << QuoteIfNeeded(a, QLatin1Char('\t'), QLatin1Char('"'));
    return QStringLiteral("CreateProcess error:\ncommand > %1\nerror code = %2\n%3\n")
        .arg(shown.join(QLatin1Char(' ')))
        .arg(errorCode)
        .arg(GetSystemErrorText(errorCode));
}

namespace {

// The program's path, or the reason (errno) why it cannot be started.
QString resolveProgram(const QStringList& commandLine, int& error)
{
    // ENOENT is set first, so an empty list or an empty program name reports "not found" without
    // any lookup.
    error = ENOENT;
    if (commandLine.isEmpty() || commandLine.first().isEmpty()) return QString();
    const QString exe = FindProgramInPath(commandLine.first());
    if (exe.isEmpty()) {
        // Found but not executable says EACCES; not there at all says ENOENT.
        const QFileInfo fi(commandLine.first());
        // Only an absolute path can give EACCES; a bare name that is not found stays ENOENT even
        // when a file of that name exists somewhere.
        if (fi.isAbsolute() && fi.exists()) error = EACCES;
        return QString();
    }
    // The error is cleared only here, so a caller can trust it whenever the returned path is
    // empty.
    error = 0;
    return exe;
}

// The dialog closes itself after 10 seconds with OK, so a failed start never holds the program up
// for long.
void reportStartError(const QStringList& commandLine, int error)
{
    const QString text = ProcessStartErrorText(commandLine, error);
    // A dialog belongs to the main thread; a start asked for elsewhere shows it there.
    TThread::Synchronize([text] { MessageDlgTimeout(text, mtError, mbOK, mbOK, MainWindowTarget(), 10, false); });
}

// False leaves `error` as resolveProgram's reason, or ENOEXEC when the program was found but
// QProcess could not start it; an empty work folder makes the child use this process's current
// folder.
bool startDetached(const QStringList& commandLine, const QString& workFolder, int& error)
{
    const QString exe = resolveProgram(commandLine, error);
    if (exe.isEmpty()) return false;
    if (!QProcess::startDetached(exe, commandLine.mid(1), workFolder)) {
        error = ENOEXEC;
        return false;
    }
    return true;
}

// Shared by every TCommandThread and LastCommandLine; the list is read and written only while this
// mutex is held.
QMutex g_lastCommandMutex;
QStringList g_lastCommandLine;

} // namespace

// Without `wait` the process is detached and STILL_ACTIVE (259) comes back at once; with `wait`
// the calling thread blocks until the child ends.
quint32 CreateProcessAndWait(const QStringList& commandLine, int, bool wait, const QString& workFolder)
{
    int error = 0;
    if (!wait) {
        if (startDetached(commandLine, workFolder, error)) return STILL_ACTIVE;
        reportStartError(commandLine, error);
        return 0;
    }
    // When the program cannot be resolved, the block below is skipped and resolveProgram's error
    // is reported.
    const QString exe = resolveProgram(commandLine, error);
    QProcess process;
    if (!exe.isEmpty()) {
        process.setProgram(exe);
        process.setArguments(commandLine.mid(1));
        if (!workFolder.isEmpty()) process.setWorkingDirectory(workFolder);
        // Forwarded channels send the child's output straight to this process's stdout and stderr,
        // so nothing collects in QProcess buffers during the unbounded wait.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start();
        if (process.waitForStarted(-1)) {
            process.waitForFinished(-1);
            // A crash gives quint32(-1), that is 4294967295, so it cannot be mistaken for an
            // ordinary exit code.
            return process.exitStatus() == QProcess::NormalExit ? quint32(process.exitCode()) : quint32(-1);
        }
        error = ENOEXEC;
    }
    reportStartError(commandLine, error);
    return 0;
}

// Only `background` without `wait` goes to a thread; with `wait` the call runs on the calling
// thread and blocks. The result 1 means only that the thread was created.
quint32 RunCommandLine(const QStringList& commandLine, bool wait, int showCommand, bool background,
                       const QString& workFolder)
{
    if (background && !wait) {
        // The thread frees itself when it ends, so the pointer from new is not kept.
        new TCommandThread(commandLine, workFolder, showCommand);
        return 1;
    }
    return CreateProcessAndWait(commandLine, showCommand, wait, workFolder);
}

TCommandThread::TCommandThread(const QStringList& commandLine, const QString& workFolder, int showCommand)
    : TThread(false), CommandLine(commandLine), WorkFolder(workFolder), ShowCommand(showCommand)
{
    // Set before Start, so the flag is already in place whenever Execute ends.
    FreeOnTerminate = true;
    Start();
}

void TCommandThread::Execute()
{
    // The test and the update are one step for all command threads. The last
    // command changes only when a start succeeded, so a failed start can be retried.
    QMutexLocker lock(&g_lastCommandMutex);
    // Example: two command threads asked for the same list back to back; the first starts it and
    // records it, the second finds it equal and returns without starting anything. A different
    // command in between makes the first one runnable again.
    if (CommandLine == g_lastCommandLine) return;
    int error = 0;
    // The mutex is still held during the start, so concurrent command threads start their programs
    // one after another; a failed start here shows no dialog.
    if (startDetached(CommandLine, WorkFolder, error)) g_lastCommandLine = CommandLine;
}

QStringList LastCommandLine()
{
    QMutexLocker lock(&g_lastCommandMutex);
    return g_lastCommandLine;
}

// ---- Associations ------------------------------------------------------------

namespace {

// An unset or empty variable uses the fallback; empty entries are dropped, so "a::b" gives a and
// b.
QStringList dirsFrom(const char* listVar, const QString& fallback)
{
    const QString v = qEnvironmentVariable(listVar);
    QStringList dirs;
    for (const QString& d : (v.isEmpty() ? fallback : v).split(QLatin1Char(':'), Qt::SkipEmptyParts)) dirs << d;
    return dirs;
}

QString homeDir(const char* var, const char* fallback)
{
    const QString v = qEnvironmentVariable(var);
    return v.isEmpty() ? QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback) : v;
}

// The user's own data folder comes first, so an entry installed there wins in desktopFileFor over
// a system one of the same id.
QStringList dataDirs()
{
    return QStringList{homeDir("XDG_DATA_HOME", ".local/share")} +
           dirsFrom("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
}

// The desktop ids a section of a list file gives for a MIME type.
QStringList idsFromList(const QString& file, const QString& section, const QString& mime)
{
    // A missing or unreadable list gives no ids, and the search moves on to the next file.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    bool inSection = false;
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Every header line switches the section, so keys are read only between the wanted
            // header and the next one.
            inSection = line == header;
            continue;
        }
        if (!inSection) continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // eq > 0 rejects a line that begins with "=". Only the first matching key counts:
        // "text/x=a.desktop;b.desktop;" gives a.desktop and b.desktop, the empty part dropped.
        if (eq > 0 && line.left(eq).trimmed() == mime)
            return line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return {};
}

QString desktopFileFor(const QString& id)
{
    // The id is looked up under each data folder's applications folder in dataDirs order; the
    // first existing file wins.
    for (const QString& d : dataDirs()) {
        const QString path = d + QStringLiteral("/applications/") + id.trimmed();
        if (QFileInfo(path).isFile()) return path;
    }
    return QString();
}

// The "Exec" value of a desktop entry with the general string escapes undone.
QString execOf(const QString& desktopFile)
{
    QFile f(desktopFile);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || !line.startsWith(QLatin1String("Exec"))) continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // The key must be exactly "Exec" after trimming, so localized keys such as "Exec[de]" are
        // passed over; only the first Exec line in the entry is used.
        if (eq < 0 || line.left(eq).trimmed() != QLatin1String("Exec")) continue;
        const QString raw = line.mid(eq + 1).trimmed();
        QString value;
        // Example: "kel\sb" becomes "kel b". Any other escape keeps its backslash, and a lone
        // backslash at the end is copied as it is.
        for (int i = 0; i < raw.size(); ++i) {
            if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size()) {
                const QChar c = raw[++i];
                if (c == QLatin1Char('s')) value += QLatin1Char(' ');
                else if (c == QLatin1Char('t')) value += QLatin1Char('\t');
                else if (c == QLatin1Char('\\')) value += QStringLiteral("\\\\");   // stays escaped for the quoting rules
                else value += QLatin1Char('\\') + c;
            } else {
                value += raw[i];
            }
        }
        return value;
    }
    return QString();
}

QString associatedDesktopFile(const QString& mime)
{
    const QString configHome = homeDir("XDG_CONFIG_HOME", ".config");
    QStringList lists{configHome + QStringLiteral("/mimeapps.list")};
    for (const QString& d : dirsFrom("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"))) lists << d + QStringLiteral("/mimeapps.list");
    for (const QString& d : dataDirs()) lists << d + QStringLiteral("/applications/mimeapps.list");
    // Order: Default Applications before Added Associations, and within each section the user's
    // list, then the config folders' lists, then the data folders' lists. An id without an
    // installed desktop file is skipped.
    for (const char* section : {"Default Applications", "Added Associations"})
        for (const QString& list : lists)
            for (const QString& id : idsFromList(list, QString::fromLatin1(section), mime)) {
                const QString file = desktopFileFor(id);
                if (!file.isEmpty()) return file;
            }
    // The installed applications' cache is consulted only when no list names an installed entry.
    for (const QString& d : dataDirs())
        for (const QString& id : idsFromList(d + QStringLiteral("/applications/mimeinfo.cache"), QStringLiteral("MIME Cache"), mime)) {
            const QString file = desktopFileFor(id);
            if (!file.isEmpty()) return file;
        }
    return QString();
}

// Splits a command line by the desktop-entry quoting rules: blanks separate
// arguments outside double quotes; inside them a backslash keeps the next
// character literally.
QStringList splitCommand(const QString& command)
{
    QStringList args;
    QString current;
    // `have` records that an argument has begun, so "" gives one empty argument while a run of
    // blanks gives none.
    bool inQuotes = false, have = false;
    for (int i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        if (inQuotes) {
            // Outside quotes a backslash is an ordinary character. A quote inside a word joins it,
            // so ab"c d" gives the single argument "abc d"; an unclosed quote takes the rest of
            // the line.
            if (c == QLatin1Char('\\') && i + 1 < command.size()) current += command[++i];
            else if (c == QLatin1Char('"')) inQuotes = false;
            else current += c;
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            have = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (have) args << current;
            current.clear();
            have = false;
        } else {
            current += c;
            have = true;
        }
    }
    if (have) args << current;
    return args;
}

bool isDocumentCode(QChar c)
{
    // %i, %c and %k are not document codes; AssociatedCommandArguments drops them separately when
    // they form a whole argument.
    return QStringLiteral("fFuU1L").contains(c);
}

} // namespace

QString FindAssociatedCommand(const QString& extension, bool strip)
{
    if (extension.isEmpty()) return QString();
    // The extension is lower-cased with a dot added when missing, so "KVR" and ".kvr" look up the
    // same type.
    const QString ext = AnsiLowerCase(extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension);
    // Only the name "file.ext" is matched by extension, so no file is read to find the type.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + ext, QMimeDatabase::MatchExtension);
    if (!mime.isValid() || mime.isDefault()) return QString();   // an unknown type has no program
    QString desktop = associatedDesktopFile(mime.name());
    // The type's aliases are tried in order, and only while the canonical name found no entry.
    for (int i = 0; desktop.isEmpty() && i < mime.aliases().size(); ++i) desktop = associatedDesktopFile(mime.aliases()[i]);
    if (desktop.isEmpty()) return QString();
    QString command = ExpandFolderMacros(execOf(desktop));
    if (!strip) return command;
    // The quoted form is removed first; otherwise removing %f from "\"%f\"" would leave an empty
    // pair of quotes behind.
    for (const QChar code : QStringLiteral("fFuU1Lick")) {
        const QString bare = QLatin1Char('%') + code;
        command.remove(QLatin1Char('"') + bare + QLatin1Char('"'));
        command.remove(bare);
    }
    return StripQuotes(Trim(command), QLatin1Char('"'));
}

QStringList AssociatedCommandArguments(const QString& command, const QString& filePath)
{
    QStringList result;
    for (const QString& arg : splitCommand(command)) {
        // These codes are dropped only when they are the whole argument; inside a larger argument
        // they stay literally.
        if (arg == QLatin1String("%i") || arg == QLatin1String("%c") || arg == QLatin1String("%k")) continue;
        QString out;
        for (int i = 0; i < arg.size(); ++i) {
            if (arg[i] == QLatin1Char('%') && i + 1 < arg.size()) {
                const QChar c = arg[i + 1];
                // The path is put inside the same argument, so "--open=%f" with "/d/a b.kvr" gives
                // one argument "--open=/d/a b.kvr", never split at its blank.
                if (isDocumentCode(c)) {
                    out += filePath;
                    ++i;
                    continue;
                }
                if (c == QLatin1Char('%')) {
                    out += QLatin1Char('%');
                    ++i;
                    continue;
                }
            }
            out += arg[i];
        }
        // Without a document a placeholder argument disappears.
        if (out.isEmpty() && !arg.isEmpty()) continue;
        result << out;
    }
    return result;
}

QString FindExecutablePath(const QString& fileName, const QString& folder)
{
    if (fileName.isEmpty()) return QString();
    // A given folder is joined to the name without adding a separator, so it must end with "/".
    const QString first = folder.isEmpty() ? QFileInfo(GetExePath()).absolutePath() + QLatin1Char('/') : folder;
    // This first folder and the system folders are checked directly; only the PATH entries use the
    // 500 ms probe.
    if (QFileInfo(first + fileName).isFile()) return first + fileName;
    // System folders, where the environment names them (never on a plain Linux system).
    for (const QString& f : {GetSystemRootFolder(), GetWindowsFolder().isEmpty() ? QString() : GetWindowsFolder() + QStringLiteral("System/"),
                             GetWindowsFolder()})
        if (!f.isEmpty() && QFileInfo(f + fileName).isFile()) return f + fileName;
    // PATH, skipping empty entries (they would mean the current folder).
    for (const QString& dir : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString candidate = EnsureTrailingSlash(dir) + fileName;
        if (FileExistsWithTimeout(candidate, 500)) return candidate;
    }
    return QString();
}

bool RunAssociatedProgram(const QString& extension, int showCommand)
{
    const QString command = FindAssociatedCommand(extension, false);
    if (command.isEmpty()) return false;
    // Runs detached on this thread without waiting, so true means a successful start
    // (STILL_ACTIVE); a failed start gives 0 after its error dialog.
    return RunCommandLine(AssociatedCommandArguments(command, QString()), false, showCommand, false, QString()) != 0;
}

bool OpenFileWithAssociatedProgram(const QString& filePath, bool wait, const QString& extension)
{
    if (filePath.isEmpty()) return false;
    QString ext = extension;
    if (ext.isEmpty()) {
        const QString name = QFileInfo(filePath).fileName();
        // The dot is searched in the file name only: "/a.b/c" has none and gives false, and
        // "x.tar.gz" gives ".gz".
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0) return false;
        ext = name.mid(dot);
    }
    const QString command = FindAssociatedCommand(ext, false);
    if (command.isEmpty()) return false;
    // With `wait` the result is the child's exit code, so true then means it ended with a nonzero
    // code or crashed.
    return RunCommandLine(AssociatedCommandArguments(command, filePath), wait, 5, false, QString()) != 0;
}
