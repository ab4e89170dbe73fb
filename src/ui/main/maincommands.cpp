// The window's small commands: leaving, folding the folder tree, the tool-bar
// reset and customisation, the table font size, help, the maker's web pages,
// the manual update check and the About box; and the menu entries brought up
// to date when a menu opens.
#include "common/captionfit.h"
#include "common/messagedialogs.h"
#include "common/programinfo.h"
#include "common/weblinks.h"
#include "controls/vkstrgrid.h"
#include "net/aboutbox.h"
#include "net/updatecheck.h"
#include "platform/memini.h"
#include "settings/optionstore.h"
#include "settings/settingsini.h"
#include "ui/main/formmain.h"
#include "ui/main/toolbarcustomize.h"
#include "ui/main/toolbarlayout.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QPointer>
#include <QToolBar>
#include <QTreeView>

namespace {
const QString kResetToolBarsPrompt =
    QStringLiteral("ツールバーの定義を初期状態に戻しますか？\n（これまでの変更は破棄されます）");
const QString kWebHelpJapanese = QStringLiteral("doc/orvandelle(uni)/help/orvandellehelp.htm");
const QString kWebHelpEnglish = QStringLiteral("doc/orvandelle(uni)/help(en)/orvandellehelp.htm");

// Collapses the node and every node below it.
void collapseRecursively(QTreeView* tree, const QModelIndex& index)
{
    const QAbstractItemModel* model = tree->model();
    for (int r = 0; r < model->rowCount(index); ++r) collapseRecursively(tree, model->index(r, 0, index));
    tree->collapse(index);
}
} // namespace

// Each listed action name is tied to a member handler: bind wraps the member pointer in a lambda
// that keeps `this` and the pointer, so every binding calls its own handler with the sender that
// Actions passes on.
void TFormMain::BindOwnCommands()
{
    const auto bind = [this](const char* name, void (TFormMain::*handler)(QObject*)) {
        Actions->Bind(QLatin1String(name), [this, handler](QObject* sender) { (this->*handler)(sender); });
    };
    bind("ActionExit", &TFormMain::ActionExitExecute);
    bind("ActionTreeCollapse", &TFormMain::ActionTreeCollapseExecute);
    bind("ActionTreeExpand", &TFormMain::ActionTreeExpandExecute);
    bind("ActionInitialActionBars", &TFormMain::ActionInitialActionBarsExecute);
    bind("ActionToolbarCustomize", &TFormMain::ActionToolbarCustomizeExecute);
    bind("ActionFonuSizeUp", &TFormMain::ActionFonuSizeUpExecute);
    bind("ActionFonuSizeDown", &TFormMain::ActionFonuSizeDownExecute);
    bind("ActionHelp", &TFormMain::ActionHelpExecute);
    bind("ActionWebHelp", &TFormMain::ActionWebHelpExecute);
    bind("ActionGoWeb", &TFormMain::ActionGoWebExecute);
    bind("ActionCheckUpdate", &TFormMain::ActionCheckUpdateExecute);
    bind("ActionAbout", &TFormMain::ActionAboutExecute);
    bind("ActionFont", &TFormMain::ActionFontExecute);
    bind("ActionTreeFont", &TFormMain::ActionTreeFontExecute);
    bind("ActionShowPicture", &TFormMain::ActionShowPictureExecute);
    bind("ActionShowInfo", &TFormMain::ActionShowInfoExecute);

    // Switches read by the conversions and the tabs.
    Actions->EnableToggle(QStringLiteral("ActionTRCKthru"));
    Actions->EnableToggle(QStringLiteral("ActionTRCKautoXX"));
    // optionSwitch makes one toggle callback per option field. The callback copies the current
    // options and returns at once when the field already holds the new state, so nothing is
    // published or written. Otherwise it sets the field, publishes the copy, and writes the key to
    // the option section only while the settings file is open. ActionTRCKthru and ActionTRCKautoXX
    // above are toggles with no callback.
    const auto optionSwitch = [](bool TOptions::*field, const char* key) {
        return [field, key](bool checked) {
            TOptions o = *CurrentOptions();
            if (o.*field == checked) return;
            o.*field = checked;
            PublishOptions(o);
            if (SettingsIniOpen()) SettingsIni().WriteBool(kSectionOption, QLatin1String(key), checked);
        };
    };
    Actions->EnableToggle(QStringLiteral("ActionExtractInfo"), optionSwitch(&TOptions::ExtractionInfoTabs, "ExtractionInfoTabs"));
    Actions->EnableToggle(QStringLiteral("ActionSortInfo"), optionSwitch(&TOptions::SortInfoTabs, "SortInfoTabs"));

    QObject::connect(Panes.SplitterV, &QSplitter::splitterMoved, this, [this] { SplitterVMoved(); });

    // Each menu's entries are brought up to date just before it opens; a menu that Menu does not
    // find gets no connection.
    if (QMenu* file = Menu(QStringLiteral("MFile"))) QObject::connect(file, &QMenu::aboutToShow, this, [this] { MFileClick(); });
    if (QMenu* search = Menu(QStringLiteral("MSearch")))
        QObject::connect(search, &QMenu::aboutToShow, this, [this] { MSearchClick(); });
    if (QMenu* reopen = Menu(QStringLiteral("PopupActionBarReOpen")))
        QObject::connect(reopen, &QMenu::aboutToShow, this, [this] { UpdateReOpenEntries(); });
}

