// The window's own commands: options applied to the window, the commands that
// depend on the shown columns, the font size, web help, the tree folding and
// the action table itself.
#include "controls/gridutils.h"
#include "controls/vkstrgrid.h"
#include "net/aboutbox.h"
#include "ui/main/toolbarcustomize.h"
#include "ui/main/toolbarlayout.h"
#include "settings/optionstore.h"
#include "tag/flac/flacwriter.h"
#include "tag/mp4/writerlimit.h"
#include "ui/support/formmainenv.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStandardItemModel>
#include <QListWidget>
#include <QElapsedTimer>
#include <QTimer>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
// Starts from a copy of the published options, lets the test change that copy and publishes it
// whole, so fields a test does not name keep their earlier values.
void setOptions(const std::function<void(TOptions&)>& change)
{
    TOptions o = *CurrentOptions();
    change(o);
    PublishOptions(o);
}
} // namespace

TEST(ActionTable, BuiltInShortcutsAreThoseOfTheShortcutTable)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    const struct {
        const char* action;
        const char* keys;
    } table[] = {
        {"ActionSave", "Ctrl+S"},          {"ActionUndo", "Ctrl+Z"},          {"ActionRedo", "Ctrl+Y; Shift+Ctrl+Z"},
        {"ActionCut", "Ctrl+X"},           {"ActionCopy", "Ctrl+C"},          {"ActionCopyWithFixed", "Ctrl+Alt+C"},
        {"ActionPaste", "Ctrl+V"},         {"ActionSelectAll", "Ctrl+A"},     {"ActionSelectAlbum", "Ctrl+Alt+A"},
        {"ActionFill", "Ctrl+D"},          {"ActionFind", "Ctrl+F"},          {"ActionReplace", "Ctrl+R; Ctrl+H"},
        {"ActionShowPicture", "Ctrl+G"},   {"ActionTagSelect", "Ctrl+J"},     {"ActionInitialActionBars", "Ctrl+Alt+R"},
        {"ActionAddTabAfter", "Ctrl+T"},   {"ActionTabMoveLeft", "Shift+Ctrl+Left"},
        {"ActionTabMoveRight", "Shift+Ctrl+Right"}, {"ActionEditCell", "Ctrl+E"}, {"ActionGoWWW", "Alt+W"},
        {"ActionViewBack", "Alt+Left"},    {"ActionViewFwd", "Alt+Right"},    {"ActionFindPrev", "Shift+F3"},
        {"ActionFindNext", "F3"},
    };
    // Counts every action that has any shortcut. The table has 24 rows, so a key bound to an
    // action that is not listed fails the count even when every listed action matches.
    int withKeys = 0;
    for (const QAction* a : form.Actions->All()) withKeys += a->shortcuts().isEmpty() ? 0 : 1;
    EXPECT_EQ(withKeys, int(std::size(table)));
    for (const auto& row : table) {
        const QAction* a = form.Action(QLatin1String(row.action));
        ASSERT_NE(a, nullptr) << row.action;
        QList<QKeySequence> expected;
        // Actions with several keys list them joined by "; ". ActionRedo gives Ctrl+Y, then
        // Shift+Ctrl+Z, and shortcuts() must hold them in that order.
        for (const QString& k : QString::fromLatin1(row.keys).split(QStringLiteral("; ")))
            expected << QKeySequence(k, QKeySequence::PortableText);
        EXPECT_EQ(a->shortcuts(), expected) << row.action;
    }
}

TEST(ActionTable, UnbuiltCommandsAreShownDisabledAndBindingEnablesThem)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    // A command that no theme has built yet (themes keep arriving).
    QAction* play = nullptr;
    for (QAction* a : form.Actions->All())
        if (!form.Actions->IsBound(a->objectName()) && !a->isCheckable() && !a->objectName().startsWith("ActionReOpen")) {
            play = a;
            break;
        }
    // When every remaining command is bound there is nothing to check, so the test is skipped
    // rather than failed.
    if (!play) GTEST_SKIP() << "every command is built";
    EXPECT_FALSE(play->isEnabled());
    // ActionAbout is a bound command; it is enabled, which shows that the disabled state belongs
    // to the unbound one only.
    EXPECT_TRUE(form.Action(QStringLiteral("ActionAbout"))->isEnabled());
    QObject* sender = nullptr;
    // Binding alone must enable the action, and a trigger must hand the handler the action itself
    // as its sender.
    form.Actions->Bind(play->objectName(), [&sender](QObject* s) { sender = s; });
    EXPECT_TRUE(play->isEnabled());
    play->trigger();
    EXPECT_EQ(sender, play);
}

