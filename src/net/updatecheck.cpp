/*
 * Checks a site for a newer release of the program and tells the user. The flow downloads a small
 * version list, finds this program's entry, compares it with the running version and then shows a
 * dialog. CheckForUpdate does all of this on the calling thread; RunStartupUpdateCheck uses it
 * with the short start-up timeout. StartManualUpdateCheck reads the list on a worker thread and
 * queues ReportUpdateCheck and the caller's callback to the main thread. Each public entry point
 * separately replaces an empty site or exe name with the default site or the running program's
 * file name.
 */
#include "net/updatecheck.h"
#include "common/messagedialogs.h"
#include "common/programinfo.h"
#include "common/versioncompare.h"
#include "common/weblinks.h"
#include "net/httpclient.h"
#include "platform/messages.h"
#include "platform/strutils.h"
#include "platform/thread.h"

#include <QFileInfo>
#include <QRegularExpression>

QString DefaultSiteAddress() { return QStringLiteral("http://www.orvandelle.invalid/"); }

QString SiteAddressSetting(const TMemIniFile& settings)
{
    // An empty value is treated like a missing key, so clearing the setting brings back the
    // default.
    const QString site = settings.ReadString(QStringLiteral("option"), QStringLiteral("SiteAddress"), QString());
    return site.isEmpty() ? DefaultSiteAddress() : site;
}

static QString versionOf(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        // Only the first '=' splits the line, so "App.exe=1.2=x" gives "1.2=x". Lines without '='
        // are skipped, and the first matching line wins even when its version is empty.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && AnsiSameText(line.left(eq), name)) return line.mid(eq + 1);
    }
    return QString();
}

QString LatestVersionFromList(const QByteArray& list, const QString& exeName)
{
    QByteArray bytes = list;
    // The byte-order mark is removed so that it does not become part of the first line's name.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // "\r\n" comes first in the pattern, so a CR LF pair counts as one break and does not leave an
    // empty line between them.
    const QStringList lines = QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // Given "App.exe(32)=2.0" and "App.exe=1.9", the result is "2.0". Only when the "(32)" entry
    // is missing or empty does the plain name decide.
    const QString v = versionOf(lines, exeName + QStringLiteral("(32)"));
    return v.isEmpty() ? versionOf(lines, exeName) : v;
}

static QString programFileName() { return QFileInfo(GetExePath()).fileName(); }

QString ReadLatestVersionInfo(const QString& listAddress, const QString& exeName, int totalTimeoutMs,
                              const std::function<bool()>& stop)
{
    TMemoryStream stream;
    THttpLimits limits;
    limits.MaxBodyBytes = 1024 * 1024;   // a version list is a few lines
    limits.TotalTimeoutMs = totalTimeoutMs;
    // A failed request, a timeout or a stop request all give "", which ReportUpdateCheck reports
    // as an unreadable list.
    if (!HttpGetToStream(listAddress, stream, limits, stop)) return QString();
    // Writing leaves the position at the end, so the stream is rewound before the whole body is
    // read back.
    stream.SetPosition(0);
    return LatestVersionFromList(stream.ReadBytes(stream.Size()), exeName.isEmpty() ? programFileName() : exeName);
}

// The file name is appended to the site exactly as given, with no separator added.
static QString listAddressOf(const QString& site) { return site + QStringLiteral("LatestVersionInfo.txt"); }

namespace {

// Worker for StartManualUpdateCheck. It reads the list with the manual timeout and passes the
// result to the main thread.
class TThreadUpdateCheck final : public TThread {
public:
    TThreadUpdateCheck(const QString& site, const QString& exe, std::function<void()> finished)
        : TThread(true), FSite(site), FExe(exe), FFinished(std::move(finished))
    {
        // Set before start(), and the creator keeps no pointer to the object.
        FreeOnTerminate = true;
        start(QThread::LowPriority);
    }

protected:
    void Execute() override
    {
        const QString listed = ReadLatestVersionInfo(listAddressOf(FSite), FExe, kManualListTimeoutMs,
                                                     [this] { return Terminated(); });
        // A stopped worker queues nothing, so no dialog and no callback follow.
        if (Terminated()) return;
        // Copies are captured instead of this, so the queued call reads no member of the thread
        // object.
        const QString site = FSite, exe = FExe;
        const auto finished = FFinished;
        // Runs as a manual check with seconds = 0, so its dialogs stay open until the user
        // answers.
        Queue([site, exe, listed, finished] {
            ReportUpdateCheck(site, exe, listed, true, 0);
            if (finished) finished();
        });
    }

private:
    const QString FSite;
    const QString FExe;
    const std::function<void()> FFinished;
};

} // namespace