void TFormMain::ActionExitExecute(QObject*) { close(); }

// With a current node, only that node's subtree is folded, deepest nodes first, so unfolding the
// node later shows its children folded as well. With no current node the whole tree folds. A tree
// without a model is left alone.
void TFormMain::ActionTreeCollapseExecute(QObject*)
{
    QTreeView* tree = Panes.JvTreeView1;
    if (!tree->model()) return;
    const QModelIndex current = tree->currentIndex();
    if (current.isValid()) collapseRecursively(tree, current);
    else tree->collapseAll();
}

// Mirrors the collapse command: with a current node only its subtree is unfolded, and with none
// the whole tree is.
void TFormMain::ActionTreeExpandExecute(QObject*)
{
    QTreeView* tree = Panes.JvTreeView1;
    if (!tree->model()) return;
    const QModelIndex current = tree->currentIndex();
    if (current.isValid()) tree->expandRecursively(current);
    else tree->expandAll();
}

void TFormMain::ActionInitialActionBarsExecute(QObject*)
{
    // Only an OK answer goes on. The initial layout is stored as hex text under ToolbarInitialKey
    // in the ActionManager section. When that text yields no bytes, the tool bars stay as they
    // are.
    if (MessageDlgCentered(kResetToolBarsPrompt, mtConfirmation, mbOKCancel, nullptr, 0) != mrOk) return;
    const QByteArray initial =
        HexTextToBytes(SettingsIni().ReadString(QStringLiteral("ActionManager"), ToolbarInitialKey, QString()));
    if (!initial.isEmpty()) LoadToolBars(initial, ToolBars(), *Actions);
}

void TFormMain::ActionToolbarCustomizeExecute(QObject*)
{
    ShowToolBarCustomizeDialog(this, ToolBars(), *Actions);
}

void TFormMain::ActionFonuSizeUpExecute(QObject*)
{
    QFont& f = Panes.StrGridMP3->Font;
    // The size steps by one point and stays at most 36: at 35 it goes to 36, and at 36 nothing
    // changes. The changed font is then passed on through ActionFontExecute with no sender.
    if (f.pointSize() > 35) return;
    f.setPointSize(f.pointSize() + 1);
    ActionFontExecute(nullptr);
}

void TFormMain::ActionFonuSizeDownExecute(QObject*)
{
    QFont& f = Panes.StrGridMP3->Font;
    // The mirror bound: at 8 the size goes to 7, and at 7 nothing changes, so the two commands
    // keep the table font between 7 and 36 points.
    if (f.pointSize() < 8) return;
    f.setPointSize(f.pointSize() - 1);
    ActionFontExecute(nullptr);
}

void TFormMain::ActionHelpExecute(QObject*) { ShowHelpTopic(0, QString()); }

