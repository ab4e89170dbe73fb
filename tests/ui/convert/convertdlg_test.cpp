// The conversion dialog itself: its settings, the user grid with its floating
// editors, the live sample, and placeholders dragged or double-clicked into
// the template edits.
#include "convertenv.h"
#include "controls/hintdrag.h"
#include "model/tagconvert/userconversions.h"
#include "platform/memini.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

namespace {

QStringList userRow(const TVkStrGrid& g, int row) { return {g.Cells(0, row), g.Cells(1, row), g.Cells(2, row)}; }

} // namespace

TEST(ConvertDlg, FreshSettingsGiveTheDefaultsAndChangesComeBack)
{
    ConvertEnv e;
    TConvertDlg& d = *e.dlg;
    EXPECT_EQ(d.LabeledEditDirName->text(), "%TPE2|TPE1%\\(%YYYY%) %TALB%");
    EXPECT_EQ(d.LabeledEditFileNameTCMP->text(), "%TRCK% %TIT2% (%TPE2%)");
    EXPECT_TRUE(d.CheckBoxAddTPOS->isChecked());
    EXPECT_TRUE(d.EditFileNameTPOS->isEnabled());
    EXPECT_EQ(d.JvSpinEditFileNameMaxLen->value(), 64);
    EXPECT_EQ(d.LabeledEditDateDelim->text(), "-");
    EXPECT_TRUE(d.CheckBoxTPOS->isChecked());
    EXPECT_FALSE(d.CheckBoxTALB->isChecked());
    EXPECT_TRUE(d.CheckBoxUnder->isChecked());
    const TVkStrGrid& g = *d.StrGridUserConv;
    ASSERT_EQ(g.RowCount(), 10);
    EXPECT_EQ(userRow(g, 1), QStringList({"0", DefaultUserRowTarget, DefaultUserRowTemplate}));
    EXPECT_EQ(userRow(g, 9), QStringList({"0", "", ""}));
    EXPECT_EQ(d.Names().Names().mid(0, 6), FixedTemplateNames());

    d.LabeledEditDirName->clear();   // an emptied template gives the built-in one next time
    d.LabeledEditDateDelim->clear(); // an emptied delimiter stays empty
    d.CheckBoxTALB->setChecked(true);
    d.JvSpinEditFileNameMaxLen->setValue(100);
    d.RadioGroupTRCK->SetItemIndex(3);
    d.StrGridUserConv->SetCells(1, 4, "TIT2");
    TMemIniFile ini{QString()};
    d.WriteSettings(ini);
    EXPECT_FALSE(ini.ValueExists("convert", "DirName"));
    EXPECT_TRUE(ini.ValueExists("convert", "DateDelim"));

    TConvertDlg again(*e.form);
    again.ReadSettings(ini);
    EXPECT_EQ(again.LabeledEditDirName->text(), d.LabeledEditDirNameTCMP->text());
    EXPECT_EQ(again.LabeledEditDateDelim->text(), "");
    EXPECT_TRUE(again.CheckBoxTALB->isChecked());
    EXPECT_EQ(again.JvSpinEditFileNameMaxLen->value(), 100);
    EXPECT_EQ(again.Settings().TrackDigits, 3);
    EXPECT_EQ(again.StrGridUserConv->Cells(1, 4), "TIT2");
}

TEST(ConvertDlg, EveryAliasOfTheReferenceListFitsItsColumn)
{
    ConvertEnv e;
    const TVkStrGrid& g = *e.dlg->StrGridRef;
    const QFontMetrics fm(g.Font);
    ASSERT_GT(g.RowCount(), 20);
    for (int r = 1; r < g.RowCount(); ++r)
        EXPECT_LE(fm.horizontalAdvance(g.Cells(0, r)) + 4, g.ColWidths(0)) << g.Cells(0, r).toStdString();
}

