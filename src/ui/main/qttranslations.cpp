#include "ui/main/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {
// The button texts the program adds to Qt's message boxes, in Japanese beside
// Qt's own (no catalogue of Qt's holds them).
class TButtonTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* /*disambiguation*/ = nullptr,
                      int /*n*/ = -1) const override
    {
        if (qstrcmp(context, "TMessageBox") == 0 && qstrcmp(source, "All") == 0) return QStringLiteral("すべて(&A)");
        return {};
    }
};
} // namespace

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
    QCoreApplication::installTranslator(new TButtonTranslator(translator));
    installed = translator;
    return true;
}
