// The tag-mapping dialog in the main window, used with keys and the mouse as
// a user would: edits go into a copy, OK puts the copy in effect (the tag
// table's columns and the filter keys follow), Cancel drops it, the settings
// keep what OK accepted; the MP4 box chooser and the freeform editor.
#include "ui/table/tabletestenv.h"

#include "model/frames/frametable.h"
#include "model/frames/mappinghelp.h"
#include "platform/memini.h"
#include "settings/settingsini.h"
#include "ui/tagmap/tagmapdlg.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

void Key(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
    QApplication::processEvents();
}

void Type(QWidget* w, const QString& text)
{
    for (QChar c : text) Key(w, c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(Qt::Key_A), QString(c));
}

void Click(TVkStrGrid* g, int col, int row)
{
    if (g->CellRect(col, row).isEmpty()) {
        g->FocusCell(std::max(col, g->FixedCols()), row, true);   // brings the row into view
        QApplication::processEvents();
    }
    const QPoint pos = g->CellRect(col, row).center();
    QWidget* vp = g->viewport();
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    QApplication::processEvents();
}

struct MapEnv : TableEnv {
    TTagMapDlg* dlg = nullptr;
    TVkStrGrid* g = nullptr;

    MapEnv()
    {
        dlg = &TagMapDlgOf(*form);
        g = dlg->StrGridFrames;
    }

    // Runs the display-options command; `steps` work in the open dialog and
    // end with a button. A dialog the steps left open is cancelled.
    void Run(const std::function<void()>& steps)
    {
        QTimer::singleShot(0, dlg, [this, steps] {
            steps();
            if (dlg->isVisible()) dlg->reject();
            if (dlg->isVisible()) dlg->reject();
        });
        form->Actions->Execute(QStringLiteral("ActionTagSelect"), form->Action(QStringLiteral("ActionTagSelect")));
        QApplication::processEvents();
    }
    int RowOf(const QString& key) const { return dlg->EditedTable()->RowOfFrameId(key); }
    // Types a new text into a cell with the grid's in-place editor.
    void TypeInto(int col, int row, const QString& text)
    {
        g->FocusCell(col, row, true);
        Key(g, Qt::Key_F2);
        QLineEdit* editor = g->InplaceEditor();
        ASSERT_TRUE(editor && editor->isVisible());
        editor->selectAll();
        Type(editor, text);
        Key(editor, Qt::Key_Return);
    }
    void Ok() { dlg->JvFooterBtnOK->click(); }
    void Cancel() { dlg->JvFooterBtnCancel->click(); }
    const TTagFrame* Current(const char* key) const { return CurrentFrameTable()->FindTagFrameById(QLatin1String(key)); }
};

} // namespace