TEST(ConvertDlg, DescriptionsShowBesideTheAliasesAndLongSamplesNeverWidenTheDialog)
{
    ConvertEnv e;
    TConvertDlg& d = *e.dlg;
    d.show();
    QApplication::processEvents();
    // The description column lies within the list at the opening size and
    // takes the list's width; a description longer than it is in the hint.
    TVkStrGrid& g = *d.StrGridRef;
    const QRect description = g.CellRect(1, 1);
    ASSERT_FALSE(description.isEmpty());
    EXPECT_LE(description.right(), g.viewport()->width());
    EXPECT_GE(description.right(), g.viewport()->width() - 2 * g.GridLineWidth() - 1);
    g.SetCells(1, 1, QString(200, QChar(0x3042)));
    e.Mouse(g, QEvent::MouseMove, description.center(), Qt::NoButton);
    EXPECT_TRUE(g.Hint.startsWith(QString(200, QChar(0x3042)))) << g.Hint.toStdString();

    // A sample of a very long file name ends in "…" in place of pushing the
    // dialog past the screen.
    const int least = d.minimumSizeHint().width();
    d.LabelTIT2->setText(QString(400, QChar(0x3042)));
    d.LabelTALB->setText(QString(400, QChar(0x3044)));
    QApplication::processEvents();
    EXPECT_EQ(d.minimumSizeHint().width(), least);
    d.hide();
}

TEST(ConvertDlg, AStoredGridOfAnotherSizeGetsTheBuiltInRow)
{
    ConvertEnv e;
    TMemIniFile ini{QString()};
    ini.WriteInteger("convertUser", "Count", 5);
    ini.WriteString("convertUser", "1", "-1,TIT2,%TALB%");
    ini.WriteString("convertUser", "2", "1,TCOM,%TPE1%");
    e.dlg->ReadSettings(ini);
    const TVkStrGrid& g = *e.dlg->StrGridUserConv;
    ASSERT_EQ(g.RowCount(), 10);
    // The row keeps its switch; "-1", which never ran, now shows off as well.
    EXPECT_EQ(userRow(g, 1), QStringList({"0", DefaultUserRowTarget, DefaultUserRowTemplate}));
    EXPECT_EQ(userRow(g, 2), QStringList({"1", "TCOM", "%TPE1%"}));
}

TEST(ConvertDlg, ChooserNeverCarriesATargetIntoAnotherRow)
{
    ConvertEnv e;
    TConvertDlg& d = *e.dlg;
    TVkStrGrid& g = *d.StrGridUserConv;
    g.SetCells(1, 2, "TSOA");   // a bare frame id: no chooser item
    g.FocusCell(2, 1, true);
    EXPECT_EQ(d.JvComboBoxUser->currentText(), DefaultUserRowTarget);
    g.FocusCell(2, 2, true);
    EXPECT_EQ(d.JvComboBoxUser->currentIndex(), -1);
    g.FocusCell(2, 3, true);
    EXPECT_EQ(g.Cells(1, 2), "TSOA");
    EXPECT_EQ(g.Cells(1, 3), "");

    // The template edit writes into its row; the editors follow a moved row.
    d.EditUser->setText("%TIT2%");
    EXPECT_EQ(g.Cells(2, 3), "%TIT2%");
    g.MoveRow(3, 1);
    EXPECT_EQ(d.EditorRow(), 1);
    d.EditUser->setText("%TALB%");
    EXPECT_EQ(g.Cells(2, 1), "%TALB%");
    EXPECT_EQ(g.Cells(2, 2), DefaultUserRowTemplate);
}

TEST(ConvertDlg, SampleFollowsTheCurrentRowAndShowsAmpersands)
{
    ConvertEnv e;
    TConvertDlg& d = *e.dlg;
    d.LabelSample->setText("before");
    d.PageControl1->setCurrentWidget(d.TabSheetToFileName);
    EXPECT_EQ(d.LabelSample->text(), "before");   // no files: nothing to show
    e.AddTrack("/music/A/B", "a", {"TRCK=3", "TIT2=Rock & Roll"});
    e.AddTrack("/music/A/B", "b", {"TRCK=4", "TIT2=Blues"});
    e.Show({"TIT2"});
    e.grid->FocusCell(2, 2, true);
    d.RadioGroupTRCK->SetItemIndex(2);
    d.SampleDraw();
    EXPECT_EQ(d.LabelSample->text(), "04 Blues");
    e.grid->FocusCell(2, 1, true);
    d.LabeledEditFileName->setText("%TIT2% [%TRCK%]");
    EXPECT_EQ(d.LabelSample->text(), "Rock & Roll [03]");
    EXPECT_EQ(d.LabelSample->textFormat(), Qt::PlainText);
}