TEST(OptionsApplied, ReplacementCommandsAndWriterLimitsFollowTheOptions)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    setOptions([](TOptions& o) {
        // Rows 1 to 9 each get a find text in column 0 and a replacement in column 1; row 0 is
        // left alone.
        o.UserReplace.SetRowCount(10);
        for (int r = 1; r <= 9; ++r) {
            o.UserReplace.SetCell(0, r, QStringLiteral("f%1").arg(r));
            o.UserReplace.SetCell(1, r, QStringLiteral("r%1").arg(r));
        }
        o.UserReplace.SetCell(0, 3, QString());                 // a gap
        o.UserReplace.SetCell(0, 1, QStringLiteral("A&B"));     // shown literally
        o.ScriptReplace.clear();
        // Twelve scripts, each made of a header line and a body line, so the list has 24 lines;
        // only ten script commands are checked below.
        for (int i = 0; i < 12; ++i) o.ScriptReplace << QStringLiteral("[s%1]").arg(i) << QStringLiteral("a=b");
        o.WriteCountMax = 2;
    });
    SetFlacWriterLimit(2);   // equal to only one of the two limits: both are set
    SetMP4WriterLimit(3);
    form.ActionOptionExecute(nullptr);

    // Command i stands for row i+1, so row 1's "A&B" shows on ActionUserReplace0 with its
    // ampersand doubled, so it is not read as a mnemonic.
    EXPECT_EQ(form.Action(QStringLiteral("ActionUserReplace0"))->text(), QStringLiteral("&0 「A&&B」を「r1」に置換"));
    // The find text cleared in row 3 hides ActionUserReplace2; row 4's command stays visible after
    // the gap, and ActionUserReplace8 is tagged with its row, 9.
    EXPECT_FALSE(form.Action(QStringLiteral("ActionUserReplace2"))->isVisible());
    EXPECT_TRUE(form.Action(QStringLiteral("ActionUserReplace3"))->isVisible());
    EXPECT_EQ(TMainActions::Tag(form.Action(QStringLiteral("ActionUserReplace8"))), 9);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(form.Action(QStringLiteral("ActionScriptReplace%1").arg(i))->isVisible());
    EXPECT_EQ(form.Action(QStringLiteral("ActionScriptReplace1"))->text(), QStringLiteral("&1 s1"));
    // The tag is the header's index in the script list: [s0] is 0, its body is 1 and [s1] is 2.
    // The text strips the brackets from "[s1]".
    EXPECT_EQ(TMainActions::Tag(form.Action(QStringLiteral("ActionScriptReplace1"))), 2);   // its header line
    // WriteCountMax of 2 is applied to both writer limits, the MP4 one included, though only that
    // limit differed from it.
    EXPECT_EQ(GetMP4WriterLimit(), 2);
    EXPECT_EQ(GetFlacWriterLimit(), 2);

    // With no scripts left, even the first script command is hidden.
    setOptions([](TOptions& o) { o.ScriptReplace.clear(); });
    form.ActionOptionExecute(nullptr);
    EXPECT_FALSE(form.Action(QStringLiteral("ActionScriptReplace0"))->isVisible());
    // Puts both writer limits back to 3 so the values set here do not carry into later tests.
    SetFlacWriterLimit(3);
    SetMP4WriterLimit(3);
}

