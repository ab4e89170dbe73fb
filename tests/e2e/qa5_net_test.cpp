// The network side as a user meets it, against a server on this computer:
// the update check asked for from the Help menu with the keyboard, while the
// site stays silent (the window keeps working and closes at once) and when
// it answers with a list.
#include "e2eenv.h"

#include "net/http/loopbackserver.h"
#include "net/http/urlcatcher.h"

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace {

QByteArray SiteIni(const LoopbackServer& server)
{
    return "[option]\r\nSiteAddress=" + server.Url("/").toUtf8() + "\r\nUpdateCheck=0\r\n";
}

// The Help menu opened with Alt+H and its entry picked by its accelerator.
void HelpMenuEntry(E2eWindow& w, Qt::Key accelerator)
{
    QTest::keyClick(w.form, Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(PumpUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    QTest::keyClick(QApplication::activePopupWidget(), accelerator);
    QApplication::processEvents();
}

} // namespace

TEST(Qa5Net, AnUpdateCheckOnASilentSiteLeavesTheWindowFreeAndEndsWithIt)
{
    LoopbackServer server({}, true);
    const QByteArray ini = SiteIni(server);
    MusicFolder music;
    FormMainEnv env(&ini);
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    QAction* check = w.form->Action("ActionCheckUpdate");
    HelpMenuEntry(w, Qt::Key_U);
    ASSERT_TRUE(PumpUntil([&] { return !server.Request().isEmpty(); }));
    EXPECT_TRUE(server.Request().startsWith("GET /LatestVersionInfo.txt HTTP/1.0\r\n"));
    EXPECT_FALSE(check->isEnabled());   // one check at a time
    w.Activate();
    w.Click(w.Col("TIT2"), 1);
    w.Key(Qt::Key_Down);
    EXPECT_EQ(w.grid->Row(), 2);
    ASSERT_TRUE(env.Close());
    env.Destroy();
    PumpUntil([] { return false; }, 500);
    EXPECT_TRUE(env.Asked.isEmpty());
}

// A list naming a newer version: the question comes once the list is read,
// Cancel opens nothing, and the command can be given again. Markup in the
// list's version text stays text.
TEST(Qa5Net, ANewerVersionIsOfferedAndTheCommandComesBack)
{
    LoopbackServer server({"HTTP/1.0 200 OK\r\n\r\nother=1.0\r\n" +
                           QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() +
                           "=99.0<b>x</b>\r\n"});
    const QByteArray ini = SiteIni(server);
    FormMainEnv env(&ini);
    env.Answer(mrCancel);
    E2eWindow w(env, {});
    QAction* check = w.form->Action("ActionCheckUpdate");
    HelpMenuEntry(w, Qt::Key_U);
    ASSERT_TRUE(PumpUntil([&] { return !env.Asked.isEmpty(); }));
    EXPECT_TRUE(env.Asked[0].text.contains("(Ver.99.0<b>x</b>) is Released.")) << env.Asked[0].text.toStdString();
    EXPECT_EQ(env.Asked[0].buttons, TMsgDlgButtons(mbOK | mbCancel));
    EXPECT_TRUE(PumpUntil([&] { return check->isEnabled(); }));
}