TEST(TagMapDialog, EditsTakeEffectOnOkOnlyAndReachTheSettings)
{
    auto env = std::make_unique<MapEnv>();
    MapEnv& t = *env;
    const auto before = CurrentFrameTable();
    t.Run([&] {
        const int row = t.RowOf("TIT3");
        t.TypeInto(4, row, "Sub title");      // a blank goes into the text, the check box stays
        t.TypeInto(5, row, "SUBT");
        t.TypeInto(5, t.RowOf("TPE3"), "CONDUCTOR");
        EXPECT_EQ(t.g->Cells(4, row), "Sub title");
        EXPECT_EQ(t.g->Cells(0, row), "0");
        t.dlg->JvSpinEditTXXXCount->setValue(20);
        // Nothing is in effect while the dialog is open.
        EXPECT_EQ(CurrentFrameTable(), before);
        EXPECT_EQ(t.Current("TIT3")->Description, "SubTitle");
        t.Ok();
    });
    EXPECT_FALSE(t.dlg->isVisible());
    ASSERT_NE(CurrentFrameTable(), before);
    const TTagFrame* sub = t.Current("TIT3");
    EXPECT_EQ(sub->Description, "Sub title");
    EXPECT_EQ(sub->FlacName, "SUBT");
    EXPECT_EQ(CurrentFrameTable()->FindTagFrameByFormatName(CurrentFrameTable()->FlacFrameList, "subt"), sub);
    EXPECT_EQ(CurrentFrameTable()->CountTXXX, 20);
    EXPECT_EQ(before->FindTagFrameById("TIT3")->FlacName, "SUBTITLE");   // the old table is untouched

    // Cancel drops what was typed, a description included.
    const auto accepted = CurrentFrameTable();
    t.Run([&] {
        t.TypeInto(4, t.RowOf("TIT3"), "Dropped");
        t.TypeInto(5, t.RowOf("TIT3"), "DROPPED");
        t.Cancel();
    });
    EXPECT_EQ(CurrentFrameTable(), accepted);
    EXPECT_EQ(t.Current("TIT3")->Description, "Sub title");
    EXPECT_EQ(t.Current("TIT3")->FlacName, "SUBT");

    // The closing program writes the settings; the next start reads the table back.
    const QString iniPath = t.env.IniPath;
    t.env.Destroy();
    TMemIniFile ini(iniPath, TTextEncoding::UTF8);
    EXPECT_GT(ini.ReadInteger("TagMapDlg", "Width", 0), 0);
    TFrameTable again;
    again.LoadFrameTable(ini);
    EXPECT_EQ(again.FindTagFrameById("TIT3")->Description, "Sub title");
    // A frame's default name comes back at the start when no row holds it; other names stay.
    EXPECT_EQ(again.FindTagFrameById("TIT3")->FlacName, "SUBTITLE");
    EXPECT_EQ(again.FindTagFrameById("TPE3")->FlacName, "CONDUCTOR");
    EXPECT_EQ(again.CountTXXX, 20);
    EXPECT_EQ(again.RowCount(), 17 + 73 + 20 + 8);
}

TEST(TagMapDialog, TableColumnsAndFilterKeysFollowTheNewTable)
{
    MapEnv t;
    t.AddFile("a.mp3", {"TIT2=Song", "TXXX;PERFORMER=Old", "TXXX;SOLOIST=New", "TALB=Album"});
    t.Columns({"TIT2", "TXXX;PERFORMER"});
    t.Show();
    ASSERT_EQ(t.table->ColumnKey(3), "TXXX;PERFORMER");
    EXPECT_EQ(t.table->GetCellText(3, 1), "Old");
    QAction* command = t.form->Action("ActionTagSelect");
    EXPECT_TRUE(command->isEnabled());
    EXPECT_EQ(command->shortcut(), QKeySequence("Ctrl+J"));

    // Cancel: a ticked row adds no column.
    t.Run([&] {
        Click(t.g, 2, t.RowOf("TALB"));
        EXPECT_EQ(t.g->Cells(0, t.RowOf("TALB")), "1");
        t.Cancel();
    });
    EXPECT_EQ(t.table->ColumnOfKey("TALB"), -1);

    t.Run([&] {
        const int performer = t.RowOf("TXXX;PERFORMER");
        EXPECT_EQ(t.g->Cells(0, performer), "1");   // shown as a column
        t.TypeInto(4, performer, "SOLOIST");
        Click(t.g, 1, t.RowOf("TALB"));                // any fixed cell of the row ticks it
        t.Ok();
    });
    EXPECT_EQ(t.table->ColumnKey(3), "TXXX;SOLOIST");
    EXPECT_EQ(t.table->GetColumnFrame(3), t.Current("TXXX;SOLOIST"));
    EXPECT_EQ(t.table->GetCellText(3, 1), "New");
    const int album = t.table->ColumnOfKey("TALB");
    EXPECT_EQ(album, t.grid->ColCount() - 1);
    EXPECT_EQ(t.table->GetColumnFrame(album), t.Current("TALB"));
    EXPECT_EQ(t.table->GetColumnFrame(2), t.Current("TIT2"));

    QComboBox* keys = t.form->Panes.ComboBoxFilter[0];
    EXPECT_GE(keys->findText("TXXX;SOLOIST"), 0);
    EXPECT_LT(keys->findText("TXXX;PERFORMER"), 0);
    // The header menu names the frames of the new table.
    QStringList captions;
    for (QAction* a : t.table->FrameMenuItems()) captions << a->text();
    EXPECT_TRUE(captions.contains("TXXX;SOLOIST"));
    EXPECT_FALSE(captions.contains("TXXX;PERFORMER"));
}

