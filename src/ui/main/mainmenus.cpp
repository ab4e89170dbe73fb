/*
 * Builds the menu bar and the pop-up menus from flat lists of item strings, looking up each action
 * by name in the action table. mainMenuItems is built once; BuildMainMenus splits it at each
 * top-level "+" into one menu body and hands that body to fillMenu. fillMenu walks the items with
 * a stack of open menus, so "+" and "." must stay balanced. Every top-level menu, submenu and
 * pop-up menu is recorded in menus.Menus under its name, which is how other code finds them. The
 * conversion submenus come from one generator, and a name suffix keeps each copy's key distinct.
 */
#include "ui/main/mainmenus.h"

#include "ui/main/actiontable.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// Menu items in a compact form: an action name; "-" a separator;
// "+Name|Caption" opens a submenu named Name, "." closes it; "!MLastFolders"
// places the check item of that name.
using TMenuItems = QStringList;

// Sixteen reopen entries, ActionReOpen0 to ActionReOpenF, are followed by a separator and the two
// history-deletion entries. The same list fills both the MReOpen submenu and the
// PopupActionBarReOpen pop-up, so each of these actions appears in both menus.
QStringList reopenItems()
{
    QStringList items;
    for (const char* c : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"})
        items << QStringLiteral("ActionReOpen") + QLatin1String(c);
    items << QStringLiteral("-") << QStringLiteral("ActionDelHistoryDeadlink") << QStringLiteral("ActionDelHistoryAll");
    return items;
}

// For example, numbered("ActionUserReplace", 9) yields ActionUserReplace0 through
// ActionUserReplace8; a count of 0 yields an empty list.
QStringList numbered(const QString& base, int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i) items << base + QString::number(i);
    return items;
}

// The conversion submenus, shared by the main menu and the two pop-up menus;
// `suffix` makes their names unique ("" in the main menu).
QStringList conversionItems(const QString& suffix, const QString& scriptMenu)
{
    // Every submenu here opens with "+" and closes with its own ".". The list is therefore
    // balanced and can be placed inside another submenu without disturbing the enclosing nesting.
    QStringList items;
    // The suffix goes into each submenu name: with "2" the names become MTrack2, MGenre2,
    // MFileTime2, MCharKind2 and MReplace2. With "" they are MTrack and so on, which keeps each
    // copy's key in menus.Menus distinct.
    items << QStringLiteral("+MTrack%1|トラック番号(&N)").arg(suffix) << QStringLiteral("ActionTRCKXX")
          << QStringLiteral("ActionTRCKslashXX") << QStringLiteral("-") << QStringLiteral("ActionTRCKthru")
          << QStringLiteral("ActionTRCKautoXX") << QStringLiteral(".");
    items << QStringLiteral("+MGenre%1|ジャンル(&G)").arg(suffix) << QStringLiteral("ActionGenreStr")
          << QStringLiteral("ActionGenreNum") << QStringLiteral(".");
    items << QStringLiteral("+MFileTime%1|ファイル日時(&T)").arg(suffix) << QStringLiteral("ActionMTime")
          << QStringLiteral("ActionCTime") << QStringLiteral(".");
    items << QStringLiteral("+MCharKind%1|文字種変換(&K)").arg(suffix) << QStringLiteral("ActionToUpper")
          << QStringLiteral("ActionToLower") << QStringLiteral("ActionToUpperFirst") << QStringLiteral("-")
          << QStringLiteral("ActionToZen") << QStringLiteral("ActionToHan") << QStringLiteral("ActionToHanABC")
          << QStringLiteral("ActionToZenKata") << QStringLiteral("-") << QStringLiteral("ActionToKata")
          << QStringLiteral("ActionToHira") << QStringLiteral(".");
    items << QStringLiteral("+MReplace%1|よく使う置換(&R)").arg(suffix) << QStringLiteral("ActionSwapprefix")
          << QStringLiteral("ActionStripprefix") << QStringLiteral("ActionDeleteKakko")
          << QStringLiteral("ActionSlashSpace") << QStringLiteral("ActionDayStr") << QStringLiteral("-")
          << numbered(QStringLiteral("ActionUserReplace"), 9) << QStringLiteral(".");
    // The script submenu takes its whole name from the caller instead of the suffix: "MScript" in
    // the main menu, "ScriptReplace2" and "ScriptReplace3" in the pop-ups.
    items << QStringLiteral("+%1|スクリプト置換(&S)").arg(scriptMenu)
          << numbered(QStringLiteral("ActionScriptReplace"), 10) << QStringLiteral(".");
    return items;
}

