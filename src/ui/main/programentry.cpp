#include "ui/main/programentry.h"

#include "common/messagedialogs.h"
#include "model/frames/frametable.h"
#include "model/mediainfo.h"
#include "net/updatecheck.h"
#include "platform/dialogs.h"
#include "platform/exceptions.h"
#include "platform/memini.h"
#include "platform/stringlist.h"
#include "platform/version.h"
#include "settings/genreservices.h"
#include "settings/optionstore.h"
#include "settings/settingsini.h"
#include "tag/flac/flacwriter.h"
#include "tag/id3/id3genres.h"
#include "tag/id3/id3genretext.h"
#include "tag/mp4/writerlimit.h"
#include "ui/main/formmain.h"
#include "ui/main/icons.h"
#include "ui/main/qttranslations.h"

#include <QApplication>
#include <QFileInfo>
#include <memory>

void NameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("orvandelle"));
    QCoreApplication::setApplicationVersion(ProgramVersionInfo().FileVersion);
}

void PrepareSettingsFile(const QString& path)
{
    const bool existed = QFileInfo::exists(path);
    TMemIniFile& ini = OpenSettingsIni(path);
    if (!existed) ini.UpdateFile();
}

void StartTagServices()
{
    // The genre table lives in the ID3 library, above the options; it is
    // handed in before the options are made so their genre list is complete.
    TGenreServices genres;
    genres.ID3_Genres = [](TStringList& list, bool withExtended) { ID3_Genres(list, withExtended); };
    genres.GenreToNiceGenre = [](const QString& v) { return GenreToNiceGenre(v); };
    genres.NiceGenreToGenre = [](const QString& t) { return NiceGenreToGenre(t); };
    SetGenreServices(genres);

    TMemIniFile& ini = SettingsIni();
    QList<int> notices;
    TOptions options = CreateOptions(ini, &notices);
    PublishOptions(options);
    // Settings in which two options that exclude each other are both on lose one; the user is told.
    for (int notice : notices) MessageDlgAtCursor(OptionNoticeText(notice), mtConfirmation, mbOK, mbOK, 0);

    auto table = std::make_shared<TFrameTable>();
    table->LoadFrameTable(ini);
    options.CrLfFLAC.clear();
    for (const TCrLfNameItem& item : table->CrLfFlacItems) options.CrLfFLAC.append({item.Name, item.Checked});
    SetCurrentFrameTable(table);
    PublishOptions(options);

    StartMediaInfo();   // switches its option off when the library is missing
    SetMP4WriterLimit(options.WriteCountMax);
    SetFlacWriterLimit(options.WriteCountMax);
}

namespace {
// Shows an error that reached the entry point, as the application's
// exception display does.
void showFatal(const QString& text)
{
    MessageDlg(text.isEmpty() ? QStringLiteral("エラーが発生しました。") : text, mtError, mbOK);
}
} // namespace

int RunProgram(QApplication& app)
{
    InstallQtTranslations();
    InstallIconTheme();
    // The program's icon (window frames, task bar, About box): the desktop
    // theme's icon of audio files.
    if (app.windowIcon().isNull()) app.setWindowIcon(ThemeIcon(QStringLiteral("audio-x-generic")));
    try {
        PrepareSettingsFile(ProgramSettingsIniPath());
        if (RunStartupUpdateCheck(SettingsIni())) {
            DiscardSettingsIni();
            return ecUpdateChosen;
        }
        StartTagServices();
    } catch (const std::exception& e) {
        // Without its settings file the program cannot keep what the user does.
        showFatal(QStringLiteral("設定ファイルを準備できません。\n") + QString::fromUtf8(e.what()));
        DiscardSettingsIni();
        return ecFailed;
    }

    int code = ecNormal;
    try {
        auto window = std::make_unique<TFormMain>();
        window->show();
        app.exec();
        window.reset();
    } catch (const Exception& e) {
        showFatal(e.Message);
        code = ecFailed;
    } catch (const std::exception& e) {
        showFatal(QString::fromUtf8(e.what()));
        code = ecFailed;
    }
    ShutdownTagIO();
    return code;
}
