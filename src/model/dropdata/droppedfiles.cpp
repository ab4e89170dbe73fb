/*
 * Turns a drop's text/uri-list into local paths. The block is parsed into URLs within the drop
 * limits, and a URL is kept only when it names an absolute path on this machine.
 */
#include "model/dropdata/droppedfiles.h"

#include <QDir>
#include <QMimeData>

namespace {
const QString kUriList = QStringLiteral("text/uri-list");
}

QString LocalPathOfUrl(const QUrl& url)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) return {};
    const QString host = url.host();
    // An empty host and "localhost" both mean this machine; any other host names a remote file and
    // gives no path.
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) return {};
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0))) return {};
    return QDir::cleanPath(path);
}

QList<QUrl> ParseUriList(const QByteArray& block, const TDropLimits& limits)
{
    QList<QUrl> urls;
    if (block.size() > limits.MaxListBytes) return urls;
    for (const QByteArray& raw : block.split('\n')) {
        const QByteArray line = raw.trimmed();   // lines end in CR LF; some programs send LF alone
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::TolerantMode);
        if (!url.isValid()) continue;
        urls << url;
        // Parsing stops at MaxNames, so a longer list is cut short rather than refused.
        if (urls.size() >= limits.MaxNames) break;
    }
    return urls;
}

QStringList DroppedFileNames(const QMimeData& data, const TDropLimits& limits)
{
    QStringList names;
    if (!data.hasFormat(kUriList)) return names;
    for (const QUrl& url : ParseUriList(data.data(kUriList), limits))
        if (const QString path = LocalPathOfUrl(url); !path.isEmpty()) names << path;
    return names;
}
