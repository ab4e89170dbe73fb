/*
 * Keeps each main-window action's primary shortcut code as a dynamic property and turns the codes
 * into the keys each action answers to. ActionShortCut falls back to the table's built-in code
 * until SetActionShortCut has stored one. ApplyActionShortCuts gives each key only to the first
 * action, in list order, that asks for it. StartActionShortCuts and StoreActionShortCuts move the
 * codes between the actions and the ini file at the start and end of a run.
 */
#include "ui/options/actionshortcuts.h"

#include "platform/memini.h"
#include "ui/main/actiontable.h"

#include <QAction>
#include <QKeySequence>
#include <QSet>
#include <QVariant>

namespace {

// The name of the dynamic QObject property. Its absence, not a zero value, is what means no code
// has been set.
const char* const kCodeProperty = "ShortCutCode";

TShortCut codeOfText(const char* portable)
{
    if (!portable || !*portable) return 0;
    const QKeySequence seq(QString::fromLatin1(portable), QKeySequence::PortableText);
    // Only the first key combination of a multi-key sequence becomes the code; empty or
    // unparseable text gives 0.
    return seq.isEmpty() ? 0 : QtKeyToShortCut(seq[0].toCombined());
}

} // namespace

TShortCut BuiltInShortCut(const QAction* action)
{
    const TActionDef* def = FindActionDef(action->objectName());
    return def ? codeOfText(def->ShortCut) : 0;
}

TShortCut ActionShortCut(const QAction* action)
{
    const QVariant v = action->property(kCodeProperty);
    // A stored code of 0 stays "no shortcut"; it does not fall back to the built-in one.
    return v.isValid() ? TShortCut(v.toUInt()) : BuiltInShortCut(action);
}

void SetActionShortCut(QAction* action, TShortCut code) { action->setProperty(kCodeProperty, uint(code)); }

QStringList ActionSecondaryShortCuts(const QAction* action)
{
    const TActionDef* def = FindActionDef(action->objectName());
    const TShortCut code = def ? codeOfText(def->Secondary) : 0;
    return code ? QStringList{ShortCutToText(code)} : QStringList();
}

QList<TShortCutItem> ShortCutItemsOf(const QList<QAction*>& actions)
{
    QList<TShortCutItem> items;
    for (const QAction* a : actions) items.append({a->objectName(), ActionShortCut(a)});
    return items;
}

void SetShortCutItems(const QList<QAction*>& actions, const QList<TShortCutItem>& items)
{
    for (const TShortCutItem& item : items)
        for (QAction* a : actions)
            if (a->objectName() == item.Name) SetActionShortCut(a, item.Code);
    ApplyActionShortCuts(actions);
}

void ApplyActionShortCuts(const QList<QAction*>& actions)
{
    QSet<int> taken;
    // Order matters. An action's primary code is tried before its secondaries, and any key an
    // earlier action took is blocked for every later one. If two actions both ask for Ctrl+S, the
    // second gets no key.
    for (QAction* a : actions) {
        QList<QKeySequence> keys;
        QList<TShortCut> codes{ActionShortCut(a)};
        for (const QString& s : ActionSecondaryShortCuts(a)) codes.append(TextToShortCut(s));
        for (TShortCut code : codes) {
            const int key = ShortCutToQtKey(code);
            if (key == 0 || taken.contains(key)) continue;
            taken.insert(key);
            keys.append(QKeySequence(QKeyCombination::fromCombined(key)));
        }
        if (a->shortcuts() != keys) a->setShortcuts(keys);
    }
}

void StartActionShortCuts(TMemIniFile& ini, const QList<QAction*>& actions)
{
    QList<TShortCutItem> items = ShortCutItemsOf(actions);
    // The built-in codes are written to the original section first. The stored codes of the user
    // section are then read into the same list before it is applied.
    WriteShortCuts(ini, kSectionShortCutOriginal, items);
    ReadShortCuts(ini, kSectionShortCut, items);
    SetShortCutItems(actions, items);
}

void StoreActionShortCuts(TMemIniFile& ini, const QList<QAction*>& actions)
{
    ini.EraseSection(kSectionShortCutOriginal);
    WriteShortCuts(ini, kSectionShortCut, ShortCutItemsOf(actions));
}
