// Pictures of the options dialog and the shortcut editor for a person to look
// at: set ORV_GRAB to a file-name prefix; skipped otherwise.
#include "optionsenv.h"
#include "ui/main/actiontable.h"
#include "ui/options/shortcuteditdlg.h"

#include <QListWidget>
#include <QObject>
#include <QTreeWidget>

// Saves one picture per options page, with an association row, an extension list and FLAC
// line-break entries filled in so those pages show content.
TEST(OptionsLook, GrabsEveryPage)
{
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) GTEST_SKIP();
    const QString prefix = qEnvironmentVariable("ORV_GRAB");
    OptionsEnv e({"[option]", "extension=mp3,flac", "[StrGridAssociate]", "Count=3", "1=,mp3|ogg,Shift,/usr/bin/mpv,%1"});
    TOptionDlg& d = e.Create();
    TOptions o = *CurrentOptions();
    // These entries are not read from the settings lines, so they are set on the published options
    // between Create and Show, before the controls are filled.
    o.CrLfFLAC = {{"COMMENT", true}, {"LYRICS|UNSYNCEDLYRICS", true}, {"DESCRIPTION", false}};
    PublishOptions(o);
    e.Show();
    for (int page = 0; page < kOptionPageCount; ++page) {
        d.SetActivePage(page);
        QApplication::processEvents();
        // Page numbers are zero-padded to two digits, so page 3 saves as options-03.png.
        d.grab().save(prefix + QStringLiteral("options-%1.png").arg(page, 2, 10, QLatin1Char('0')));
    }
}

TEST(OptionsLook, GrabsTheShortcutEditor)
{
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) GTEST_SKIP();
    const QString prefix = qEnvironmentVariable("ORV_GRAB");
    QObject owner;
    TMainActions actions(&owner);
    TMemIniFile ini(QStringLiteral("/nonexistent/shortcuts.ini"));
    TShortCutEditDlg d(actions.All(), [&ini]() -> TMemIniFile& { return ini; });
    d.show();
    QApplication::processEvents();
    // Picks a category and a command row so the picture shows a selection.
    d.ListBoxCategory->setCurrentRow(2);
    d.ListView1->setCurrentItem(d.ListView1->topLevelItem(1));
    QApplication::processEvents();
    d.grab().save(prefix + QStringLiteral("shortcuts.png"));
    // Every command, at the longest name.
    d.ListBoxCategory->setCurrentRow(d.ListBoxCategory->count() - 1);
    QTreeWidgetItem* longest = d.ListView1->topLevelItem(0);
    // Keeps the name with the widest rendered text in the dialog font; a tie keeps the earlier
    // row.
    for (int i = 0; i < d.ListView1->topLevelItemCount(); ++i)
        if (d.fontMetrics().horizontalAdvance(d.ListView1->topLevelItem(i)->text(0)) >
            d.fontMetrics().horizontalAdvance(longest->text(0)))
            longest = d.ListView1->topLevelItem(i);
    d.ListView1->setCurrentItem(longest);
    // Scrolling brings the widest row into view before the picture is taken.
    d.ListView1->scrollToItem(longest);
    QApplication::processEvents();
    d.grab().save(prefix + QStringLiteral("shortcuts_all.png"));
}
