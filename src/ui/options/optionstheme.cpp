/*
 * Attaches a small per-window object to the main form that creates the options dialog and the
 * shortcut editor on first request and remembers them. It also binds the commands that open them.
 * BindOptionsTheme must run first, because the accessors find that object by name and return null
 * without it. The options dialog acts on the window only through the callbacks hostFor fills in.
 * At the end of the run a hook writes the options, the dialog's window state and every shortcut.
 */
#include "ui/options/optionstheme.h"

#include "common/programinfo.h"
#include "controls/vkstrgrid.h"
#include "model/mediainfo.h"
#include "platform/help.h"
#include "platform/memini.h"
#include "platform/stringlist.h"
#include "settings/optionstore.h"
#include "settings/settingsini.h"
#include "ui/edit/celledit.h"
#include "ui/main/formmain.h"
#include "ui/options/actionshortcuts.h"
#include "ui/options/optiondlg.h"
#include "ui/options/shortcuteditdlg.h"
#include "ui/picturedialog/modpicturedlg.h"
#include "ui/picturedialog/previewpanel.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QFrame>
#include <QPointer>

namespace {

// The theme's state, owned by the window.
class TOptionsTheme : public QObject {
public:
    // Parenting to the form ties the object's lifetime to the window. The object name is what
    // themeOf searches for, so both strings must stay equal.
    explicit TOptionsTheme(TFormMain& form) : QObject(&form), Form(form) { setObjectName(QStringLiteral("OptionsTheme")); }
    TFormMain& Form;
    // QPointer turns null if a dialog is destroyed, so the accessors then build a new one instead
    // of returning a dangling pointer.
    QPointer<TOptionDlg> OptionDlg;
    QPointer<TShortCutEditDlg> ShortCutDlg;
};

TOptionsTheme* themeOf(TFormMain& form) { return form.findChild<TOptionsTheme*>(QStringLiteral("OptionsTheme"), Qt::FindDirectChildrenOnly); }

TMemIniFile& settings() { return SettingsIni(); }

// The lambdas capture the form by reference, and the dialog that holds them is created as the
// form's child.
TOptionDlgHost hostFor(TFormMain& form)
{
    TOptionDlgHost host;
    host.Settings = settings;
    host.RepaintTable = [&form] { form.Panes.StrGridMP3->InvalidateGrid(); };
    host.RepaintColumn = [&form](const QString& key) {
        TVkStrGrid* grid = form.Panes.StrGridMP3;
        // Row 0 holds the headers, so the key is matched against header text. A key with no
        // matching column does nothing, and column 0 is never repainted.
        for (int c = 0; c < grid->ColCount(); ++c) {
            if (grid->Cells(c, 0) != key) continue;
            if (c > 0) grid->InvalidateCol(c);
            return;
        }
    };
    host.SetUnderlineColor = [&form](TColor color) {
        TTagTable* table = TTagTable::Of(form);
        QFrame* shape = table ? table->ShapeUnderline() : nullptr;
        if (!shape) return;
        QPalette pal = shape->palette();
        pal.setColor(QPalette::Window, ColorToQColor(color));
        shape->setPalette(pal);
        shape->update();
    };
    host.SetPictureBackColor = [&form](TColor color) {
        QPalette pal = form.Panes.JvPanelPicture->palette();
        pal.setBrush(QPalette::Window, QBrush(ColorToQColor(color), Qt::DiagCrossPattern));
        form.Panes.JvPanelPicture->setPalette(pal);
        // The picture dialog's preview paints its hatch over this colour.
        if (TModPictureDlg* dlg = TModPictureDlg::Of(form); dlg && dlg->JvPanelBack) {
            QPalette back = dlg->JvPanelBack->palette();
            back.setColor(QPalette::Shadow, ColorToQColor(color));
            dlg->JvPanelBack->setPalette(back);
            dlg->JvPanelBack->update();
        }
    };
    host.ApplyTableFont = [&form] { form.ActionFontExecute(nullptr); };
    host.UndoCount = [&form] {
        TCellEditing* editing = TCellEditing::Of(form);
        return editing ? int(editing->UndoRedo().UndoList().size()) : 0;
    };
    host.ExePath = [] { return GetExePath(); };
    host.MediaInfoAvailable = [] { return MediaInfoLoaded(); };
    host.ShowHelp = [](int context) {
        CloseHelpWindow();
        ShowHelpContext(context);
    };
    host.TagSelectAction = form.Action(QStringLiteral("ActionTagSelect"));
    host.SortInfoAction = form.Action(QStringLiteral("ActionSortInfo"));
    host.ExtractInfoAction = form.Action(QStringLiteral("ActionExtractInfo"));
    return host;
}

// The genre choices of the in-place genre editor, read again after OK.
void refreshGenreList(TFormMain& form)
{
    TStringList genres;
    const QFontMetrics fm(form.font());
    // The list is measured with the form's font, so WidestGenre holds the pixel width of the
    // longest genre for the editor.
    form.WidestGenre = CurrentOptions()->GetGenreList(genres, [&fm](const QString& s) { return fm.horizontalAdvance(s); });
    form.GenreList.clear();
    for (int i = 0; i < genres.Count(); ++i) form.GenreList.append(genres[i]);
}

// The end of the run: the options, the dialog's window state and the delimiter shown.
void writeOptionSettings(TFormMain& form)
{
    TMemIniFile& ini = SettingsIni();
    const auto options = CurrentOptions();
    SaveOptions(ini, *options);
    TOptionDialogState state;
    QString delimiter = options->EditDelim;
    if (TOptionsTheme* theme = themeOf(form); theme && theme->OptionDlg) {
        state = theme->OptionDlg->WindowState();
    } else {
        // Never shown this run: what the settings hold stays, and the
        // delimiter is stored as the dialog would have shown it.
        const int h = form.fontMetrics().height();
        // The defaults follow the 13-pixel design rule: at a 26-pixel font, 701 * 26 / 13 gives
        // 1402.
        state = ReadOptionDialogState(ini, {701 * h / 13, 447 * h / 13, 141 * h / 13, 0}, kOptionPageCount);
        delimiter = ShownDelimiter(delimiter);
    }
    WriteOptionDialogState(ini, state, delimiter);
}

} // namespace

