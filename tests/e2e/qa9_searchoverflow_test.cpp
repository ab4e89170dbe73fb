// The search boxes in the tool bar's overflow of a narrow window, used as a
// user uses them: the second row the » button opens stays open while the
// pointer wanders off it and the user types and chooses in it, and closes
// the way a tool-bar overflow closes, by Esc or a click elsewhere.
#include "qa7env.h"

#include <QToolBar>
#include <QToolButton>

namespace {

struct NarrowWindow {
    TitledFolder folder{{"apple.mp3", "banana.mp3", "cherry.mp3"}};
    FormMainEnv env;
    std::optional<E2eWindow> window;

    NarrowWindow()
    {
        env.Answer(mrOk);
        window.emplace(env, QStringList{folder.root});
        window->form->resize(760, 600);
    }
    TMainPanes& Panes() { return window->form->Panes; }
    QToolButton* More() { return Panes().ActionToolBar1->findChild<QToolButton*>("qt_toolbar_ext_button"); }
    bool Open() { return Panes().PanelIncSearch->isVisible(); }
    // The » button clicked; true once the second row shows the search boxes.
    bool OpenOverflow()
    {
        QToolButton* more = More();
        if (!more || !more->isVisible()) return false;
        QTest::mouseClick(more, Qt::LeftButton);
        return PumpUntil([&] { return Open(); }, 3000);
    }
    // The pointer moved from the tool bar onto the table, as the window
    // system reports it: the tool bar is left, the table entered.
    void PointerToTable()
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(Panes().ActionToolBar1, &leave);
        QTest::mouseMove(window->grid->viewport(), QPoint(40, 40));
        QTest::qWait(700);   // longer than the tool bar waits for a pop-up to close
    }
};

} // namespace

TEST(Qa9SearchOverflow, StaysOpenWhileTheUserWorksInItAndClosesByEscOrAClickElsewhere)
{
    NarrowWindow n;
    E2eWindow& w = *n.window;
    ASSERT_TRUE(w.ReadAndShow(n.folder.root, 3));
    ASSERT_FALSE(n.Open()) << "760 pixels leave no room for the search boxes beside the buttons";

    // Opened from the table, then the pointer goes to the table while the user types.
    w.Activate();
    ASSERT_TRUE(n.OpenOverflow());
    QTest::mouseClick(n.Panes().JvComboBoxIncSearch->lineEdit(), Qt::LeftButton);
    n.PointerToTable();
    ASSERT_TRUE(n.Open());
    w.Type("nan");
    ASSERT_TRUE(PumpUntil([&] { return w.grid->RowCount() == 2; }, 5000)) << w.grid->RowCount();   // banana
    n.PointerToTable();
    EXPECT_TRUE(n.Open());
    Grab(w.form, "qa9_overflow");

    // A choice made from the keys: still open, the search follows it.
    n.Panes().ComboBoxAndOr->setFocus();
    w.Key(Qt::Key_Down);
    EXPECT_EQ(n.Panes().ComboBoxAndOr->currentIndex(), 1);
    n.PointerToTable();
    EXPECT_TRUE(n.Open());

    // The first Esc closes a list opened from the row, the next one the row;
    // the search it made stays and the table has the keys again.
    n.Panes().ComboBoxKeys->showPopup();
    ASSERT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }, 3000));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() == nullptr; }, 3000));
    w.form->activateWindow();   // as the window system does when a list closes
    (void)QTest::qWaitForWindowActive(w.form);
    EXPECT_TRUE(n.Open());
    w.Key(Qt::Key_Escape);
    EXPECT_TRUE(PumpUntil([&] { return !n.Open(); }, 3000));
    EXPECT_FALSE(n.More()->isChecked());
    EXPECT_EQ(w.grid->RowCount(), 2);
    EXPECT_EQ(w.form->focusWidget(), w.grid);

    // Opened again, a click on the table closes it and acts on the table.
    ASSERT_TRUE(n.OpenOverflow());
    w.Click(2, 1);
    EXPECT_TRUE(PumpUntil([&] { return !n.Open(); }, 3000));
    EXPECT_EQ(w.grid->Col(), 2);

    // A click inside it does not close it.
    ASSERT_TRUE(n.OpenOverflow());
    QTest::mouseClick(n.Panes().JvComboBoxIncSearch->lineEdit(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(n.Open());
}
