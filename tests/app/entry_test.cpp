// The program from start to end: settings file, main window, message loop,
// and the settings on disk afterwards.
#include "net/aboutbox.h"
#include "platform/dialogs.h"
#include "support/envguard.h"
#include "support/testsupport.h"
#include "ui/main/formmain.h"
#include "ui/main/programentry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(ProgramEntry, RunsTheWindowAndKeepsTheSettingsOnDisk)
{
    QTemporaryDir dir;
    EnvGuard env({"APPDATA", "XDG_CONFIG_HOME", "TEMP"});
    qputenv("APPDATA", dir.path().toUtf8());
    qputenv("TEMP", dir.path().toUtf8());
    const QString folder = dir.filePath(QStringLiteral("VELKOR/Orvandelle"));
    QDir().mkpath(folder);
    // The settings file is named after the program file.
    const QString ini = folder + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                        QStringLiteral(".ini");
    // No update check: nothing goes to the network at start.
    WriteAll(ini, "[option]\r\nUpdateCheck=0\r\n[UserColList]\r\nCount=1\r\n0=Jazz\r\n");

    bool shown = false;
    QPixmap aboutIcon;
    QTimer::singleShot(200, [&shown, &aboutIcon] {
        shown = FormMain() && FormMain()->isVisible() && FormMain()->Shown();
        if (!FormMain()) return;
        // The About box shows the program's icon.
        QTimer::singleShot(0, [&aboutIcon] {
            if (auto* box = dynamic_cast<TAboutBox*>(QApplication::activeModalWidget())) {
                aboutIcon = box->ProgramIcon->pixmap();
                box->reject();
            }
        });
        FormMain()->Action(QStringLiteral("ActionAbout"))->trigger();
        FormMain()->close();
    });
    const TMessageHandler previous = SetMessageHandler([](const TMessageRequest& r) { return DefaultResultOf(r); });
    const int code = RunProgram(*qApp);
    SetMessageHandler(previous);

    EXPECT_EQ(code, ecNormal);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(aboutIcon.isNull());
    EXPECT_EQ(FormMain(), nullptr);
    const QString text = QString::fromUtf8(ReadAll(ini));
    EXPECT_TRUE(ReadAll(ini).startsWith("\xEF\xBB\xBF"));   // rewritten as UTF-8 with its mark
    EXPECT_TRUE(text.contains(QStringLiteral("UpdateCheck=0")));
    EXPECT_TRUE(text.contains(QStringLiteral("0=Jazz")));
    EXPECT_TRUE(text.contains(QStringLiteral("[FormMain]")));
    EXPECT_FALSE(text.contains(QStringLiteral("temp_initial")));
}

TEST(ProgramEntry, ASettingsFileThatCannotBeMadeEndsWithAMessageAndAFailureCode)
{
    QTemporaryDir dir;
    EnvGuard env({"APPDATA", "XDG_CONFIG_HOME", "TEMP"});
    // The application-data folder is a file: no settings file can be made below it.
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    WriteAll(notAFolder, "x");
    qputenv("APPDATA", notAFolder.toUtf8());
    qputenv("TEMP", dir.path().toUtf8());
    QList<TMessageRequest> shown;
    const TMessageHandler previous = SetMessageHandler([&shown](const TMessageRequest& r) {
        shown.append(r);
        return DefaultResultOf(r);
    });
    // Should the file be made after all, the window is closed at once.
    QTimer::singleShot(500, [] {
        if (FormMain()) FormMain()->close();
    });
    const int code = RunProgram(*qApp);
    SetMessageHandler(previous);
    EXPECT_EQ(code, ecFailed);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].type, mtError);
}

// Qt appends an application display name to every window title that does not
// end with it; the window's caption names the program already, so none is set
// and the title bar shows the caption as it is.
TEST(ProgramEntry, TheApplicationSetsNoDisplayNameThatQtWouldAddToTitles)
{
    const QString before = QCoreApplication::applicationName();
    NameApplication();
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("orvandelle"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    QCoreApplication::setApplicationName(before);
}
