/*
 * Tests the shortcut codes: conversion between texts such as Ctrl+S, numeric codes and Qt key
 * combinations, the list of key texts offered for assignment, the rules that change codes read
 * from older settings, and reading and writing a section of named codes. In every case listed, a
 * code holds the key in its low byte, with Shift, Ctrl and Alt as the bits 0x2000, 0x4000 and
 * 0x8000. For example, Ctrl+S is 0x4000 + 0x53 = 16467.
 */
#include "platform/memini.h"
#include "platform/stringlist.h"
#include "settings/shortcutcodes.h"
#include "settings/shortcutstore.h"

#include <QKeyCombination>
#include <gtest/gtest.h>

namespace {

TMemIniFile iniOf(const QStringList& lines)
{
    TMemIniFile ini(QStringLiteral("/nonexistent/orvandelle-shortcuts.ini"));
    TStringList l;
    for (const QString& s : lines) l.Add(s);
    ini.SetStrings(l);
    return ini;
}

} // namespace

TEST(ShortCutCodes, TextsAndCodes)
{
    struct Case {
        const char* text;
        TShortCut code;
    };
    const Case cases[] = {
        {"Ctrl+S", 16467},        {"Ctrl+Alt+C", 49219},   {"Shift+Ctrl+Left", 24613}, {"Alt+Right", 32807},
        {"Shift+F3", 8306},       {"F3", 114},             {"Alt+W", 32855},           {"Del", 0x2E},
        {"Shift+Alt+BkSp", 0xA008}, {"F24", 0x87},         {"Num 5", 0x65},            {"Ctrl+PgDn", 0x4022},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToShortCut(QLatin1String(c.text)), c.code) << c.text;
        EXPECT_EQ(ShortCutToText(c.code), QLatin1String(c.text)) << c.text;
    }
    // Code 0 means no shortcut and prints as an empty text.
    EXPECT_EQ(ShortCutToText(0), QString());
}

TEST(ShortCutCodes, ParsingTakesPrefixesInAnyOrderAndCase)
{
    EXPECT_EQ(TextToShortCut(QStringLiteral("ctrl+s")), 16467);
    // A leading ^ is read as Ctrl.
    EXPECT_EQ(TextToShortCut(QStringLiteral("^S")), 16467);
    EXPECT_EQ(TextToShortCut(QStringLiteral("alt+CTRL+shift+z")), scShift | scCtrl | scAlt | 'Z');
    EXPECT_EQ(TextToShortCut(QStringLiteral("pgup")), 0x21);
    // Nothing or no key after the prefixes, and words that name no key, give 0.
    for (const char* t : {"", "Ctrl+", "Shift+Ctrl+", "Hello", "Ctrl+SS", "(なし)", "Ctrl S"})
        EXPECT_EQ(TextToShortCut(QString::fromUtf8(t)), 0) << t;
}

TEST(ShortCutCodes, QtKeysBothWays)
{
    const auto combo = [](Qt::KeyboardModifiers m, Qt::Key k) { return QKeyCombination(m, k).toCombined(); };
    EXPECT_EQ(ShortCutToQtKey(16467), combo(Qt::ControlModifier, Qt::Key_S));
    EXPECT_EQ(ShortCutToQtKey(24613), combo(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_Left));
    EXPECT_EQ(ShortCutToQtKey(0x65), combo(Qt::KeypadModifier, Qt::Key_5));
    EXPECT_EQ(ShortCutToQtKey(0), 0);
    EXPECT_EQ(ShortCutToQtKey(0x07), 0);   // no such key

    EXPECT_EQ(QtKeyToShortCut(combo(Qt::ControlModifier | Qt::AltModifier, Qt::Key_C)), 49219);
    // Qt reports Shift+Tab as Backtab, which maps back to Shift with the Tab code 0x09. Keypad
    // keys keep their own code only where the shortcut codes have one, so keypad Enter is plain
    // Enter while keypad minus differs from the main minus.
    EXPECT_EQ(QtKeyToShortCut(combo(Qt::NoModifier, Qt::Key_Backtab)), scShift | 0x09);
    EXPECT_EQ(QtKeyToShortCut(combo(Qt::KeypadModifier, Qt::Key_Enter)), 0x0D);
    EXPECT_EQ(QtKeyToShortCut(combo(Qt::KeypadModifier, Qt::Key_Minus)), 0x6D);
    EXPECT_EQ(QtKeyToShortCut(combo(Qt::NoModifier, Qt::Key_Minus)), 0xBD);
    EXPECT_EQ(QtKeyToShortCut(combo(Qt::MetaModifier, Qt::Key_S)), 0);   // no code has Meta
    EXPECT_EQ(QtKeyToShortCut(combo(Qt::NoModifier, Qt::Key_Exclam)), 0);
    // Each code here survives the trip to a Qt combination and back unchanged.
    for (int c : {16467, 24613, 0x65, 114, 0xA008, 0xBA})
        EXPECT_EQ(QtKeyToShortCut(ShortCutToQtKey(TShortCut(c))), c) << c;
}

