/*
 * Opens web addresses in the desktop's browser and shows the program's help. BrowserUrlFor
 * completes and filters an address, and OpenUrlInBrowser opens only what it accepts. ShowHelpTopic
 * sends help to the browser when the help file setting is a web address, and otherwise to the
 * platform's help context.
 */
#include "common/weblinks.h"
#include "platform/help.h"
#include "platform/launch.h"

bool StartsWithHttp(const QString& text) { return text.startsWith(QLatin1String("http")); }

QUrl BrowserUrlFor(const QString& address)
{
    const QString text = address.contains(QLatin1String("://")) ? address : QStringLiteral("http://") + address;
    for (const QChar c : text)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F) return QUrl();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

bool OpenUrlInBrowser(const QString& address)
{
    const QUrl url = BrowserUrlFor(address);
    return url.isValid() && OpenWebUrl(url);
}

void ShowHelpTopic(int helpContext, const QString& topic)
{
    const QString helpFile = ApplicationHelpFile();
    if (StartsWithHttp(helpFile)) {
        OpenUrlInBrowser(helpFile + topic);
        return;
    }
    ShowHelpContext(helpContext);   // context 0 opens the contents page
}
