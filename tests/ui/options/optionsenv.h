#pragma once
// An options dialog on a settings file of the test's own, with the real genre
// table, message boxes answered and recorded, and the main window's actions and
// effects stood in for (each effect is counted).
//
//   OptionsEnv e({"[option]", "WriteCountMax=4"});
//   TOptionDlg& d = e.Create();   // the options as the program loads them at start, then the dialog
//   e.Show();                     // shown (not modal): its show steps run
#include "platform/dialogs.h"
#include "platform/memini.h"
#include "platform/stringlist.h"
#include "settings/genreservices.h"
#include "settings/optionstore.h"
#include "tag/id3/id3genres.h"
#include "tag/id3/id3genretext.h"
#include "ui/options/optiondlg.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void InstallGenreTable()
{
    TGenreServices genres;
    genres.ID3_Genres = [](TStringList& list, bool withExtended) { ID3_Genres(list, withExtended); };
    genres.GenreToNiceGenre = [](const QString& v) { return GenreToNiceGenre(v); };
    genres.NiceGenreToGenre = [](const QString& t) { return NiceGenreToGenre(t); };
    SetGenreServices(genres);
}

// A left click at a point of a widget (its centre by default), as the mouse sends it.
inline void Click(QWidget* w, QPoint pos = QPoint(-1, -1), Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    if (pos.x() < 0) pos = w->rect().center();
    const QPointF global = w->mapToGlobal(QPointF(pos));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(w, &release);
    QApplication::processEvents();
}

// A key pressed and released on a widget.
inline void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
    QApplication::processEvents();
}

// Text typed into a widget, one key per character.
inline void Type(QWidget* w, const QString& text)
{
    for (QChar c : text) Key(w, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

inline void FillIni(TMemIniFile& ini, const QStringList& lines)
{
    TStringList l;
    for (const QString& s : lines) l.Add(s);
    ini.SetStrings(l);
}

class OptionsEnv {
public:
    explicit OptionsEnv(const QStringList& iniLines = {})
    {
        InstallGenreTable();
        IniPath = Dir.filePath(QStringLiteral("user/orvandelle.ini"));
        QDir().mkpath(Dir.filePath(QStringLiteral("user")));
        QDir().mkpath(Dir.filePath(QStringLiteral("bin")));
        Ini = std::make_unique<TMemIniFile>(IniPath, TTextEncoding::UTF8);
        FillIni(*Ini, iniLines);
        SortInfo.setCheckable(true);
        ExtractInfo.setCheckable(true);
        FPrevious = SetMessageHandler([this](const TMessageRequest& r) {
            Asked.append(r.text);
            return Answer ? Answer : DefaultResultOf(r);
        });
        Host.Settings = [this]() -> TMemIniFile& { return *Ini; };
        Host.RepaintTable = [this] { ++TableRepaints; };
        Host.RepaintColumn = [this](const QString& key) { RepaintedColumns.append(key); };
        Host.SetUnderlineColor = [this](TColor c) { Underline = c; };
        Host.SetPictureBackColor = [this](TColor c) { PictureBack = c; };
        Host.ApplyTableFont = [this] {
            FontAppliedWith = CurrentOptions()->DeltaHeight;
            FontAppliedIniValue = Value(QStringLiteral("StrGridMP3"), QStringLiteral("deltaHeight"));
            ++FontApplied;
        };
        Host.UndoCount = [] { return 12345; };
        Host.ExePath = [this] { return Dir.filePath(QStringLiteral("bin/orvandelle")); };
        Host.ChooseColor = [this](TColor& c, QWidget*) {
            Offered.append(c);
            if (!Chosen) return false;
            c = *Chosen;
            return true;
        };
        Host.MediaInfoAvailable = [] { return true; };
        Host.ShowHelp = [this](int context) { HelpShown.append(context); };
        Host.TagSelectAction = &TagSelect;
        Host.SortInfoAction = &SortInfo;
        Host.ExtractInfoAction = &ExtractInfo;
    }
    ~OptionsEnv()
    {
        Dlg.reset();
        PublishOptions(TOptions());
        SetMessageHandler(FPrevious);
    }

    // The options as the program creates them at start, then the dialog.
    TOptionDlg& Create()
    {
        QList<int> notices;
        PublishOptions(CreateOptions(*Ini, &notices));
        Dlg = std::make_unique<TOptionDlg>(Host);
        return *Dlg;
    }
    // Shows the dialog without a modal loop (its show steps run).
    void Show()
    {
        Dlg->show();
        QApplication::processEvents();
    }
    QString Value(const QString& section, const QString& key) const { return Ini->ReadString(section, key, "<none>"); }

    QTemporaryDir Dir;
    QString IniPath;
    std::unique_ptr<TMemIniFile> Ini;
    TOptionDlgHost Host;
    std::unique_ptr<TOptionDlg> Dlg;
    QAction TagSelect{QStringLiteral("表示オプション(&O)...")};
    QAction SortInfo{QStringLiteral("ソート条件を各タブ毎に記憶する(&S)")};
    QAction ExtractInfo{QStringLiteral("絞り込み項目を各タブ毎に記憶する(&N)")};
    QStringList Asked;
    int Answer = 0;
    int TableRepaints = 0;
    QStringList RepaintedColumns;
    TColor Underline = -1, PictureBack = -1;
    int FontApplied = 0, FontAppliedWith = 99;
    QString FontAppliedIniValue;
    QList<TColor> Offered;
    std::optional<TColor> Chosen;
    QList<int> HelpShown;

private:
    TMessageHandler FPrevious;
};