TEST(TagMapDialog, EachFilterListKeepsItsFrameUnderItsNewKey)
{
    MapEnv t;
    QComboBox* first = t.form->Panes.ComboBoxFilter[0];
    QComboBox* third = t.form->Panes.ComboBoxFilter[2];
    {
        const QSignalBlocker quiet(third);
        third->setCurrentIndex(third->findText("TXXX;PERFORMER"));
    }
    const QString firstKey = first->currentText();
    ASSERT_FALSE(firstKey.isEmpty());
    t.Run([&] {
        t.TypeInto(4, t.RowOf("TXXX;PERFORMER"), "SOLOIST");
        t.Ok();
    });
    EXPECT_EQ(first->currentText(), firstKey);
    EXPECT_EQ(third->currentText(), "TXXX;SOLOIST");
    EXPECT_EQ(third->count(), first->count());
}

TEST(TagMapDialog, BoxChooserOffersFreeBoxesAndAsksBeforeTakingOne)
{
    MapEnv t;
    QComboBox* chooser = t.dlg->JvComboBoxAtom;
    QLineEdit* freeform = t.dlg->EditAtom;
    int asked = 0;
    int answer = mrYes;
    t.env.Answer([&](const TMessageRequest&) {
        ++asked;
        return answer;
    });
    t.Run([&] {
        const int cprt = t.RowOf("TCOP");
        t.g->FocusCell(7, cprt, true);
        Key(t.g, Qt::Key_Return);
        ASSERT_TRUE(chooser->isVisible());
        EXPECT_EQ(chooser->itemText(0), AtomClearItem);
        EXPECT_TRUE(chooser->currentText().startsWith("cprt "));
        EXPECT_LT(chooser->findText(AtomHelpLineOf("\u00A9nam")), 0);   // TIT2 holds it
        EXPECT_GE(chooser->findText(AtomHelpLineOf("desc")), 0);
        // Escape leaves the cell as it was.
        chooser->setCurrentIndex(0);
        Key(chooser, Qt::Key_Escape);
        EXPECT_FALSE(chooser->isVisible());
        EXPECT_EQ(t.g->Cells(7, cprt), "cprt");
        // Closing while a choice is open only ends the choice.
        Key(t.g, Qt::Key_Return);
        chooser->setCurrentIndex(chooser->findText(AtomHelpLineOf("desc")));
        t.dlg->reject();
        EXPECT_TRUE(t.dlg->isVisible());
        EXPECT_FALSE(chooser->isVisible());
        EXPECT_EQ(t.g->Cells(7, cprt), "cprt");

        // Scrolling the edited row out of view ends the choice and keeps it.
        Key(t.g, Qt::Key_Return);
        chooser->setCurrentIndex(chooser->findText(AtomHelpLineOf("desc")));
        t.g->SetTopRow(1);
        EXPECT_FALSE(chooser->isVisible());
        EXPECT_EQ(t.g->Cells(7, cprt), "desc");
        t.TypeInto(7, cprt, "cprt");

        // A box typed into a row above its holder is stored as typed; choosing
        // it then asks before the other row gives it up. Yes moves it.
        const int work = t.RowOf("TIT1");
        t.TypeInto(7, work, "aart");
        EXPECT_EQ(t.g->Cells(7, work), "aart");
        EXPECT_EQ(asked, 0);
        Key(t.g, Qt::Key_Return);
        EXPECT_TRUE(chooser->currentText().startsWith("aART "));
        Key(chooser, Qt::Key_Return);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(t.g->Cells(7, work), "aART");
        EXPECT_EQ(t.g->Cells(7, t.RowOf("TPE2")), "");
        // No leaves both rows as they were.
        answer = mrNo;
        t.TypeInto(7, work, "\u00A9WRT");
        Key(t.g, Qt::Key_Return);
        Key(chooser, Qt::Key_Return);
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(t.g->Cells(7, work), "\u00A9WRT");
        EXPECT_EQ(t.g->Cells(7, t.RowOf("TCOM")), "\u00A9wrt");
        // One question for each other row holding the name.
        answer = mrYes;
        t.TypeInto(7, work, "desc");
        t.TypeInto(7, cprt, "DESC");
        t.TypeInto(7, t.RowOf("TBPM"), "Desc");
        t.g->FocusCell(7, work, true);
        Key(t.g, Qt::Key_Return);
        Key(chooser, Qt::Key_Return);
        EXPECT_EQ(asked, 4);
        EXPECT_EQ(t.g->Cells(7, work), "desc");
        EXPECT_EQ(t.g->Cells(7, cprt), "");
        EXPECT_EQ(t.g->Cells(7, t.RowOf("TBPM")), "");

        // A freeform name for an unnamed user text row; its name becomes the description.
        const int user = t.RowOf("TXXX");
        t.g->FocusCell(7, user, true);
        Key(t.g, Qt::Key_Return);
        chooser->setCurrentIndex(chooser->findText(AtomHelpLineOf("----")));
        Key(chooser, Qt::Key_Return);
        ASSERT_TRUE(freeform->isVisible());
        EXPECT_EQ(freeform->text(), "----:com.apple.iTunes:");
        EXPECT_EQ(freeform->cursorPosition(), freeform->text().size());
        Type(freeform, "MOOD");
        Key(freeform, Qt::Key_Return);
        EXPECT_FALSE(freeform->isVisible());
        EXPECT_EQ(t.g->Cells(7, user), "----:com.apple.iTunes:MOOD");
        EXPECT_EQ(t.g->Cells(4, user), "MOOD");
        // Reopened, the name is selected; Escape keeps the cell.
        Key(t.g, Qt::Key_Return);
        EXPECT_EQ(freeform->selectedText(), "MOOD");
        Type(freeform, "X");
        Key(freeform, Qt::Key_Escape);
        EXPECT_EQ(t.g->Cells(7, user), "----:com.apple.iTunes:MOOD");
        t.Ok();
    });
    EXPECT_EQ(t.Current("TIT1")->Mp4Box, "desc");
    EXPECT_EQ(t.Current("TCOP")->Mp4Box, "    ");
    EXPECT_EQ(t.Current("TPE2")->Mp4Box, "    ");
    const TTagFrame* mood = t.Current("TXXX;MOOD");
    ASSERT_NE(mood, nullptr);
    EXPECT_EQ(mood->Mp4Box, "----:com.apple.iTunes:MOOD");
    EXPECT_EQ(CurrentFrameTable()->FindTagFrameByFormatName(CurrentFrameTable()->Mp4FrameList,
                                                            "----:com.apple.iTunes:MOOD"),
              mood);
}

