#pragma once
// The keyboard shortcuts of the main window's commands in the settings file:
// section "ShortCut" holds every command's shortcut code under the command's
// name (0 for none); section "ShortCut_orignal" holds the built-in codes while
// the program runs, for going back to them. Reading applies the rules that
// carry shortcuts of older versions over. Also the keys the shortcut editor
// offers.
#include "settings/shortcutcodes.h"

#include <QList>
#include <QString>
#include <QStringList>

class TMemIniFile;

inline const QString kSectionShortCut = QStringLiteral("ShortCut");
inline const QString kSectionShortCutOriginal = QStringLiteral("ShortCut_orignal");
// The offered entry that stands for "no shortcut".
inline const QString kNoShortCutText = QString::fromUtf16(u"(なし)");

struct TShortCutItem {
    QString Name;         // the command's name, "ActionSave"
    TShortCut Code = 0;   // its shortcut
    bool operator==(const TShortCutItem&) const = default;
};

// Writes every item's code under its name.
void WriteShortCuts(TMemIniFile& ini, const QString& section, const QList<TShortCutItem>& items);
// Reads every item's code from the section (a missing or unreadable value
// keeps the item's code; only the low 16 bits of a value count), then applies
// the carry-over rules with the settings version of section "Infomation".
void ReadShortCuts(const TMemIniFile& ini, const QString& section, QList<TShortCutItem>& items);
// The carry-over rules for one value read; `settingsVersion` is the version
// that last wrote the settings file (empty when unknown).
TShortCut MigrateShortCut(const QString& name, TShortCut read, const QString& settingsVersion);

// Every key the editor can offer, "(なし)" first.
QStringList AllKeyTexts();
// `all` without the texts of `used` codes and without `secondary` texts
// (whole texts compared ignoring case); "(なし)" stays.
QStringList FreeKeyTexts(const QStringList& all, const QList<TShortCut>& used, const QStringList& secondary);