void StartManualUpdateCheck(const QString& siteAddress, const QString& exeName, std::function<void()> finished)
{
    const QString site = siteAddress.isEmpty() ? DefaultSiteAddress() : siteAddress;
    const QString exe = exeName.isEmpty() ? programFileName() : exeName;
    new TThreadUpdateCheck(site, exe, std::move(finished));
}

bool CheckForUpdate(const QString& siteAddress, const QString& exeName, bool manual, unsigned seconds)
{
    const QString site = siteAddress.isEmpty() ? DefaultSiteAddress() : siteAddress;
    const QString exe = exeName.isEmpty() ? programFileName() : exeName;
    // The timeout is kStartupListTimeoutMs (4000) for the automatic check and kManualListTimeoutMs
    // (15000) for a manual one.
    const QString listed = ReadLatestVersionInfo(listAddressOf(site), exe,
                                                 manual ? kManualListTimeoutMs : kStartupListTimeoutMs);
    return ReportUpdateCheck(site, exe, listed, manual, seconds);
}

bool ReportUpdateCheck(const QString& siteAddress, const QString& exeName, const QString& listed, bool manual,
                       unsigned seconds)
{
    const QString site = siteAddress.isEmpty() ? DefaultSiteAddress() : siteAddress;
    const QString exe = exeName.isEmpty() ? programFileName() : exeName;
    // Only the last extension is dropped: "my.app.exe" shows as "my.app", and a name without a dot
    // stays whole.
    const int dot = exe.lastIndexOf(QLatin1Char('.'));
    const QString display = dot >= 0 ? exe.left(dot) : exe;
    const QString own = GetVersionInfoString(QString(), QString());
    const bool japanese = IsJapaneseUI();

    // The automatic check fails silently; only a manual one shows the error.
    if (listed.isEmpty()) {
        if (manual)
            MessageDlgAtCursorOk(japanese ? QStringLiteral("ネットワーク上にファイルが見つかりません。")
                                          : QStringLiteral("Can't connect to Internet Web page."),
                                 mtError, mbOK, seconds);
        return false;
    }
    if (IsNewerVersion(listed, own)) {
        const QString text =
            japanese ? display + QStringLiteral(" の新しいバージョン\n   Ver. ") + listed +
                           QStringLiteral("\nがリリースされています。\n\n[OK] でホームページを開きます。")
                     : display + QStringLiteral("(Ver.") + listed + QStringLiteral(") is Released.\n\n[OK]Button: Goto Web page.");
        // Any answer other than OK returns false without opening the browser.
        if (MessageDlgAtCursor(text, mtInformation, mbOK | mbCancel, mbCancel, seconds) != mrOk) return false;
        return OpenUrlInBrowser(site);
    }
    // An equal or older listed version is reported only to a user who asked.
    if (manual) {
        const QString text = japanese ? QStringLiteral("このバージョンの ") + display + QStringLiteral(" Ver. ") + own +
                                            QStringLiteral(" は最新バージョンです。")
                                      : display + QStringLiteral("(Ver.") + listed + QStringLiteral(") is Latest version.");
        MessageDlgCentered(text, mtInformation, mbOK, MainWindowTarget(), seconds);
    }
    return false;
}

bool RunStartupUpdateCheck(const TMemIniFile& settings)
{
    // A missing key counts as on.
    if (!settings.ReadBool(QStringLiteral("option"), QStringLiteral("UpdateCheck"), true)) return false;
    // Uses the site setting, the running program's name, and dialogs that close after 10 seconds.
    return CheckForUpdate(SiteAddressSetting(settings), QString(), false, 10);
}
