// The options theme in the main window: the two commands, what OK applies, the
// stored shortcuts at start and everything written at the end of the run.
#include "platform/memini.h"
#include "settings/optionstore.h"
#include "settings/shortcutstore.h"
#include "tag/mp4/writerlimit.h"
#include "ui/main/formmain.h"
#include "ui/options/optiondlg.h"
#include "ui/options/optionstheme.h"
#include "ui/options/shortcuteditdlg.h"
#include "ui/support/formmainenv.h"
#include "controls/vkstrgrid.h"

#include <QAction>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

TEST(OptionsTheme, OkInTheOptionDialogIsAppliedToTheWindow)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    ASSERT_TRUE(form.Action("ActionOption")->isEnabled());
    ASSERT_TRUE(form.Action("ActionShotCut")->isEnabled());
    // Emptying the genre list first lets the last check show that OK fills it again, not that it
    // was left over from start-up.
    form.GenreList.clear();
    bool shown = false;
    // The option dialog is modal, so the steps inside it are queued with a zero-delay timer that
    // runs once the trigger's event loop starts, and the checks after the trigger run only after
    // OK has closed it.
    QTimer::singleShot(0, &form, [&] {
        TOptionDlg* d = OptionDlgOf(form);
        shown = d->isVisible();
        d->JvSpinEditOverwriteMax->setValue(5);
        // Row 4 of the grid, search text in column 0 and replacement in column 1, is the one the
        // third user-replace command is built from, as the check on ActionUserReplace3 shows.
        d->StrGridUserReplace->SetCells(0, 4, "feat.");
        d->StrGridUserReplace->SetCells(1, 4, "ft.");
        d->ButtonOK->click();
    });
    form.Action("ActionOption")->trigger();
    EXPECT_TRUE(shown);
    // OK sets the same overwrite maximum in two places: the MP4 writer limit and the settings held
    // in memory.
    EXPECT_EQ(GetMP4WriterLimit(), 5);
    EXPECT_EQ(SettingsIni().ReadInteger("option", "WriteCountMax", 0), 5);
    EXPECT_EQ(form.Action("ActionUserReplace3")->text(), QString::fromUtf16(u"&3 「feat.」を「ft.」に置換"));
    EXPECT_TRUE(form.Action("ActionUserReplace3")->isVisible());
    EXPECT_FALSE(form.GenreList.isEmpty());   // the genre choices are read again after OK

    // Destroy ends the run, and the settings file is written then, so the checks below read it
    // from disk with its CRLF line ends.
    env.Destroy();
    const QString ini = QString::fromUtf8(ReadAll(env.IniPath));
    EXPECT_TRUE(ini.contains("WriteCountMax=5"));
    EXPECT_TRUE(ini.contains("LastPageIdx="));
    EXPECT_TRUE(ini.contains(QString::fromUtf16(u"delimiter=⏎")));
    EXPECT_TRUE(ini.contains("[ShortCut]\r\n"));
    EXPECT_TRUE(ini.contains("ActionSave=16467\r\n"));
    // The section holding the built-in keys while the program runs is dropped before the file is
    // written.
    EXPECT_FALSE(ini.contains("ShortCut_orignal"));
}

TEST(OptionsTheme, StoredShortcutsTakeEffectAtStartAndChangesAreStoredAtTheEnd)
{
    const QByteArray stored = "[ShortCut]\r\nActionFind=16459\r\n[option]\r\ndelimiter=ab\r\n";
    FormMainEnv env(&stored);
    TFormMain& form = env.Create();
    EXPECT_EQ(form.Action("ActionFind")->shortcut(), QKeySequence("Ctrl+K"));
    // At start the built-in keys are kept in their own section of the settings, apart from the
    // stored ones.
    EXPECT_EQ(SettingsIni().ReadInteger(kSectionShortCutOriginal, "ActionFind", 0), 16454);
    bool shown = false;
    QTimer::singleShot(0, &form, [&] {
        TShortCutEditDlg* d = ShortCutEditDlgOf(form);
        shown = d->isVisible();
        // The close box, unlike Cancel, keeps what was changed.
        d->close();   // the close box
    });
    form.Action("ActionShotCut")->trigger();
    EXPECT_TRUE(shown);
    env.Destroy();
    const QString ini = QString::fromUtf8(ReadAll(env.IniPath));
    EXPECT_TRUE(ini.contains("ActionFind=16459\r\n"));
    // ActionCopy has no line in the stored file, yet it is written at the end with its built-in
    // key.
    EXPECT_TRUE(ini.contains("ActionCopy=16451\r\n"));
    // The dialog was never shown: the delimiter is stored as it would have shown it.
    EXPECT_TRUE(ini.contains("delimiter=a\r\n"));
}

TEST(OptionsTheme, SettingsWithBothExcludingOptionsOnAreToldAtStart)
{
    const QByteArray stored = "[option]\r\neditMTIME=1\r\nUseHistory=1\r\n";
    FormMainEnv env(&stored);
    // The notice comes while the environment is set up, before any Create, and only once;
    // EditMTIME is the option turned off.
    ASSERT_EQ(env.Asked.size(), 1);
    EXPECT_EQ(env.Asked[0].text, OptionNoticeText(onEditMTIMEDisabled));
    EXPECT_FALSE(CurrentOptions()->EditMTIME);
    EXPECT_TRUE(CurrentOptions()->UseHistory);
}