TEST(ConvertDlg, ALongSampleCanBeReadToItsLastLine)
{
    ConvertEnv e;
    TConvertDlg& d = *e.dlg;
    const QString name = QString::fromUtf8("遥かなる旅路の果てに見た景色 〜ベスト・コレクション 1998-2024〜 ");
    e.AddTrack("/music/A/B", "a", {"TPE1=" + name, "TALB=" + name.repeated(3)});
    e.Show({"TIT2"});
    e.grid->FocusCell(2, 1, true);
    d.resize(d.minimumSize());
    d.show();
    d.PageControl1->setCurrentWidget(d.TabSheetToDirName);
    d.SampleDraw();
    QApplication::processEvents();
    // The whole folder path is laid out, more lines than the box shows at
    // once, and the box scrolls to the last of them.
    QLabel* sample = d.LabelSample;
    EXPECT_GE(sample->height(), sample->heightForWidth(sample->width()));
    QWidget* box = sample->parentWidget()->parentWidget();   // the scroll area's viewport, then the area
    ASSERT_TRUE(box);
    EXPECT_GT(sample->height(), box->height());
    d.hide();
}

TEST(ConvertDlg, PlaceholdersAreDraggedOrDoubleClickedIntoTemplates)
{
    ConvertEnv e;
    TConvertDlg& d = *e.dlg;
    d.show();
    QApplication::processEvents();
    TVkStrGrid& ref = *d.StrGridRef;
    QLineEdit* edit = d.LabeledEditDirName;
    edit->setText("ab");
    edit->setFocus();

    // The cursor while the drag is over its target, before the drop.
    QList<Qt::CursorShape> overTarget;
    auto dragTo = [&](int row, QLineEdit* target, int charPos) {
        const QPoint down = ref.CellRect(0, row).center();
        QCursor::setPos(ref.viewport()->mapToGlobal(down));
        e.Mouse(ref, QEvent::MouseButtonPress, down, Qt::LeftButton);
        // The first point over the edit whose nearest caret position is charPos.
        QPoint at(0, target->height() / 2);
        while (at.x() < target->width() && target->cursorPositionAt(at) != charPos) at.rx()++;
        const QPoint global = target->mapToGlobal(at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(global), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        overTarget << (QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), QPointF(global), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(target, &up);
    };
    dragTo(3, edit, 1);   // "%YYYY%" between "a" and "b"
    EXPECT_EQ(edit->text(), "a%YYYY%b");
    EXPECT_EQ(overTarget, QList<Qt::CursorShape>{Qt::IBeamCursor});   // a text goes in where the I-beam stands
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(GetLastDragControl(), d.StrGridRef);

    // With text selected, the drop replaces it.
    edit->setSelection(0, 1);
    dragTo(4, edit, 0);
    EXPECT_EQ(edit->text(), "%MM%%YYYY%b");

    // A drag from another control is refused.
    QWidget other(&d);
    BeginHintDrag(&other, true, "%TIT2%", "%TIT2%");
    const QPoint at = edit->rect().center();
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(edit->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(edit, &move);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), QPointF(edit->mapToGlobal(at)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &up);
    EXPECT_EQ(edit->text(), "%MM%%YYYY%b");

    // Double-click inserts into the user template only on the user page.
    d.EditUser->setText("x");
    ref.FocusCell(0, 5, true);
    ref.OnDblClick(&ref);
    EXPECT_EQ(d.EditUser->text(), "x");
    d.PageControl1->setCurrentWidget(d.TabSheetUser);
    d.EditUser->setCursorPosition(1);
    ref.OnDblClick(&ref);
    EXPECT_EQ(d.EditUser->text(), "x%DD%");

    // No placeholders on the from-name page.
    d.PageControl1->setCurrentWidget(d.TabSheetFromFileName);
    EXPECT_FALSE(ref.isEnabled());
    d.hide();
}
