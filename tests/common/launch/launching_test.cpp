/*
 * Tests program launching on a desktop: looking up the command associated with a file extension,
 * splitting such a command into arguments around one file path, starting processes with or without
 * waiting, and searching for executables. The Associations fixture builds a private XDG tree in a
 * temporary folder and points the XDG variables at it, with the names of those variables held by
 * EnvGuard. MessageCatcher swaps in a message handler so that error reports are recorded instead
 * of shown. Background starts run on threads, so tests wait for RunningThreadCount to reach zero
 * before checking what those starts did.
 */
#include "common/launching.h"
#include "support/envguard.h"
#include "platform/dialogs.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

// A desktop with one user choice and one system-wide association for MP3.
class Associations : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString root = tmp.path();
        QDir().mkpath(root + QStringLiteral("/config"));
        QDir().mkpath(root + QStringLiteral("/data/applications"));
        QDir().mkpath(root + QStringLiteral("/sys/applications"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
        // XDG_CONFIG_DIRS points at a folder that is never created, so only the test's own
        // mimeapps.list can add user choices.
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + QStringLiteral("/none")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        // /usr/share stays for the MIME database; the test's folder comes first.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root + QStringLiteral("/sys:/usr/share")));
        // The system cache maps both the MP3 and the FLAC type to system.desktop.
        WriteAll(root + QStringLiteral("/sys/applications/mimeinfo.cache"),
                 "[MIME Cache]\naudio/mpeg=system.desktop;\naudio/flac=system.desktop;\n");
        WriteAll(root + QStringLiteral("/sys/applications/system.desktop"),
                 "[Desktop Entry]\nName=System\nExec=/usr/bin/sysplay \"%f\"\n");
        // The Exec in the "Desktop Action" group must not be taken as the entry's command, and the
        // quoted program path with a blank tests quoting.
        WriteAll(root + QStringLiteral("/data/applications/player.desktop"),
                 "[Desktop Entry]\nName=Player\nExec=\"/opt/My Player/play\" --enqueue %U\n[Desktop Action x]\nExec=nope\n");
        // The user list names a missing desktop file first, so the lookup has to skip it and go on
        // to player.desktop.
        WriteAll(root + QStringLiteral("/config/mimeapps.list"),
                 "[Default Applications]\naudio/mpeg=missing.desktop;player.desktop;\n");
    }
    // Declared before tmp, so it is built first and destroyed last, after the temporary folder.
    EnvGuard env{"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
    QTemporaryDir tmp;
};

TEST_F(Associations, UserChoiceWinsAndPlaceholdersCanBeStripped)
{
    const QString userCommand = QStringLiteral("\"/opt/My Player/play\" --enqueue %U");
    // The user choice beats the system cache entry for MP3.
    EXPECT_EQ(FindAssociatedCommand(QStringLiteral(".mp3"), false), userCommand);
    EXPECT_EQ(FindAssociatedCommand(QStringLiteral("MP3"), false), userCommand);   // no dot, capitals
    // Stripping drops the %U placeholder and the blank before it but keeps the quoted program
    // path.
    EXPECT_EQ(FindAssociatedCommand(QStringLiteral(".mp3"), true), QStringLiteral("\"/opt/My Player/play\" --enqueue"));
    EXPECT_EQ(FindAssociatedCommand(QStringLiteral(".flac"), false), QStringLiteral("/usr/bin/sysplay \"%f\""));
    // A quoted placeholder goes together with its quotes.
    EXPECT_EQ(FindAssociatedCommand(QStringLiteral(".flac"), true), QStringLiteral("/usr/bin/sysplay"));
    // Unknown extensions and an empty one give an empty command.
    EXPECT_EQ(FindAssociatedCommand(QStringLiteral(".xyz123"), false), QString());
    EXPECT_EQ(FindAssociatedCommand(QString(), false), QString());
    // With no associated program nothing is opened and false comes back.
    EXPECT_FALSE(OpenFileWithAssociatedProgram(tmp.filePath(QStringLiteral("a.xyz123")), false, QString()));
    EXPECT_FALSE(OpenFileWithAssociatedProgram(QString(), false, QString()));
}

TEST(AssociatedCommandArguments, PathStaysOneArgument)
{
    // The path holds quotes, a semicolon, a $(...) and a percent code, and all of them must pass
    // through inside one argument, untouched.
    const QString path = QStringLiteral("/music/a \"b\"; $(rm -rf x) %u.mp3");
    EXPECT_EQ(AssociatedCommandArguments(QStringLiteral("\"/opt/My Player/play\" --enqueue %U"), path),
              (QStringList{QStringLiteral("/opt/My Player/play"), QStringLiteral("--enqueue"), path}));
    // %1 is replaced inside a word, %i is dropped, and %% becomes a single %.
    EXPECT_EQ(AssociatedCommandArguments(QStringLiteral("player --file=%1 %i 100%%"), QStringLiteral("/m/x.mp3")),
              (QStringList{QStringLiteral("player"), QStringLiteral("--file=/m/x.mp3"), QStringLiteral("100%")}));
    // With an empty path the quoted %f vanishes entirely instead of leaving an empty argument.
    EXPECT_EQ(AssociatedCommandArguments(QStringLiteral("player \"%f\""), QString()), QStringList{QStringLiteral("player")});
}

// Answers every message and remembers the last text.
class MessageCatcher {
public:
    MessageCatcher()
    {
        // The handler records the text and the timeout and answers with the request's default
        // result; the old handler is kept to be put back.
        FOld = SetMessageHandler([this](const TMessageRequest& r) {
            text = r.text;
            seconds = r.timeoutSeconds;
            return r.defaultResult;
        });
    }
    // Puts the earlier handler back so later tests see the usual one.
    ~MessageCatcher() { SetMessageHandler(FOld); }
    QString text;
    int seconds = 0;
private:
    TMessageHandler FOld;
};

TEST(RunCommandLine, StartsWaitsAndReports)
{
    MessageCatcher msg;
    // Waiting returns the exit code: 0 for true and 1 for false.
    EXPECT_EQ(CreateProcessAndWait({QStringLiteral("true")}, 5, true, QString()), 0u);
    EXPECT_EQ(CreateProcessAndWait({QStringLiteral("false")}, 5, true, QString()), 1u);
    // Without waiting the result is STILL_ACTIVE, and a successful start shows no message.
    EXPECT_EQ(RunCommandLine({QStringLiteral("true")}, false, 5, false, QString()), STILL_ACTIVE);
    EXPECT_TRUE(msg.text.isEmpty());

    // A program that does not exist returns 0 and reports the command line and its error code.
    EXPECT_EQ(RunCommandLine({QStringLiteral("/no/such/program"), QStringLiteral("x")}, false, 5, false, QString()), 0u);
    EXPECT_TRUE(msg.text.startsWith(QStringLiteral("CreateProcess error:\ncommand > /no/such/program x\nerror code = 2\n")))
        << msg.text.toStdString();
    // The error message gets a 10-second timeout; its last sentence depends on the UI language.
    EXPECT_EQ(msg.seconds, 10);
    EXPECT_TRUE(msg.text.endsWith(QStringLiteral("seconds.")) || msg.text.endsWith(QStringLiteral("閉じます")));
    // An empty command line is reported the same way, with an empty command.
    EXPECT_EQ(RunCommandLine({}, false, 5, false, QString()), 0u);
    EXPECT_TRUE(msg.text.startsWith(QStringLiteral("CreateProcess error:\ncommand > \nerror code = 2\n")));
}

void waitForCommandThreads()
{
    // Polls in 5 ms steps until RunningThreadCount drops to zero, so background starts are done
    // before the test checks their effects.
    for (int i = 0; i < 6000 && RunningThreadCount() > 0; ++i) QThread::msleep(5);   // up to 30 s: only a hang waits that long
}

TEST(RunCommandLine, BackgroundCommandStartsAtMostOnceInARow)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QStringList touchA{QStringLiteral("touch"), a};
    const QStringList failing{QStringLiteral("/no/such/program")};
    auto waitForFile = [](const QString& f) {
        for (int i = 0; i < 6000 && !QFileInfo::exists(f); ++i) QThread::msleep(5);
        return QFileInfo::exists(f);
    };
    // A background start returns 1 at once; the file appears only after the thread has run touch.
    EXPECT_EQ(RunCommandLine(touchA, false, 5, true, QString()), 1u);
    waitForCommandThreads();
    EXPECT_TRUE(waitForFile(a));
    EXPECT_EQ(LastCommandLine(), touchA);
    QFile::remove(a);
    RunCommandLine(touchA, false, 5, true, QString());   // the same again: skipped
    waitForCommandThreads();
    // The extra pause gives a touch that should not have run time to create the file before the
    // check.
    QThread::msleep(100);
    EXPECT_FALSE(QFileInfo::exists(a));
    RunCommandLine(failing, false, 5, true, QString());   // a failed start does not count
    waitForCommandThreads();
    // LastCommandLine still holds touchA after the failed start.
    EXPECT_EQ(LastCommandLine(), touchA);
    // A different command replaces the remembered line, so touchA may run once more.
    RunCommandLine({QStringLiteral("true")}, false, 5, true, QString());
    waitForCommandThreads();
    RunCommandLine(touchA, false, 5, true, QString());   // another one came between
    waitForCommandThreads();
    EXPECT_TRUE(waitForFile(a));
}

