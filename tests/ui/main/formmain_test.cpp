#include "ui/support/formmainenv.h"

#include <QMenu>
#include <gtest/gtest.h>

TEST(FormMainLook, GrabsTheWindow)
{
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) GTEST_SKIP();
    FormMainEnv env;
    TFormMain& form = env.Create();
    form.resize(1100, 720);
    QApplication::processEvents();
    form.grab().save(qEnvironmentVariable("ORV_GRAB"));
    for (const char* m : {"MFile", "MConvert", "PopupActionBarCell"}) {
        QMenu* menu = form.Menu(QLatin1String(m));
        menu->popup(QPoint(0, 0));
        QApplication::processEvents();
        menu->grab().save(qEnvironmentVariable("ORV_GRAB") + QLatin1String(m) + QStringLiteral(".png"));
        menu->hide();
    }
}