const TMenuItems& mainMenuItems()
{
    // A function-local static is initialised once, on the first call; later calls return the same
    // list.
    static const TMenuItems items = [] {
        QStringList m;
        // The MReOpen submenu is nested inside MFile and closed by its own "." before
        // "!MLastFolders". The check item therefore lands in MFile, directly below the reopen
        // submenu.
        m << QStringLiteral("+MFile|ファイル(&F)") << QStringLiteral("ActionOpenFolder") << QStringLiteral("ActionOpenFiles")
          << QStringLiteral("+MReOpen|開き直す(&R)") << reopenItems() << QStringLiteral(".")
          << QStringLiteral("!MLastFolders") << QStringLiteral("-") << QStringLiteral("ActionSave")
          << QStringLiteral("ActionSaveSelected") << QStringLiteral("-") << QStringLiteral("ActionReLoad")
          << QStringLiteral("ActionClose") << QStringLiteral("ActionEditCancel") << QStringLiteral("ActionDeleteFile")
          << QStringLiteral("-") << QStringLiteral("ActionCopyFullpath") << QStringLiteral("ActionPlay")
          << QStringLiteral("-") << QStringLiteral("ActionExit") << QStringLiteral(".");
        m << QStringLiteral("+MEdit|編集(&E)") << QStringLiteral("ActionUndo") << QStringLiteral("ActionRedo")
          << QStringLiteral("-") << QStringLiteral("ActionCut") << QStringLiteral("ActionCopy")
          << QStringLiteral("ActionCopyWithFixed") << QStringLiteral("ActionPaste") << QStringLiteral("-")
          << QStringLiteral("ActionSelectAll") << QStringLiteral("ActionSelectAlbum") << QStringLiteral("ActionFill")
          << QStringLiteral("-") << QStringLiteral("ActionEditCell") << QStringLiteral("ActionGoWWW")
          << QStringLiteral(".");
        m << QStringLiteral("+MSearch|検索(&S)") << QStringLiteral("ActionFind") << QStringLiteral("ActionReplace")
          << QStringLiteral("-") << QStringLiteral("ActionFindNext") << QStringLiteral("ActionFindPrev")
          << QStringLiteral(".");
        m << QStringLiteral("+MView|表示(&V)") << QStringLiteral("ActionShowHeader") << QStringLiteral("ActionShowPicture")
          << QStringLiteral("ActionShowInfo") << QStringLiteral("ActionEditModified") << QStringLiteral("-")
          << QStringLiteral("ActionViewBack") << QStringLiteral("ActionViewFwd") << QStringLiteral("-")
          << QStringLiteral("ActionTagSelect") << QStringLiteral("ActionRepaint") << QStringLiteral("ActionAutoRowHeight")
          << QStringLiteral("ActionAutoColSizeAll") << QStringLiteral("ActionAutoExistCols") << QStringLiteral("-")
          << QStringLiteral("ActionFont") << QStringLiteral("ActionTreeFont") << QStringLiteral("ActionFonuSizeUp")
          << QStringLiteral("ActionFonuSizeDown") << QStringLiteral("-") << QStringLiteral("ActionTreeCollapse")
          << QStringLiteral("ActionTreeExpand") << QStringLiteral(".");
        m << QStringLiteral("+MConvert|変換(&C)") << conversionItems(QString(), QStringLiteral("MScript"))
          << QStringLiteral("-") << QStringLiteral("ActionFromFilename") << QStringLiteral("ActionToFilename")
          << QStringLiteral("ActionToDirName") << QStringLiteral("ActionUserConvert") << QStringLiteral("-")
          << QStringLiteral("ActionID3v2Conv") << QStringLiteral(".");
        m << QStringLiteral("+MPicture|アートワーク(&A)") << QStringLiteral("ActionPicOpen")
          << QStringLiteral("ActionPicSaveAs") << QStringLiteral("-") << QStringLiteral("ActionPicCopy")
          << QStringLiteral("ActionPicPaste") << QStringLiteral("-") << QStringLiteral("ActionPicModify")
          << QStringLiteral("ActionPicDelete") << QStringLiteral("ActionPicDeleteAll") << QStringLiteral("-")
          << QStringLiteral("ActionPicFwd") << QStringLiteral("ActionPicBwd") << QStringLiteral(".");
        m << QStringLiteral("+MOption|オプション(&O)") << QStringLiteral("ActionOption") << QStringLiteral("ActionTagMap")
          << QStringLiteral("ActionShotCut") << QStringLiteral("-") << QStringLiteral("ActionExtractInfo")
          << QStringLiteral("ActionSortInfo") << QStringLiteral("-") << QStringLiteral("ActionToolbarCustomize")
          << QStringLiteral("ActionInitialActionBars") << QStringLiteral(".");
        m << QStringLiteral("+MHelp|ヘルプ(&H)") << QStringLiteral("ActionHelp") << QStringLiteral("ActionWebHelp")
          << QStringLiteral("ActionGoWeb") << QStringLiteral("-") << QStringLiteral("ActionCheckUpdate")
          << QStringLiteral("-") << QStringLiteral("ActionAbout") << QStringLiteral(".");
        return m;
    }();
    return items;
}