TEST(TagMapDialog, FixedMappingsAndPseudoRowsCannotBeEdited)
{
    MapEnv t;
    t.Run([&] {
        // A fixed box opens no editor, by Enter, by typing or by two clicks.
        const int title = t.RowOf("TIT2");
        t.g->FocusCell(7, title, true);
        Key(t.g, Qt::Key_Return);
        EXPECT_FALSE(t.dlg->JvComboBoxAtom->isVisible());
        Key(t.g, Qt::Key_X, "x");
        EXPECT_FALSE(t.g->InplaceEditor() && t.g->InplaceEditor()->isVisible());
        Click(t.g, 7, title);
        Click(t.g, 7, title);
        EXPECT_FALSE(t.dlg->JvComboBoxAtom->isVisible());
        EXPECT_EQ(t.g->Cells(7, title), "\u00A9nam");
        // Two clicks on a free box open the chooser; Escape closes it.
        Click(t.g, 7, t.RowOf("TCOP"));
        Click(t.g, 7, t.RowOf("TCOP"));
        EXPECT_TRUE(t.dlg->JvComboBoxAtom->isVisible());
        Key(t.dlg->JvComboBoxAtom, Qt::Key_Escape);
        // Pseudo rows: only the description can be reached.
        const int dir = t.RowOf("File_Dir");
        t.g->FocusCell(5, dir, true);
        EXPECT_NE(t.g->Row(), dir);
        t.g->FocusCell(4, dir, true);
        EXPECT_EQ(t.g->Row(), dir);
        // Space ticks the current row and moves down; on the last row it only ticks.
        t.g->FocusCell(5, t.RowOf("TCOP"), true);
        Key(t.g, Qt::Key_Space, " ");
        EXPECT_EQ(t.g->Cells(0, t.RowOf("TCOP")), "1");
        EXPECT_EQ(t.g->Row(), t.RowOf("TCOP") + 1);
        const int last = t.g->RowCount() - 1;
        t.g->FocusCell(5, last, true);
        Key(t.g, Qt::Key_Space, " ");
        EXPECT_EQ(t.g->Cells(0, last), "1");
        EXPECT_EQ(t.g->Row(), last);
        // A fixed box typed into another row is never taken from its own.
        t.TypeInto(7, t.RowOf("TIT1"), "\u00A9NAM");
        t.g->FocusCell(7, t.RowOf("TIT1"), true);
        Key(t.g, Qt::Key_Return);
        Key(t.dlg->JvComboBoxAtom, Qt::Key_Return);
        EXPECT_EQ(t.g->Cells(7, title), "\u00A9nam");
        EXPECT_EQ(t.g->Cells(7, t.RowOf("TIT1")), "\u00A9NAM");
        t.Ok();
    });
    EXPECT_EQ(t.Current("TIT2")->Mp4Box, "\u00A9nam");
}

