#pragma once
// Checking the maker's site for a newer version: the version list
// "LatestVersionInfo.txt" lies directly below the site address and holds lines
// "name=version"; the entry "<program file>(32)" counts before "<program file>".
#include "platform/memini.h"

#include <QString>
#include <functional>

// The site address until the project has a site: a reserved name that never
// resolves, so the check fails quietly and at once.
QString DefaultSiteAddress();
// The site address setting: key "SiteAddress" in section "option", the
// default above when missing or empty.
QString SiteAddressSetting(const TMemIniFile& settings);

// The version a version list gives for `exeName` ("" when none); the list is
// UTF-8 (a byte-order mark is skipped) with CR LF, LF or CR line ends; names
// compare without regard to case, the first line of a name counts, an empty
// version counts as missing.
QString LatestVersionFromList(const QByteArray& list, const QString& exeName);
// How long the check may wait for the version list, all in all: at start-up
// the program waits for it before any window, so a site that does not answer
// may hold it only briefly; a check the user asked for may wait longer.
constexpr int kStartupListTimeoutMs = 4000;
constexpr int kManualListTimeoutMs = 15000;

// Downloads the list and looks the program up; "" when that fails, takes
// longer than `totalTimeoutMs` or `stop` says so.
QString ReadLatestVersionInfo(const QString& listAddress, const QString& exeName,
                              int totalTimeoutMs = kManualListTimeoutMs, const std::function<bool()>& stop = {});

// The check. Empty site = SiteAddressSetting's default; empty exe name = the
// running program's file name. `manual` also reports "up to date" and "cannot
// read the list"; every dialog closes itself after `seconds` (0 = never). True
// only when a newer version is listed, the user chose OK and the browser was
// started on the site.
bool CheckForUpdate(const QString& siteAddress, const QString& exeName, bool manual, unsigned seconds);
// The dialogs of a check whose list has been read: `listed` is the version the
// list gives ("" when it could not be read). Returns as CheckForUpdate does.
bool ReportUpdateCheck(const QString& siteAddress, const QString& exeName, const QString& listed, bool manual,
                       unsigned seconds);

// The check the user asks for while the window is open: the list is read on a
// worker (a silent site never holds the window) and the dialogs come on the
// main thread, after which `finished` runs. Closing the window stops the worker
// and nothing is shown.
void StartManualUpdateCheck(const QString& siteAddress, const QString& exeName, std::function<void()> finished);

// The check at start-up: when "UpdateCheck" in section "option" is on (the
// default), the automatic check with 10-second dialogs. True means the program
// ends with exit code 2 before any window is created.
bool RunStartupUpdateCheck(const TMemIniFile& settings);