TEST(ShortCutStore, OfferedKeys)
{
    const QStringList all = AllKeyTexts();
    ASSERT_EQ(all.size(), 187);
    EXPECT_EQ(all.first(), QString::fromUtf16(u"(なし)"));
    EXPECT_EQ(all[1], QStringLiteral("Ctrl+A"));
    EXPECT_EQ(all[27], QStringLiteral("Ctrl+Alt+A"));
    EXPECT_EQ(all.last(), QStringLiteral("Shift+Alt+BkSp"));
    // Every offered text but the first parses to a code that prints back as the same text.
    for (const QString& t : all.mid(1)) EXPECT_EQ(ShortCutToText(TextToShortCut(t)), t) << t.toStdString();

    // Used primary keys and secondary texts (any case) are not offered; "(なし)" always is.
    const QStringList free = FreeKeyTexts(all, {16467, 0, 8306}, {QStringLiteral("shift+ctrl+z")});
    EXPECT_EQ(free.size(), 184);
    EXPECT_EQ(free.first(), kNoShortCutText);
    for (const char* gone : {"Ctrl+S", "Shift+F3", "Shift+Ctrl+Z"}) EXPECT_FALSE(free.contains(QLatin1String(gone)));
    EXPECT_TRUE(free.contains(QStringLiteral("Ctrl+D")));
}

TEST(ShortCutStore, CarryOverRules)
{
    struct Case {
        const char* name;
        TShortCut read;
        const char* version;
        TShortCut result;
    };
    // Ctrl+Down and Ctrl+Up are dropped whatever the name or version; the other cases depend on
    // the name and on the stored version. ActionAddTabAfter gets 16468 from 1.1.2 but not from
    // 1.1.3, 1.2 or no version. Alt+Left on ActionTabMoveLeft becomes Shift+Ctrl+Left from 1.3.2
    // but not from 1.3.3, and Alt+Right on ActionTabMoveRight changes at 1.0. ActionEditCell gets
    // 16453 only when no version is given.
    const Case cases[] = {
        {"ActionSave", 16424, "", 0},              // Ctrl+Down under any name
        {"ActionFind", 16422, "1.3.7", 0},         // Ctrl+Up
        {"ActionAddTabAfter", 0, "1.1.2", 16468},
        {"ActionAddTabAfter", 0, "1.1.3", 0},
        {"ActionAddTabAfter", 0, "1.2", 0},
        {"ActionAddTabAfter", 0, "", 0},           // no version: the running program's, not older
        {"ActionTabMoveLeft", 32805, "1.3.2", 24613},
        {"ActionTabMoveLeft", 32805, "1.3.3", 32805},
        {"ActionTabMoveRight", 32807, "1.0", 24615},
        {"ActionTabMoveRight", 32805, "1.0", 32805},
        {"ActionEditCell", 0, "", 16453},
        {"ActionEditCell", 0, "1.0", 0},
        {"actionEditCell", 0, "", 0},              // names compare exactly
        {"ActionSave", 16467, "1.0", 16467},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MigrateShortCut(QLatin1String(c.name), c.read, QLatin1String(c.version)), c.result)
            << c.name << " " << c.read << " " << c.version;
}

TEST(ShortCutStore, ReadAndWriteSections)
{
    // The version for the carry-over comes from the Infomation section, here 1.3.2. Codes are read
    // in decimal as well as with a 0x prefix.
    TMemIniFile ini = iniOf({"[Infomation]", "Version=1.3.2", "[ShortCut]", "ActionSave=0", "ActionFind=x",
                             "ActionCopy=0x14043", "ActionTabMoveLeft=32805", "ActionFill=16424"});
    QList<TShortCutItem> items = {{"ActionSave", 16467}, {"ActionFind", 16454}, {"ActionCopy", 16451},
                                  {"ActionTabMoveLeft", 24613}, {"ActionFill", 16452}, {"ActionRedo", 16473}};
    ReadShortCuts(ini, kSectionShortCut, items);
    const QList<TShortCutItem> expected = {
        {"ActionSave", 0},             // stored "no shortcut"
        {"ActionFind", 16454},         // unreadable: unchanged
        {"ActionCopy", 0x4043},        // low 16 bits
        {"ActionTabMoveLeft", 24613},  // carried over from 1.3.2
        {"ActionFill", 0},             // Ctrl+Down dropped
        {"ActionRedo", 16473},         // missing: unchanged
    };
    EXPECT_EQ(items, expected);

    TMemIniFile out = iniOf({});
    WriteShortCuts(out, kSectionShortCutOriginal, expected);
    // Codes are written in decimal, and a stored 0 is written rather than left out.
    EXPECT_EQ(out.ReadString(kSectionShortCutOriginal, QStringLiteral("ActionCopy"), QString()), QStringLiteral("16451"));
    EXPECT_EQ(out.ReadString(kSectionShortCutOriginal, QStringLiteral("ActionSave"), QString()), QStringLiteral("0"));
    QList<TShortCutItem> back = expected;
    // Every code is set to 1 first, so equality shows that each one was read back from the written
    // section.
    for (TShortCutItem& i : back) i.Code = 1;
    ReadShortCuts(out, kSectionShortCutOriginal, back);
    EXPECT_EQ(back, expected);
}
