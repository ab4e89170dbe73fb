/*
 * Builds the captions of numbered recent-item menu entries. FitCaptionToWidth takes a QAction,
 * keeps the full text as its hints, and sets its text from RecentItemCaption. RecentItemCaption
 * puts "&" and the hex number before the text that FitTextToWidth shortened. `isPath` picks the
 * shortening: fitPath drops leading folders and fitText drops trailing characters, and each
 * measures every candidate with the width function until one fits. The width function is the
 * caller's, or one built here from the application font.
 */
#include "common/captionfit.h"

#include "common/pathutils.h"
#include "platform/strutils.h"

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>

namespace {

const QString Ellipsis = QStringLiteral("...");

// Each candidate is measured whole. When even the bare name is too wide, the name is returned
// anyway. Example: a too-wide "/a/b/f" tries "/.../b/f", then "/.../f", then ".../f", and ends at
// "f".
QString fitPath(QString path, int maxWidth, const TTextWidthFunc& width)
{
    // The size test keeps a lone "/" as it is; "a/" becomes "a".
    if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    if (width(path) <= maxWidth) return path;
    const qsizetype lastSlash = path.lastIndexOf(QLatin1Char('/'));
    // A path without any slash has no folder to drop, so it comes back whole even when too wide.
    if (lastSlash < 0) return path;
    const QString name = path.mid(lastSlash + 1);
    const bool rooted = path.startsWith(QLatin1Char('/'));
    const QStringList folders = path.left(lastSlash).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Replace the leading folders by "..." one more at a time.
    for (qsizetype dropped = 1; dropped <= folders.size(); ++dropped) {
        QString candidate = rooted ? QStringLiteral("/") : QString();
        candidate += Ellipsis + QLatin1Char('/');
        for (qsizetype i = dropped; i < folders.size(); ++i) candidate += folders[i] + QLatin1Char('/');
        candidate += name;
        if (width(candidate) <= maxWidth) return candidate;
    }
    // The loop's last rooted candidate still had the leading "/" ("/.../f"), so a rooted path gets
    // this one more try without it. A relative path already tried ".../f" in the loop.
    if (rooted) {
        const QString candidate = Ellipsis + QLatin1Char('/') + name;
        if (width(candidate) <= maxWidth) return candidate;
    }
    return name;
}

QString fitText(const QString& text, int maxWidth, const TTextWidthFunc& width)
{
    if (width(text) <= maxWidth) return text;
    // "abcdef" is tried as "abcde...", "abcd...", and so on down to "a...". When none fits, "..."
    // alone is returned.
    for (qsizetype keep = text.size() - 1; keep > 0; --keep) {
        // Never keep half of a character outside the BMP.
        if (text[keep - 1].isHighSurrogate()) continue;
        const QString candidate = text.left(keep) + Ellipsis;
        if (width(candidate) <= maxWidth) return candidate;
    }
    return Ellipsis;
}

TTextWidthFunc applicationFontWidth()
{
    // QFontMetrics needs a QGuiApplication. Without one, each UTF-16 unit counts as width 1.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return [](const QString& s) { return int(s.size()); };   // no fonts without a GUI
    const QFontMetrics metrics(QGuiApplication::font());
    return [metrics](const QString& s) { return metrics.horizontalAdvance(s); };
}

} // namespace

QString FitTextToWidth(const QString& text, int maxWidth, const TTextWidthFunc& textWidth, bool isPath)
{
    return isPath ? fitPath(text, maxWidth, textWidth) : fitText(text, maxWidth, textWidth);
}

QString RecentItemCaption(const QString& text, int number, int maxWidth, const TTextWidthFunc& textWidth,
                          bool isPath)
{
    const QString shown = FitTextToWidth(text, maxWidth, textWidth, isPath);
    // The text is escaped so that an "&" in it is not taken as a second accelerator.
    return QLatin1Char('&') + IntToHex(number, 1) + QLatin1Char(' ') + EscapeAmpersand(shown);
}

void FitCaptionToWidth(QObject* target, const QString& text, int number, int maxWidth, const TTextWidthFunc& canvas,
                       bool isPath)
{
    auto* action = qobject_cast<QAction*>(target);
    // A null target also returns here, because qobject_cast gives null for it.
    if (!action) return;
    action->setToolTip(text);
    action->setStatusTip(text);
    // Without a canvas, new metrics are built from the application font on every call.
    action->setText(RecentItemCaption(text, number, maxWidth, canvas ? canvas : applicationFontWidth(), isPath));
    // The entry is shown even if it was hidden before.
    action->setVisible(true);
}