TEST(ColumnActions, SubmenusFollowTheShownColumnsAndTheTimeOptions)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    TVkStrGrid* grid = form.Panes.StrGridMP3;
    // show writes header names into row 0 of the first five columns; names past the list are
    // cleared.
    grid->SetColCount(5);
    const auto show = [grid](QStringList keys) {
        for (int c = 0; c < 5; ++c) grid->SetCells(c, 0, c < keys.size() ? keys[c] : QString());
    };
    show({QStringLiteral("TRCK"), QString(), QStringLiteral("trck")});   // column 0 does not count; case does not matter
    form.UpdateColumnActions();
    // TRCK sits in column 2 as "trck", so the track submenu opens even though column 0 also holds
    // TRCK.
    EXPECT_TRUE(form.Menu(QStringLiteral("MTrack"))->isEnabled());
    EXPECT_FALSE(form.Menu(QStringLiteral("MGenre"))->isEnabled());
    // No time column is shown, so the file-time submenu stays closed.
    EXPECT_FALSE(form.Menu(QStringLiteral("MFileTime"))->isEnabled());

    setOptions([](TOptions& o) {
        o.EditMTIME = true;
        o.MTIMEnochange = true;
        o.EditCTIME = true;
    });
    // Only the modification time is shown, and MTIMEnochange keeps it at saves.
    show({QString(), QStringLiteral("STAT_MTIME")});
    form.UpdateColumnActions();
    EXPECT_FALSE(form.Menu(QStringLiteral("MTrack"))->isEnabled());
    EXPECT_FALSE(form.Menu(QStringLiteral("MFileTime"))->isEnabled());   // the time is kept at saves
    show({QString(), QStringLiteral("STAT_MTIME"), QStringLiteral("STAT_CTIME")});
    form.UpdateColumnActions();
    // Only the creation time could change, and no command sets it here: the submenu stays closed.
    EXPECT_EQ(form.Menu(QStringLiteral("MFileTime"))->isEnabled(),
              form.Action(QStringLiteral("ActionCTime"))->isEnabled());
    // EditCTIME stays true from the call above, because setOptions starts from the published
    // options.
    setOptions([](TOptions& o) {
        o.EditMTIME = true;
        o.MTIMEnochange = false;
    });
    form.UpdateColumnActions();
    // The pop-up menus' copies of the submenus follow too.
    for (const char* menu : {"MFileTime", "MFileTime2", "MFileTime3"})
        EXPECT_TRUE(form.Menu(QLatin1String(menu))->isEnabled()) << menu;
    // With TRCK in column 1 and no time column, the time and genre submenus close in every copy,
    // while the track submenu opens.
    show({QString(), QStringLiteral("TRCK")});
    form.UpdateColumnActions();
    for (const char* menu : {"MFileTime", "MFileTime2", "MFileTime3", "MGenre2"})
        EXPECT_FALSE(form.Menu(QLatin1String(menu))->isEnabled()) << menu;
    EXPECT_TRUE(form.Menu(QStringLiteral("MTrack3"))->isEnabled());
}

TEST(SmallCommands, FontSizeStopsAt36And7AndRowsFollowTheFont)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    QFont& font = form.Panes.StrGridMP3->Font;
    const struct {
        int from;
        bool up;
        int to;
    } cases[] = {{35, true, 36}, {36, true, 36}, {8, false, 7}, {7, false, 7}};
    for (const auto& c : cases) {
        font.setPointSize(c.from);
        if (c.up) form.ActionFonuSizeUpExecute(nullptr);
        else form.ActionFonuSizeDownExecute(nullptr);
        EXPECT_EQ(font.pointSize(), c.to) << c.from;
        // The row height is the font's line height plus DeltaHeight plus 1, and it is checked
        // after every step, including the steps that change nothing.
        EXPECT_EQ(form.Panes.StrGridMP3->DefaultRowHeight(),
                  TextLineHeight(font) + CurrentOptions()->DeltaHeight + 1);
    }
}

TEST(SmallCommands, WebHelpPageFollowsTheLanguage)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    // Keeps the default locale so it can be restored at the end; setDefault would otherwise last
    // into later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English));
    EXPECT_TRUE(form.WebHelpAddress().endsWith(QStringLiteral("/doc/orvandelle(uni)/help(en)/orvandellehelp.htm")));
    // Guards the join between the base address and the path against a doubled slash.
    EXPECT_FALSE(form.WebHelpAddress().contains(QStringLiteral("//doc")));
    QLocale::setDefault(QLocale(QLocale::Japanese));
    EXPECT_TRUE(form.WebHelpAddress().endsWith(QStringLiteral("/doc/orvandelle(uni)/help/orvandellehelp.htm")));
    QLocale::setDefault(saved);
}