// Name becomes the pop-up's object name and its key in menus.Menus; Items uses the same compact
// form as the main menu.
struct TPopupDef {
    const char* Name;
    QStringList Items;
};

QList<TPopupDef> popupDefs()
{
    // "+MColOnOff" is opened and closed at once, so an empty submenu is registered under that
    // name. In the cell pop-up, the "." that starts the trailing list closes MConvert3 after the
    // conversion items.
    return {
        {"PopupActionBarCell",
         QStringList{QStringLiteral("ActionEditCell"), QStringLiteral("-"), QStringLiteral("ActionUndo"),
                     QStringLiteral("ActionRedo"), QStringLiteral("-"), QStringLiteral("ActionCut"),
                     QStringLiteral("ActionCopy"), QStringLiteral("ActionCopyWithFixed"), QStringLiteral("ActionPaste"),
                     QStringLiteral("-"), QStringLiteral("ActionSelectAll"), QStringLiteral("ActionSelectAlbum"),
                     QStringLiteral("ActionFill"), QStringLiteral("-"), QStringLiteral("+MConvert3|選択範囲の変換(&Z)")}
             << conversionItems(QStringLiteral("3"), QStringLiteral("ScriptReplace3"))
             << QStringList{QStringLiteral("."), QStringLiteral("-"), QStringLiteral("ActionSaveSelected"),
                            QStringLiteral("ActionEditCancel"), QStringLiteral("-"), QStringLiteral("ActionPlay"),
                            QStringLiteral("ActionGoWWW"), QStringLiteral("ActionShowDetail"),
                            QStringLiteral("ActionCopyFullpath"), QStringLiteral("-"), QStringLiteral("ActionDeleteFile")}},
        {"PopupMenuCol",
         QStringList{QStringLiteral("ActionCopy"), QStringLiteral("ActionCopyWithFixed"), QStringLiteral("ActionCut"),
                     QStringLiteral("ActionPaste"), QStringLiteral("-"), QStringLiteral("ActionAutoColSize"),
                     QStringLiteral("ActionAutoColSizeAll"), QStringLiteral("ActionDeleteCol"),
                     QStringLiteral("+MColOnOff|表示フレーム選択(&S)"), QStringLiteral("."),
                     QStringLiteral("ActionAutoExistCols"), QStringLiteral("-"), QStringLiteral("+MConvert2|変換(&C)")}
             << conversionItems(QStringLiteral("2"), QStringLiteral("ScriptReplace2")) << QStringLiteral(".")},
        {"PopupActionBarTree",
         {QStringLiteral("ActionReLoad"), QStringLiteral("ActionClose"), QStringLiteral("-"), QStringLiteral("ActionTreeFwd"),
          QStringLiteral("ActionTreeBwd"), QStringLiteral("-"), QStringLiteral("ActionTreeCollapse"),
          QStringLiteral("ActionTreeExpand")}},
        {"PopupActionBarTab",
         {QStringLiteral("ActionInsertTab"), QStringLiteral("ActionAddTabAfter"), QStringLiteral("ActionDeleteTab"),
          QStringLiteral("ActionRenameTab"), QStringLiteral("-"), QStringLiteral("ActionTabMoveLeft"),
          QStringLiteral("ActionTabMoveRight")}},
        {"PopupActionBarPicture",
         {QStringLiteral("ActionPicOpen"), QStringLiteral("ActionPicSaveAs"), QStringLiteral("-"), QStringLiteral("ActionPicCopy"),
          QStringLiteral("ActionPicPaste"), QStringLiteral("-"), QStringLiteral("ActionPicModify"),
          QStringLiteral("ActionPicDelete"), QStringLiteral("ActionPicDeleteAll"), QStringLiteral("-"),
          QStringLiteral("ActionPicFwd"), QStringLiteral("ActionPicBwd")}},
        {"PopupActionBarReOpen", reopenItems()},
    };
}