TEST(TagMapDialog, AtTheFirstStartHeadingsAndFormatNamesShowWhole)
{
    MapEnv t;
    t.Run([&] {
        QFont bold = t.g->font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        for (int c = 1; c < t.g->ColCount(); ++c)
            EXPECT_LT(fm.horizontalAdvance(t.g->Cells(c, 0)), t.g->ColWidths(c)) << c;
        for (const char* id : {"TPOS", "TRCK", "TALB", "COMM"})
            for (int c = 5; c <= 7; ++c)
                EXPECT_LT(fm.horizontalAdvance(t.g->Cells(c, t.RowOf(id))), t.g->ColWidths(c)) << id << " " << c;
        t.Cancel();
    });
}

TEST(TagMapDialog, TabGoesFromTheGridThroughTheButtonsAndBack)
{
    MapEnv t;
    t.Run([&] {
        QApplication::setActiveWindow(t.dlg);
        t.g->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), t.g);
        QList<QWidget*> visited;
        for (int i = 0; i < 6 && visited.value(visited.size() - 1) != t.g; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        const QList<QWidget*> buttons{t.dlg->JvFooterBtnHelp, t.dlg->JvFooterBtnOK, t.dlg->JvFooterBtnCancel};
        ASSERT_GE(visited.size(), 3);
        EXPECT_EQ(visited.mid(0, 3), buttons);
        EXPECT_EQ(visited.last(), t.g);   // back to the grid, past the page tabs
        // Help stands on the left, OK and cancel on the right; Enter means OK.
        EXPECT_LT(t.dlg->JvFooterBtnHelp->x(), t.dlg->JvFooterBtnOK->x());
        EXPECT_LT(t.dlg->JvFooterBtnOK->x(), t.dlg->JvFooterBtnCancel->x());
        EXPECT_TRUE(t.dlg->JvFooterBtnOK->isDefault());
        t.Cancel();
    });
}

TEST(TagMapDialog, Look)
{
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) GTEST_SKIP();
    const QString prefix = qEnvironmentVariable("ORV_GRAB");
    MapEnv t;
    t.Run([&] {
        t.dlg->grab().save(prefix + "tagmap.png");
        t.g->FocusCell(7, t.RowOf("TCOP"), true);
        Key(t.g, Qt::Key_Return);
        t.dlg->grab().save(prefix + "tagmap-chooser.png");
        t.dlg->PageControl1->setCurrentIndex(1);
        t.dlg->grab().save(prefix + "tagmap-options.png");
        t.Cancel();
    });
}
