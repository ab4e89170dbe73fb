/*
 * Tests the update check. LatestVersionFromList picks the program's entry from a name=version
 * list, and CheckForUpdate fetches that list from a site and compares it with the program's own
 * file version. It reports through the message handler and opens the site when the user accepts a
 * newer version. DialogAnswers swaps in a handler that records and answers each request, and the
 * fixture's UrlCatcher collects the addresses handed to the browser. Further tests cover the
 * start-up time limit, a manual check read on a worker and reported on the main thread,
 * StopAllThreads ending a silent check, and the start-up settings.
 */
#include "loopbackserver.h"
#include "net/updatecheck.h"
#include "platform/dialogs.h"
#include "platform/thread.h"
#include "platform/version.h"
#include "urlcatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(VersionList, EntryForTheProgram)
{
    struct Case {
        const char* list;
        const char* version;
    };
    // Lines may end in CRLF, LF or a lone CR, and names match ignoring case but otherwise exactly,
    // so "P.exe(32)" and "P.exe " never match "P.exe". Values keep their spaces, the first match
    // wins, and a leading UTF-8 byte-order mark is skipped. A list without a matching line, such
    // as an HTML error page or an empty body, yields an empty string.
    const Case cases[] = {
        {"P.exe(32)=1.2.0\r\nP.exe=9.9\r\n", "1.2.0"},
        {"other=3\nP.exe=1.5\n", "1.5"},
        {"P.exe(32)=\rP.exe=1.6\r", "1.6"},                 // an empty entry counts as missing
        {"p.EXE=1.7", "1.7"},                               // names ignore case
        {"P.exe =1.8\nP.exe= 1.9", " 1.9"},                 // nothing is trimmed
        {"\xEF\xBB\xBFP.exe=2.0\n", "2.0"},                 // the byte-order mark is skipped
        {"P.exe=2.1\nP.exe=2.2\n", "2.1"},                  // the first line counts
        {"<html>404</html>", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LatestVersionFromList(QByteArray(c.list), QStringLiteral("P.exe")), QString::fromUtf8(c.version)) << c.list;
}

// Records every dialog and answers it with a fixed button, or its default.
class DialogAnswers {
public:
    // An answer of -1 returns each request's own defaultResult, as a dialog that closes itself
    // would.
    explicit DialogAnswers(int answer = -1) : FAnswer(answer)
    {
        // The previous handler is kept and restored on destruction, so instances must end in
        // reverse order of creation, which the nested scopes below keep.
        FOld = SetMessageHandler([this](const TMessageRequest& r) {
            shown << r;
            return FAnswer >= 0 ? FAnswer : r.defaultResult;
        });
    }
    ~DialogAnswers() { SetMessageHandler(FOld); }
    QList<TMessageRequest> shown;
private:
    int FAnswer;
    TMessageHandler FOld;
};

QByteArray listResponse(const QString& version)
{
    // Another program's entry comes first so the lookup has to skip it.
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nOther.exe=99\r\nP.exe=" + version.toUtf8() + "\r\n";
}

class UpdateCheck : public ::testing::Test {
protected:
    // Message texts are translated, so each test starts in English and TearDown restores the
    // system locale.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    // The running program's file version, used for equal-version lists and expected texts.
    const QString own = ProgramVersionInfo().FileVersion;
    UrlCatcher browser;
};

TEST_F(UpdateCheck, NewerVersionOpensTheSiteOnOk)
{
    LoopbackServer server({listResponse(QStringLiteral("99.0"))});
    const QString site = server.Url(QStringLiteral("/"));
    {
        DialogAnswers answers(mrOk);
        // false marks a start-up check, and 10 is the seconds before the dialog closes itself; the
        // message names the program as "P", without ".exe".
        EXPECT_TRUE(CheckForUpdate(site, QStringLiteral("P.exe"), false, 10));
        ASSERT_EQ(answers.shown.size(), 1);
        const TMessageRequest& r = answers.shown.first();
        EXPECT_EQ(r.text, QStringLiteral("P(Ver.99.0) is Released.\n\n[OK]Button: Goto Web page.\n\nThis dialog closes after 10 seconds."));
        EXPECT_TRUE(r.atCursor);
        // Cancel is the default, so a dialog that closes unanswered opens nothing; answering OK
        // opens the site address itself once.
        EXPECT_EQ(r.defaultResult, mrCancel);
        EXPECT_EQ(r.buttons, TMsgDlgButtons(mbOK | mbCancel));
        EXPECT_EQ(browser.opened, QStringList{site});
        // The list is fetched as LatestVersionInfo.txt under the site address.
        EXPECT_TRUE(server.Request().startsWith("GET /LatestVersionInfo.txt HTTP/1.0\r\n"));
    }
    // The handler answers with the default Cancel, so the call returns false and the browser count
    // stays at one.
    DialogAnswers unanswered;   // the dialog closes itself with its default, Cancel
    EXPECT_FALSE(CheckForUpdate(site, QStringLiteral("P.exe"), false, 10));
    EXPECT_EQ(browser.opened.size(), 1);
}

TEST_F(UpdateCheck, EqualVersionIsReportedOnlyOnDemand)
{
    LoopbackServer server({listResponse(own)});
    DialogAnswers answers;
    // An equal version is silent at start-up; only the on-demand run (true, no auto-close) reports
    // it, away from the cursor and without the closing-time sentence.
    EXPECT_FALSE(CheckForUpdate(server.Url(QStringLiteral("/")), QStringLiteral("P.exe"), false, 10));
    EXPECT_TRUE(answers.shown.isEmpty());
    EXPECT_FALSE(CheckForUpdate(server.Url(QStringLiteral("/")), QStringLiteral("P.exe"), true, 0));
    ASSERT_EQ(answers.shown.size(), 1);
    EXPECT_EQ(answers.shown[0].text, QStringLiteral("P(Ver.") + own + QStringLiteral(") is Latest version."));
    EXPECT_FALSE(answers.shown[0].atCursor);
    EXPECT_TRUE(browser.opened.isEmpty());
}

TEST_F(UpdateCheck, OlderVersionNamesTheOwnVersionInJapanese)
{
    LoopbackServer server({listResponse(QStringLiteral("0.9"))});
    DialogAnswers answers;
    // With an older list version, the English text names the list's version while the Japanese
    // text names the program's own version.
    EXPECT_FALSE(CheckForUpdate(server.Url(QStringLiteral("/")), QStringLiteral("P.exe"), true, 0));
    ASSERT_EQ(answers.shown.size(), 1);
    EXPECT_EQ(answers.shown[0].text, QStringLiteral("P(Ver.0.9) is Latest version."));
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    EXPECT_FALSE(CheckForUpdate(server.Url(QStringLiteral("/")), QStringLiteral("P.exe"), true, 0));
    ASSERT_EQ(answers.shown.size(), 2);
    EXPECT_EQ(answers.shown[1].text, QStringLiteral("このバージョンの P Ver. ") + own + QStringLiteral(" は最新バージョンです。"));
}

TEST_F(UpdateCheck, UnreadableListFailsQuietlyAtStartUp)
{
    // The status line arrives but the header never ends, so the fetch fails: silence at start-up,
    // an error at the cursor on demand.
    LoopbackServer server({"HTTP/1.0 200 OK\r\n"});   // closes early
    DialogAnswers answers;
    EXPECT_FALSE(CheckForUpdate(server.Url(QStringLiteral("/")), QStringLiteral("P.exe"), false, 10));
    EXPECT_TRUE(answers.shown.isEmpty());
    EXPECT_FALSE(CheckForUpdate(server.Url(QStringLiteral("/")), QStringLiteral("P.exe"), true, 0));
    ASSERT_EQ(answers.shown.size(), 1);
    EXPECT_EQ(answers.shown[0].text, QStringLiteral("Can't connect to Internet Web page."));
    EXPECT_EQ(answers.shown[0].type, mtError);
    EXPECT_TRUE(answers.shown[0].atCursor);
}

TEST_F(UpdateCheck, SiteThatDoesNotAnswerHoldsTheStartOnlyBriefly)
{
    LoopbackServer server({}, true);   // accepts the connection and says nothing
    DialogAnswers answers;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(CheckForUpdate(server.Url(QStringLiteral("/")), QStringLiteral("P.exe"), false, 10));
    // Well short of the manual check's wait, with room for a loaded machine.
    EXPECT_LT(clock.elapsed(), kStartupListTimeoutMs + 5000);
    EXPECT_TRUE(answers.shown.isEmpty());
}

TEST_F(UpdateCheck, ManualCheckReadsOnAWorkerAndReportsOnTheMainThread)
{
    LoopbackServer server({listResponse(own)});
    DialogAnswers answers;
    bool finished = false;
    Qt::HANDLE reportedOn = nullptr;
    // StartManualUpdateCheck returns at once and the callback arrives through the caller's event
    // loop, so the test pumps events until it runs or 20 s pass.
    StartManualUpdateCheck(server.Url(QStringLiteral("/")), QStringLiteral("P.exe"), [&] {
        finished = true;
        reportedOn = QThread::currentThreadId();
    });
    EXPECT_FALSE(finished);   // nothing waits for the network on the caller's thread
    QElapsedTimer clock;
    clock.start();
    while (!finished && clock.elapsed() < 20000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    ASSERT_TRUE(finished);
    EXPECT_EQ(reportedOn, QThread::currentThreadId());
    ASSERT_EQ(answers.shown.size(), 1);
    EXPECT_EQ(answers.shown[0].text, QStringLiteral("P(Ver.") + own + QStringLiteral(") is Latest version."));

    // A check stopped while the site is silent (the window closes) shows nothing.
    LoopbackServer silent({}, true);
    bool silentFinished = false;
    StartManualUpdateCheck(silent.Url(QStringLiteral("/")), QStringLiteral("P.exe"), [&] { silentFinished = true; });
    QThread::msleep(100);
    clock.restart();
    // StopAllThreads must end the worker waiting on the silent site well within the manual
    // time-out, with neither callback nor dialog afterwards.
    StopAllThreads();
    EXPECT_LT(clock.elapsed(), kManualListTimeoutMs);
    EXPECT_FALSE(silentFinished);
    // Only the first check's report was recorded.
    EXPECT_EQ(answers.shown.size(), 1);
}

TEST_F(UpdateCheck, StartUpCheckFollowsTheSettings)
{
    QTemporaryDir dir;
    TMemIniFile ini(dir.filePath(QStringLiteral("orvandelle.ini")));
    // A fresh settings file yields the default site, which lies under .invalid, so no real host is
    // contacted.
    EXPECT_EQ(SiteAddressSetting(ini), DefaultSiteAddress());
    EXPECT_TRUE(DefaultSiteAddress().contains(QStringLiteral(".invalid/")));
    DialogAnswers answers(mrOk);
    EXPECT_FALSE(RunStartupUpdateCheck(ini));   // the placeholder site never answers
    LoopbackServer server({listResponse(QStringLiteral("99.0"))});
    ini.WriteString(QStringLiteral("option"), QStringLiteral("SiteAddress"), server.Url(QStringLiteral("/")));
    // UpdateCheck "0" turns the start-up check off: with a newer version waiting and OK as the
    // answer, nothing is shown.
    ini.WriteString(QStringLiteral("option"), QStringLiteral("UpdateCheck"), QStringLiteral("0"));
    EXPECT_FALSE(RunStartupUpdateCheck(ini));
    EXPECT_TRUE(answers.shown.isEmpty());
}

} // namespace