TEST(FindExecutablePath, ProgramFolderThenPathNeverCurrentFolder)
{
    QTemporaryDir dir;
    EnvGuard env{"PATH"};
    const QString bin1 = dir.filePath(QStringLiteral("bin1"));
    const QString bin2 = dir.filePath(QStringLiteral("bin2"));
    QDir().mkpath(bin1);
    QDir().mkpath(bin2);
    WriteAll(bin2 + QStringLiteral("/tool"), "x");
    QDir().mkpath(dir.filePath(QStringLiteral("prog")));
    WriteAll(dir.filePath(QStringLiteral("prog/tool")), "x");
    // PATH starts with two empty entries, which must not be read as the current folder; bin1 is
    // searched before bin2 but holds no tool.
    qputenv("PATH", QFile::encodeName(QStringLiteral("::") + bin1 + QStringLiteral(":") + bin2));
    EXPECT_EQ(FindExecutablePath(QStringLiteral("tool"), QString()), bin2 + QStringLiteral("/tool"));
    // The program folder is searched before PATH.
    EXPECT_EQ(FindExecutablePath(QStringLiteral("tool"), dir.filePath(QStringLiteral("prog/"))), dir.filePath(QStringLiteral("prog/tool")));
    const QString cwd = QDir::currentPath();
    // Changing into the test folder puts "here" in the current folder, yet the search does not
    // find it.
    QDir::setCurrent(dir.path());
    WriteAll(dir.filePath(QStringLiteral("here")), "x");
    EXPECT_EQ(FindExecutablePath(QStringLiteral("here"), bin1 + QStringLiteral("/")), QString());
    QDir::setCurrent(cwd);
    // An empty program name gives an empty path.
    EXPECT_EQ(FindExecutablePath(QString(), QString()), QString());
}

} // namespace