TEST(SmallCommands, TreeFoldingActsOnTheCurrentNodeOrTheWholeTree)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    QStandardItemModel model;
    auto* root = new QStandardItem(QStringLiteral("All Files"));
    auto* a = new QStandardItem(QStringLiteral("/a"));
    auto* b = new QStandardItem(QStringLiteral("b"));
    a->appendRow(b);
    b->appendRow(new QStandardItem(QStringLiteral("c.mp3")));
    root->appendRow(a);
    model.appendRow(root);
    QTreeView* tree = form.Panes.JvTreeView1;
    tree->setModel(&model);

    // With no current index, expanding reaches b, two levels below the top item.
    form.ActionTreeExpandExecute(nullptr);   // nothing current: the whole tree
    EXPECT_TRUE(tree->isExpanded(b->index()));
    tree->setCurrentIndex(a->index());
    // Collapsing the current node a also folds b beneath it, while the top item above a stays
    // open.
    form.ActionTreeCollapseExecute(nullptr);
    EXPECT_FALSE(tree->isExpanded(a->index()));
    EXPECT_FALSE(tree->isExpanded(b->index()));
    EXPECT_TRUE(tree->isExpanded(root->index()));
    // The model is destroyed before env and its form, so the view is detached first and never
    // holds a destroyed model.
    tree->setModel(nullptr);
}

TEST(SmallCommands, AboutBoxShowsTheRegularExpressionEngine)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    QString comments;
    // trigger() returns only once the about box is closed. The zero timer runs inside the box's
    // loop, reads its comments and rejects it; if no TAboutBox is active, comments stays empty and
    // the check fails.
    QTimer::singleShot(0, [&comments] {
        if (auto* box = dynamic_cast<TAboutBox*>(QApplication::activeModalWidget())) {
            comments = box->Comments->text();
            box->reject();
        }
    });
    form.Action(QStringLiteral("ActionAbout"))->trigger();
    EXPECT_TRUE(comments.contains(QStringLiteral("\n\n正規表現ライブラリ ") + RegexEngineVersionText())) << comments.toStdString();
}

TEST(SmallCommands, ManualUpdateCheckReportsAnUnreachableSiteAndKeepsTheProgram)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    QAction* check = form.Action(QStringLiteral("ActionCheckUpdate"));
    check->trigger();
    // The list is read on a worker: the command waits for it instead of starting a second check.
    EXPECT_FALSE(check->isEnabled());
    QElapsedTimer clock;
    clock.start();
    while (env.Asked.isEmpty() && clock.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(env.Asked.size(), 1);   // the built-in site never resolves
    EXPECT_EQ(env.Asked[0].type, mtError);
    // After the error, the command is enabled again for a new check.
    EXPECT_TRUE(check->isEnabled());
    EXPECT_TRUE(form.isVisible());
}

TEST(SmallCommands, ToolBarCustomisationChangesTheToolBarAtOnce)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    QToolBar* bar = form.Panes.ActionToolBar1;
    TToolBarCustomizeDlg* dlg = ShowToolBarCustomizeDialog(&form, form.ToolBars(), *form.Actions);
    const auto items = [bar] { return ToolBarItemsOf(*bar).Items; };
    const int before = items().size();

    // AddSelected puts the chosen item after the current row, so with row 0 current, ActionAbout
    // lands at index 1.
    dlg->ListItems->setCurrentRow(0);
    const auto about = dlg->ListAvailable->findItems(QStringLiteral("バージョン情報(A)..."), Qt::MatchExactly);
    ASSERT_EQ(about.size(), 1);
    about.first()->setSelected(true);
    dlg->AddSelected();
    EXPECT_EQ(items().value(1), QStringLiteral("ActionAbout"));
    dlg->ListItems->setCurrentRow(1);
    // Moving the current row up by one brings ActionAbout to the front.
    dlg->MoveSelected(-1);
    EXPECT_EQ(items().value(0), QStringLiteral("ActionAbout"));
    // The separator goes in after row 0, which is now ActionAbout.
    dlg->AddSeparator();
    EXPECT_EQ(items().value(1), QStringLiteral("-"));
    // Two removals at row 0 take out ActionAbout and then the separator, leaving the designed
    // layout.
    dlg->ListItems->setCurrentRow(0);
    dlg->RemoveSelected();
    dlg->ListItems->setCurrentRow(0);
    dlg->RemoveSelected();
    EXPECT_EQ(items().size(), before);
    EXPECT_EQ(items(), DesignedToolBarItems());
    // The search panel stays at the end of the tool bar.
    EXPECT_EQ(bar->widgetForAction(bar->actions().last()), static_cast<QWidget*>(form.Panes.SplitterIncSearch));
    dlg->close();
}
