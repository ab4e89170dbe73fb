#include "ui/main/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

bool InstallQtTranslations()
{
    static QPointer<QTranslator> installed;
    if (installed) return true;
    // The program's menus, dialogs and messages are Japanese whatever the
    // user's locale, so Qt's texts among them are too. The catalogue comes
    // from the system's Qt translations (qt6-translations-l10n on Debian).
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}