QString TFormMain::SiteAddress() const
{
    // The stored site address is read only while the settings file is open; otherwise the default
    // address is used.
    return SettingsIniOpen() ? SiteAddressSetting(SettingsIni()) : DefaultSiteAddress();
}

QString TFormMain::WebHelpAddress() const
{
    QString site = SiteAddress();
    // A slash is added only when it is missing, so the relative help path joins the site address
    // with exactly one separator. An address that already ends in '/' is not doubled.
    if (!site.endsWith(QLatin1Char('/'))) site += QLatin1Char('/');
    return site + (IsJapaneseUI() ? kWebHelpJapanese : kWebHelpEnglish);
}

void TFormMain::ActionWebHelpExecute(QObject*) { OpenUrlInBrowser(WebHelpAddress()); }

void TFormMain::ActionGoWebExecute(QObject*) { OpenUrlInBrowser(SiteAddress()); }

void TFormMain::ActionCheckUpdateExecute(QObject*)
{
    // A manual check never ends the program; its messages are its own. The list
    // is read on a worker, so a slow site never holds the window; the command
    // waits for the running check instead of starting a second one.
    QAction* check = Action(QStringLiteral("ActionCheckUpdate"));
    // The command stays disabled until the check reports back, so it cannot be started twice. The
    // callback re-enables it through a QPointer, which is null if the action is gone by then.
    if (check) check->setEnabled(false);
    QPointer<QAction> guard(check);
    StartManualUpdateCheck(SiteAddress(), QFileInfo(GetExePath()).fileName(), [guard] {
        if (guard) guard->setEnabled(true);
    });
}

void TFormMain::ActionAboutExecute(QObject*)
{
    // The regular-expression engine is always there, so its line is always shown.
    ShowAboutBox(this, RegexEngineVersionText());
}

void TFormMain::UpdateReOpenEntries()
{
    // The first entries show the folder history, one per folder; the rest are hidden.
    for (int i = 0; i < Files.ReOpenActions.size(); ++i) {
        QAction* a = Files.ReOpenActions[i];
        // Entry i shows history folder i, with its caption fitted to a designed width of 360. With
        // 3 history folders and 16 entries, entries 0–2 are shown and 3–15 are hidden.
        if (i < Files.FolderHistory.Count()) {
            FitCaptionToWidth(a, Files.FolderHistory[i], i, Designed(360), {}, true);
            a->setVisible(true);
        } else {
            a->setVisible(false);
        }
    }
    // The first entry is visible only when the history has at least one folder. That decides
    // whether the reopen submenu and delete-all are enabled; delete-all is touched only when its
    // action is bound.
    const bool any = !Files.ReOpenActions.isEmpty() && Files.ReOpenActions.first()->isVisible();
    if (QMenu* reopen = Menu(QStringLiteral("MReOpen"))) reopen->setEnabled(any);
    if (QAction* all = Action(QStringLiteral("ActionDelHistoryAll")); all && Actions->IsBound(QStringLiteral("ActionDelHistoryAll")))
        all->setEnabled(any);
    if (Hooks.CheckFolderHistory) Hooks.CheckFolderHistory();
}

void TFormMain::MFileClick()
{
    if (Hooks.UpdateSaveSelected) Hooks.UpdateSaveSelected();
    UpdateReOpenEntries();
}

void TFormMain::MSearchClick()
{
    // Find next and previous act only while the find and replace dialog is shown.
    const bool visible = Hooks.FindDialogVisible && Hooks.FindDialogVisible();
    // A missing visibility hook counts as not visible. Names not bound in Actions are skipped, so
    // Action is asked only for bound names.
    for (const char* name : {"ActionFindNext", "ActionFindPrev"})
        if (Actions->IsBound(QLatin1String(name))) Action(QLatin1String(name))->setEnabled(visible);
}

QList<QToolBar*> TFormMain::ToolBars() const { return {Panes.ActionToolBar1}; }

QByteArray TFormMain::DesignedToolBarLayout() const
{
    // The designed layout is serialised as a single tool bar entry: its object name, the flag
    // true, and the designed item names.
    TToolBarItems items{Panes.ActionToolBar1->objectName(), true, DesignedToolBarItems()};
    return ToolBarLayoutToStream({items});
}
