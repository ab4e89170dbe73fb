#pragma once
// The one table of the main window's actions. Menus, tool bars, pop-up menus
// and the shortcut editor are all made from it: each entry becomes one QAction
// named after the entry, and every place that shows a command refers to it by
// that name.
//
// An action starts disabled. The theme that implements its command binds a
// handler to it by name (TMainActions::Bind), which enables it; an action that
// no theme binds stays visible and disabled.
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class QAction;

struct TActionDef {
    const char* Name;        // "ActionSave"
    const char* Category;    // "[ファイル]"
    const char* Caption;     // "変更を保存する(&S)"
    const char* Hint;        // status-bar text; may be empty
    const char* ShortCut;    // built-in shortcut in portable text ("Ctrl+S"), empty for none
    const char* Secondary;   // a second built-in shortcut, empty for none
    const char* Icon;        // freedesktop icon name, empty for none
    int HelpContext;
    bool Checkable;
    int Tag;
};

// Every action of the main window, in the order of the action list.
const QList<TActionDef>& MainActionDefs();
// The definition of a name, or null.
const TActionDef* FindActionDef(const QString& name);

// A command handler. `sender` is the action (or menu) that ran the command, or
// null when program code runs it to apply the current state.
using TActionHandler = std::function<void(QObject* sender)>;

class TMainActions {
public:
    // Creates one QAction per definition, owned by `owner`.
    explicit TMainActions(QObject* owner);

    QAction* Action(const QString& name) const;
    // Every action in table order.
    const QList<QAction*>& All() const { return FAll; }

    // Makes `handler` the action's command and enables the action. Raises
    // Exception for a name that is not in the table.
    void Bind(const QString& name, const TActionHandler& handler);
    bool IsBound(const QString& name) const { return FHandlers.contains(name) || FToggles.contains(name); }
    // Enables a check item whose checked state is the whole of its behaviour
    // (a switch other code reads); `changed` runs after each toggle when given.
    void EnableToggle(const QString& name, const std::function<void(bool checked)>& changed = {});
    // Runs the command as program code does (sender null) or as a click does.
    // Does nothing for an unbound action.
    void Execute(const QString& name, QObject* sender = nullptr) const;

    // The action's Tag (the table's value until changed at run time).
    static int Tag(const QAction* action);
    static void SetTag(QAction* action, int tag);
    static int HelpContext(const QAction* action);
    static QString Category(const QAction* action);

private:
    QList<QAction*> FAll;
    QHash<QString, QAction*> FByName;
    QHash<QString, TActionHandler> FHandlers;
    QSet<QString> FToggles;
};
