#pragma once
// The main menu, the pop-up menus and the designed tool bar, made from the
// action table by action name. Submenus and pop-up menus are found by their
// names ("MFile", "MReOpen", "PopupActionBarCell", ...).
#include <QHash>
#include <QString>
#include <QStringList>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class TMainActions;

struct TMainMenus {
    QHash<QString, QMenu*> Menus;
    // "起動時に前回終了時のフォルダーを開く(&L)": a check item of its own, not an action.
    QAction* MLastFolders = nullptr;

    QMenu* Menu(const QString& name) const { return Menus.value(name); }
};

// Builds the main menu and the pop-up menus of `window`.
void BuildMainMenus(QMainWindow& window, const TMainActions& actions, TMainMenus& menus);

// The designed items of the main tool bar: action names, "-" for a separator.
QStringList DesignedToolBarItems();