void fillMenu(QMenu* root, const QStringList& items, const TMainActions& actions, TMainMenus& menus,
              QWidget* owner)
{
    // The stack starts with the root menu. A "+" pushes the new submenu, so later items go into
    // it, and a "." pops it, sending items back to the enclosing menu.
    QList<QMenu*> stack{root};
    for (const QString& item : items) {
        QMenu* cur = stack.last();
        if (item == QLatin1String("-")) {
            cur->addSeparator();
        } else if (item == QLatin1String(".")) {
            stack.removeLast();
        } else if (item.startsWith(QLatin1Char('+'))) {
            // The name lies between '+' and the first '|', and the caption is everything after
            // that '|'. For "+MTrack2|…" the name is MTrack2; since section with no end index
            // keeps all remaining fields, a caption containing '|' stays whole.
            const QString name = item.mid(1).section(QLatin1Char('|'), 0, 0);
            const QString caption = item.section(QLatin1Char('|'), 1);
            QMenu* sub = cur ? cur->addMenu(caption) : new QMenu(caption, owner);
            sub->setObjectName(name);
            // QHash::insert replaces an earlier menu stored under the same name, which is why the
            // conversion copies carry different suffixes.
            menus.Menus.insert(name, sub);
            stack.append(sub);
        } else if (item == QLatin1String("!MLastFolders")) {
            // The check item is a new action made by the menu, starting checked, rather than one
            // taken from the action table. A second "!MLastFolders" would overwrite the stored
            // pointer.
            menus.MLastFolders = cur->addAction(QStringLiteral("起動時に前回終了時のフォルダーを開く(&L)"));
            menus.MLastFolders->setObjectName(QStringLiteral("MLastFolders"));
            menus.MLastFolders->setCheckable(true);
            menus.MLastFolders->setChecked(true);
        } else if (QAction* a = actions.Action(item)) {
            cur->addAction(a);
        }
    }
}

} // namespace

void BuildMainMenus(QMainWindow& window, const TMainActions& actions, TMainMenus& menus)
{
    QMenuBar* bar = window.menuBar();
    bar->setObjectName(QStringLiteral("JvMainMenu1"));
    // Top-level menus are opened from the menu bar.
    QList<QMenu*> stack;
    const QStringList& items = mainMenuItems();
    QStringList pending;
    // Only "+" items start a top-level menu. Anything between one top-level closing "." and the
    // next "+" is skipped.
    for (int i = 0; i < items.size(); ++i) {
        const QString& item = items[i];
        if (!item.startsWith(QLatin1Char('+'))) continue;
        // Collect the items of this top-level menu up to its closing ".".
        int depth = 0;
        QStringList body;
        int j = i + 1;
        // Nested "+" raise the depth and each nested "." lowers it, and both are kept in the body
        // so fillMenu can rebuild the nesting. For MFile, "+MReOpen" makes the depth 1, and its
        // "." brings it back to 0 and is kept; the next "." at depth 0 ends the body.
        for (; j < items.size(); ++j) {
            if (items[j].startsWith(QLatin1Char('+'))) ++depth;
            if (items[j] == QLatin1String(".")) {
                if (depth == 0) break;
                --depth;
            }
            body << items[j];
        }
        const QString name = item.mid(1).section(QLatin1Char('|'), 0, 0);
        QMenu* menu = bar->addMenu(item.section(QLatin1Char('|'), 1));
        menu->setObjectName(name);
        menus.Menus.insert(name, menu);
        fillMenu(menu, body, actions, menus, &window);
        // Setting i to the closing "." makes the loop's ++i resume at the item after it, normally
        // the next top-level "+".
        i = j;
    }
    // The pop-ups are parented to the window but not attached to anything here. They are found by
    // name, as DecorateToolBar does when it hangs PopupActionBarReOpen on the open-folder button.
    for (const TPopupDef& p : popupDefs()) {
        auto* popup = new QMenu(&window);
        popup->setObjectName(QLatin1String(p.Name));
        menus.Menus.insert(QLatin1String(p.Name), popup);
        fillMenu(popup, p.Items, actions, menus, &window);
    }
}

// Only action names and "-" are used, with no submenus. DesignedToolBarLayout serialises this list
// as the main tool bar's designed layout.
QStringList DesignedToolBarItems()
{
    return {QStringLiteral("ActionOpenFolder"), QStringLiteral("ActionOpenFiles"), QStringLiteral("ActionSave"),
            QStringLiteral("-"), QStringLiteral("ActionUndo"), QStringLiteral("ActionRedo"), QStringLiteral("-"),
            QStringLiteral("ActionCut"), QStringLiteral("ActionCopy"), QStringLiteral("ActionPaste"),
            QStringLiteral("-"), QStringLiteral("ActionFind"), QStringLiteral("ActionReplace"), QStringLiteral("-"),
            QStringLiteral("ActionViewBack"), QStringLiteral("ActionViewFwd"), QStringLiteral("ActionEditModified"),
            QStringLiteral("-"), QStringLiteral("ActionShowHeader"), QStringLiteral("ActionShowPicture"),
            QStringLiteral("ActionTagSelect"), QStringLiteral("-"), QStringLiteral("ActionOption")};
}
