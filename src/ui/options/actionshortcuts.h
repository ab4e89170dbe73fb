#pragma once
// The shortcut code of each main-window action. An action's primary shortcut
// is its code (kept on the action; until set, the built-in one of the action
// table); its secondary shortcuts are the action table's and never change.
// The keys a QAction answers to are made from these: when several actions
// carry one key, the first action in the table's order gets it, as the key
// goes to the first command that has it.
#include "settings/shortcutstore.h"

#include <QList>
#include <QStringList>

class QAction;

TShortCut ActionShortCut(const QAction* action);
void SetActionShortCut(QAction* action, TShortCut code);
// The built-in primary shortcut of the action table (0 for none).
TShortCut BuiltInShortCut(const QAction* action);
// The secondary shortcuts as texts ("Shift+Ctrl+Z").
QStringList ActionSecondaryShortCuts(const QAction* action);

QList<TShortCutItem> ShortCutItemsOf(const QList<QAction*>& actions);
// Sets the codes of the named actions, then their keys.
void SetShortCutItems(const QList<QAction*>& actions, const QList<TShortCutItem>& items);
// Gives every action the keys of its codes (QAction::setShortcuts).
void ApplyActionShortCuts(const QList<QAction*>& actions);

class TMemIniFile;
// Start of the run: records the built-in shortcuts in section
// "ShortCut_orignal", then applies the stored ones of section "ShortCut".
void StartActionShortCuts(TMemIniFile& ini, const QList<QAction*>& actions);
// End of the run: drops the built-in set and stores every action's code.
void StoreActionShortCuts(TMemIniFile& ini, const QList<QAction*>& actions);
