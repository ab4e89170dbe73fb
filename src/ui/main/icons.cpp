#include "ui/main/icons.h"

#include <QDir>
#include <QStandardPaths>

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
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != QLatin1String("hicolor")) return;
    for (const char* theme : {"breeze", "Adwaita"}) {
        const QStringList found = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                            QStringLiteral("icons/%1/index.theme").arg(theme));
        if (!found.isEmpty()) {
            QIcon::setThemeName(QString::fromLatin1(theme));
            return;
        }
    }
}

QIcon ThemeIcon(const QString& name)
{
    InstallIconTheme();
    if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    const QString symbolic = name + QStringLiteral("-symbolic");
    if (QIcon::hasThemeIcon(symbolic)) return QIcon::fromTheme(symbolic);
    return QIcon();
}
