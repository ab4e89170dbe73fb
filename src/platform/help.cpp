/*
 * Finds the help pages, opens the one for a context number in the desktop's browser, and keeps the
 * help file setting in a file-level string.
 */
#include "platform/help.h"
#include "platform/launch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString HelpFolder()
{
    // Prefers a help folder beside the executable, then the source tree. When neither exists, the
    // source-tree path is still returned, so callers may get a path that does not exist.
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
    candidates << QStringLiteral(ORV_SOURCE_DIR "/resources/help");
    for (const QString& c : candidates)
        if (QFileInfo(c).isDir()) return c;
    return candidates.last();
}

QString HelpPageFor(int helpContext)
{
    const QDir dir(HelpFolder());
    const QString page = dir.filePath(QStringLiteral("%1.html").arg(helpContext));
    // Context 0 or below, or a number with no page, opens index.html; context 120 opens 120.html
    // when it exists.
    if (helpContext > 0 && QFileInfo::exists(page)) return page;
    return dir.filePath(QStringLiteral("index.html"));
}

bool ShowHelpContext(int helpContext) { return OpenDocument(HelpPageFor(helpContext)); }

static QString g_helpFile;

QString ApplicationHelpFile() { return g_helpFile; }
void SetApplicationHelpFile(const QString& helpFile) { g_helpFile = helpFile; }
