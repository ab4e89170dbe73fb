// The look of the main window: the table and tree fonts, the folding panels of
// the left column, the options that live outside the options store (writer
// limits, user and script replacement commands) and the commands that depend
// on the shown columns.
#include "common/replacerules.h"
#include "controls/vkstrgrid.h"
#include "controls/vktabcontrol.h"
#include "settings/optionstore.h"
#include "tag/flac/flacwriter.h"
#include "tag/mp4/writerlimit.h"
#include "ui/main/formmain.h"
#include "ui/main/objecttag.h"

#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTreeView>

void TFormMain::ActionFontExecute(QObject* sender)
{
    TVkStrGrid* grid = Panes.StrGridMP3;
    if (sender) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, grid->Font, this);
        if (!ok) return;
        grid->Font = chosen;
    }
    // The widget's font follows the painted one, so what measures with it
    // (editor sizes, hints) measures the text as the cells show it.
    grid->setFont(grid->Font);
    // Rows are as high as the text plus the row spacing of the options.
    grid->FontToDefaultRowHeight(CurrentOptions()->DeltaHeight);
    grid->SetColWidths(0, int(grid->DefaultRowHeight() * 1.5));
    if (OnTableFontApplied) OnTableFontApplied();
    grid->InvalidateGrid();
}

void TFormMain::ActionTreeFontExecute(QObject* sender)
{
    if (sender) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, Panes.JvTreeView1->font(), this);
        if (!ok) return;
        Panes.JvTreeView1->setFont(chosen);
    }
    ApplyTreeFont();
}

void TFormMain::ApplyTreeFont()
{
    // The filter lists and the tab strip share the tree's font.
    const QFont f = Panes.JvTreeView1->font();
    for (QListWidget* list : Panes.ListBoxFilter) list->setFont(f);
    Panes.VkTabControl1->setFont(f);
}

void TFormMain::ActionShowPictureExecute(QObject* sender)
{
    QAction* a = Action(QStringLiteral("ActionShowPicture"));
    if (sender && sender != a) a->toggle();   // a click on the header; the action toggles itself
    const int h = Panes.Picture.Header->sizeHint().height() + 2;
    // Folded, the panel keeps its header: the splitter stops there.
    Panes.Picture.Base->setMinimumHeight(h);
    showPictureContent(a->isChecked());
    // The artwork area unfolds about square, as high as the column is wide
    // (or as high as the user made it before, when that is more); the tree
    // gives way, as far as its own minimum lets it.
    const int content = a->isChecked() ? qMax(Panes.JvPanelTree->width() - 4, FPicHeight) : 0;
    QSplitter* splitter = Panes.SplitterV;
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : 0;
    splitter->setSizes({qMax(1, total - h - content), h + content});
}

void TFormMain::showPictureContent(bool unfolded)
{
    Panes.Picture.Arrow->setText(unfolded ? QStringLiteral("▽") : QStringLiteral("△"));
    Panes.Picture.Content->setVisible(unfolded);
}

void TFormMain::SplitterVMoved()
{
    QAction* a = Action(QStringLiteral("ActionShowPicture"));
    QSplitter* splitter = Panes.SplitterV;
    const int below = splitter->height() - splitter->handle(1)->geometry().top();
    const bool unfolded = below > 30;
    a->setChecked(unfolded);
    showPictureContent(unfolded);
    // The height the user gave the picture is kept for the next unfolding and the next start.
    if (unfolded) FPicHeight = Panes.Picture.Base->height() - Panes.Picture.Header->sizeHint().height() - 2;
}

void TFormMain::ActionShowInfoExecute(QObject* sender)
{
    QAction* a = Action(QStringLiteral("ActionShowInfo"));
    if (sender && sender != a) a->toggle();
    const int h = Panes.Info.Header->sizeHint().height() + 2;
    if (a->isChecked()) {
        Panes.Info.Arrow->setText(QStringLiteral("▽"));
        Panes.Info.Content->show();
        Panes.Info.Base->setFixedHeight(h + Panes.PanelInfo->sizeHint().height());
    } else {
        Panes.Info.Arrow->setText(QStringLiteral("△"));
        Panes.Info.Content->hide();
        Panes.Info.Base->setFixedHeight(h);
    }
}

