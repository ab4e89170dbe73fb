#include "ui/main/icons.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPalette>
#include <QStandardPaths>

namespace {

bool themeInstalled(const QString& theme)
{
    return !QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("icons/%1/index.theme").arg(theme))
                .isEmpty();
}

bool paletteIsDark() { return QApplication::palette().color(QPalette::Window).lightness() < 128; }

// The installed theme for the current palette: Breeze's light icons on a dark
// window, its dark ones on a light window; Adwaita where Breeze is missing.
QString installedThemeForPalette()
{
    if (paletteIsDark() && themeInstalled(QStringLiteral("breeze-dark"))) return QStringLiteral("breeze-dark");
    for (const char* theme : {"breeze", "Adwaita"})
        if (themeInstalled(QString::fromLatin1(theme))) return QString::fromLatin1(theme);
    return QString();
}

// Switches between the light and the dark theme when the application's
// palette changes; icons already made from the theme load again when next drawn.
class TIconThemeFollower : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == qApp && e->type() == QEvent::ApplicationPaletteChange) {
            const QString theme = installedThemeForPalette();
            if (!theme.isEmpty() && theme != QIcon::themeName()) QIcon::setThemeName(theme);
        }
        return false;
    }
};

} // namespace

void InstallIconTheme()
{
    static bool done = false;
    if (done) return;
    done = true;
    // Without a desktop platform theme Qt looks only in its resources; the
    // system's icon folders are added so the installed themes are found.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                         QStandardPaths::LocateDirectory))
        if (!paths.contains(dir)) paths.append(dir);
    QIcon::setThemeSearchPaths(paths);
    // A theme the desktop names is the user's choice, light or dark.
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != QLatin1String("hicolor")) return;
    const QString theme = installedThemeForPalette();
    if (theme.isEmpty()) return;
    QIcon::setThemeName(theme);
    if (qApp) qApp->installEventFilter(new TIconThemeFollower(qApp));
}

QIcon ThemeIcon(const QString& name)
{
    InstallIconTheme();
    if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    const QString symbolic = name + QStringLiteral("-symbolic");
    if (QIcon::hasThemeIcon(symbolic)) return QIcon::fromTheme(symbolic);
    return QIcon();
}