TOptionDlg* OptionDlgOf(TFormMain& form)
{
    TOptionsTheme* theme = themeOf(form);
    if (!theme) return nullptr;
    // The first call builds the dialog. Later calls return the same one, so its state lasts
    // between openings.
    if (!theme->OptionDlg) theme->OptionDlg = new TOptionDlg(hostFor(form), &form);
    return theme->OptionDlg;
}

TShortCutEditDlg* ShortCutEditDlgOf(TFormMain& form)
{
    TOptionsTheme* theme = themeOf(form);
    if (!theme) return nullptr;
    if (!theme->ShortCutDlg) {
        theme->ShortCutDlg = new TShortCutEditDlg(form.Actions->All(), settings, &form);
        theme->ShortCutDlg->ShowHelp = [](int context) {
            CloseHelpWindow();
            ShowHelpContext(context);
        };
    }
    return theme->ShortCutDlg;
}

void BindOptionsTheme(TFormMain& form)
{
    new TOptionsTheme(form);
    const QList<QAction*>& actions = form.Actions->All();
    // Stored keys are applied only when the settings file is open. Otherwise the built-in keys
    // stay.
    if (SettingsIniOpen()) StartActionShortCuts(SettingsIni(), actions);

    form.Hooks.ShowOptionDialog = [&form] {
        TOptionDlg* dlg = OptionDlgOf(form);
        // Only OK re-reads the genres. Cancel leaves the in-place editor's choices unchanged.
        if (dlg->exec() == QDialog::Accepted) refreshGenreList(form);
    };
    form.Actions->Bind(QStringLiteral("ActionOption"), [&form](QObject* sender) { form.ActionOptionExecute(sender); });
    form.Actions->Bind(QStringLiteral("ActionShotCut"), [&form](QObject*) { ShortCutEditDlgOf(form)->exec(); });

    // The options and dialog state are written first, then the shortcuts, into the same settings
    // file.
    form.Hooks.WriteDialogSettings.append([&form] {
        writeOptionSettings(form);
        StoreActionShortCuts(SettingsIni(), form.Actions->All());
    });
}