void TFormMain::ActionOptionExecute(QObject* sender)
{
    if (sender) {
        // The options dialog itself is shown by its theme, which then runs this
        // command without a sender to apply what changed.
        if (Hooks.ShowOptionDialog) Hooks.ShowOptionDialog();
        Panes.StrGridMP3->InvalidateGrid();
    }
    const auto opt = CurrentOptions();

    const int v = opt->WriteCountMax;
    if (v != GetMP4WriterLimit() || v != GetFlacWriterLimit()) {
        SetMP4WriterLimit(v);
        SetFlacWriterLimit(v);
    }

    // The nine user replacements: one command per row with a text to find.
    for (int i = 0; i < 9; ++i) {
        QAction* a = Action(QStringLiteral("ActionUserReplace%1").arg(i));
        QString find = opt->UserReplace.Cell(0, i + 1);
        QString replacement = opt->UserReplace.Cell(1, i + 1);
        a->setVisible(!find.isEmpty());
        if (find.isEmpty()) continue;
        TMainActions::SetTag(a, i + 1);
        find.replace(QLatin1Char('&'), QStringLiteral("&&"));
        replacement.replace(QLatin1Char('&'), QStringLiteral("&&"));
        a->setText(QStringLiteral("&%1 「%2」を「%3」に置換").arg(i).arg(find, replacement));
    }

    // The ten script replacements: one command per section of the rule text.
    TStringList lines, names;
    for (const QString& l : opt->ScriptReplace) lines.Add(l);
    ListRuleSections(names, lines, 10);
    for (int i = 0; i < 10; ++i) {
        QAction* a = Action(QStringLiteral("ActionScriptReplace%1").arg(i));
        a->setVisible(i < names.Count());
        if (i >= names.Count()) continue;
        TMainActions::SetTag(a, int(names.ObjectInt(i)));
        a->setText(QStringLiteral("&%1 %2").arg(i).arg(names[i]));
    }
    const bool scriptEnabled = Action(QStringLiteral("ActionScriptReplace0"))->isEnabled();
    for (const char* menu : {"MScript", "ScriptReplace2", "ScriptReplace3"})
        if (QMenu* m = Menu(QLatin1String(menu))) m->setEnabled(scriptEnabled);

    UpdateColumnActions();
}

void TFormMain::UpdateColumnActions()
{
    const TVkStrGrid* grid = Panes.StrGridMP3;
    const auto isColumn = [grid](const QString& key) {
        for (int c = 1; c < grid->ColCount(); ++c)
            if (grid->Cells(c, 0).compare(key, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    // Each command stays disabled while no theme implements it.
    const auto setEnabled = [this](const char* name, bool on) {
        if (Actions->IsBound(QLatin1String(name))) Action(QLatin1String(name))->setEnabled(on);
        else Action(QLatin1String(name))->setEnabled(false);
    };
    const bool track = isColumn(QStringLiteral("TRCK"));
    setEnabled("ActionTRCKXX", track);
    setEnabled("ActionTRCKslashXX", track);
    const bool genre = isColumn(QStringLiteral("TCON"));
    setEnabled("ActionGenreStr", genre);
    setEnabled("ActionGenreNum", genre);
    const auto opt = CurrentOptions();
    const bool mtime = isColumn(QStringLiteral("STAT_MTIME")) && opt->EditMTIME && !opt->MTIMEnochange;
    const bool ctime = isColumn(QStringLiteral("STAT_CTIME")) && opt->EditCTIME;
    setEnabled("ActionMTime", mtime);
    setEnabled("ActionCTime", ctime);
    // The submenus, in the main menu and in both pop-up menus ("2", "3"), follow
    // their commands (not their option toggles): a submenu opens only when one
    // of its commands can run.
    const auto on = [this](const char* name) { return Action(QLatin1String(name))->isEnabled(); };
    const std::pair<const char*, bool> submenus[] = {
        {"MTrack", on("ActionTRCKXX") || on("ActionTRCKslashXX")},
        {"MGenre", on("ActionGenreStr") || on("ActionGenreNum")},
        {"MFileTime", on("ActionMTime") || on("ActionCTime")},
    };
    for (const auto& [base, enabled] : submenus)
        for (const char* suffix : {"", "2", "3"})
            if (QMenu* m = Menu(QLatin1String(base) + QLatin1String(suffix))) m->setEnabled(enabled);
}
