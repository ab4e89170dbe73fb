// Pictures of the window for a person to look at: set ORV_GRAB to a file-name
// prefix and the window, some menus and dialogs are saved as PNG files.
#include "ui/files/filebrowser.h"
#include "ui/main/toolbarcustomize.h"
#include "ui/support/formmainenv.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QMenu>
#include <gtest/gtest.h>

TEST(FormMainLook, GrabsTheWindow)
{
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) GTEST_SKIP();
    const QString prefix = qEnvironmentVariable("ORV_GRAB");
    FormMainEnv env;
    TFormMain& form = env.Create();
    form.resize(1100, 720);
    form.ActionShowInfoExecute(form.Panes.Info.Header);
    QApplication::processEvents();
    form.grab().save(prefix + QStringLiteral("window.png"));
    // The reading's progress at the foot of the tree panel, as while a folder is read.
    form.Panes.PanelReadProgress->show();
    QApplication::processEvents();
    form.grab().save(prefix + QStringLiteral("reading.png"));
    form.Panes.PanelReadProgress->hide();
    // With the fixtures open.
    if (TFileBrowser* files = FileBrowserOf(form)) {
        files->AddPaths({FixturePath(QString())}, false);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 3000) QApplication::processEvents(QEventLoop::AllEvents, 50);
        form.grab().save(prefix + QStringLiteral("files.png"));
    }
    for (const char* m : {"MFile", "MConvert", "PopupActionBarCell"}) {
        QMenu* menu = form.Menu(QLatin1String(m));
        menu->popup(QPoint(0, 0));
        QApplication::processEvents();
        menu->grab().save(prefix + QLatin1String(m) + QStringLiteral(".png"));
        menu->hide();
    }
    QDialog* notice = form.ShowInfoBox(&form, QStringLiteral("終了処理中...\nしばらくお待ちください"), QColor(254, 241, 253));
    QApplication::processEvents();
    notice->grab().save(prefix + QStringLiteral("notice.png"));
    notice->close();
    TToolBarCustomizeDlg* dlg = ShowToolBarCustomizeDialog(&form, form.ToolBars(), *form.Actions);
    QApplication::processEvents();
    dlg->grab().save(prefix + QStringLiteral("customize.png"));
    dlg->close();
}
