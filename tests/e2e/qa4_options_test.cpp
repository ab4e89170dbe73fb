// The options dialog as a user meets it: the defaults at the first start,
// changes made with the keyboard and mouse, their effect at once, and the
// same values back after the program is closed and started again.
#include "qa4env.h"

#include "controls/vkstrgrid.h"
#include "ui/options/optiondlg.h"
#include "ui/options/optionstheme.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace {

// Runs the options command; `inside` runs in the shown dialog, which is then
// closed with OK.
bool WithOptions(E2eWindow& w, const std::function<void(TOptionDlg&)>& inside)
{
    TOptionDlg* d = OptionDlgOf(*w.form);
    const bool shown = WhenShown(d, [&] { w.form->Action("ActionOption")->trigger(); }, [&] {
        inside(*d);
        QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
    });
    w.Activate();
    return shown && !d->isVisible();
}

QString Grid(TVkStrGrid* g)
{
    QStringList rows;
    for (int r = 1; r < g->RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->ColCount(); ++c) cells << g->Cells(c, r);
        rows << cells.join(',');
    }
    return rows.join('|');
}

} // namespace

TEST(Qa4Options, ChangedOptionsActAtOnceAndComeBackAfterARestart)
{
    MixedFormats music({{"Why?", "Band", "1"}, {"b", "Band", "2"}, {"c", "Band", "3"}, {"d", "Band", "4"}});
    FormMainEnv env;
    env.Answer(mrOk);
    QString chars, replaces, script;
    {
        E2eWindow w(env, {music.root});
        ASSERT_TRUE(w.ReadAndShow(music.root, 4));
        ASSERT_TRUE(WithOptions(w, [&](TOptionDlg& d) {
            Grab(&d, "options_first");
            // The defaults of a first start.
            EXPECT_TRUE(Grid(d.StrGridFilenameChar).startsWith("\\,-|/,-|:,-|*,-|?,_|<,(|>,)||,-|\",'"))
                << Grid(d.StrGridFilenameChar).toStdString();
            EXPECT_TRUE(d.JvCheckBoxWordWrap->isChecked());
            EXPECT_EQ(d.MemoScriptReplace->toPlainText().count('\n'), 4);
            // "?" becomes "!" in file names; a user replacement with a regular
            // expression; a script rule line in quotes.
            d.StrGridFilenameChar->SetCells(1, 5, "!");
            d.StrGridUserReplace->SetCells(0, 1, "\\n");
            d.StrGridUserReplace->SetCells(1, 1, " / ");
            d.MemoScriptReplace->setPlainText("[mine]\n\"quoted\"\tQ\t\tkeep the quotes");
            d.JvSpinEditUndoMax->setValue(50);
            d.SetActivePage(opView);
            QApplication::processEvents();
            Grab(&d, "options_view");
            QTest::mouseClick(d.JvCheckBoxWordWrap, Qt::LeftButton, {}, QPoint(8, d.JvCheckBoxWordWrap->height() / 2));
            EXPECT_FALSE(d.JvCheckBoxWordWrap->isChecked());
            chars = Grid(d.StrGridFilenameChar);
            replaces = Grid(d.StrGridUserReplace);
            script = d.MemoScriptReplace->toPlainText();
        }));
        EXPECT_EQ(CurrentOptions()->ReplaceInvalidFileChars("Why?", false), "Why!");
        EXPECT_TRUE(w.form->Action("ActionUserReplace0")->isVisible());
        EXPECT_TRUE(w.form->Action("ActionScriptReplace0")->text().contains("mine"))
            << w.form->Action("ActionScriptReplace0")->text().toStdString();
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }
    const QString ini = QString::fromUtf8(ReadAll(env.IniPath));
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    EXPECT_EQ(CurrentOptions()->ReplaceInvalidFileChars("Why?", false), "Why!");
    ASSERT_TRUE(WithOptions(w, [&](TOptionDlg& d) {
        Grab(&d, "options_again");
        EXPECT_EQ(Grid(d.StrGridFilenameChar), chars);
        EXPECT_EQ(Grid(d.StrGridUserReplace), replaces) << ini.toStdString();
        EXPECT_EQ(d.MemoScriptReplace->toPlainText(), script);
        EXPECT_EQ(d.JvSpinEditUndoMax->value(), 50);
        EXPECT_FALSE(d.JvCheckBoxWordWrap->isChecked()) << ini.toStdString();
    }));
}
