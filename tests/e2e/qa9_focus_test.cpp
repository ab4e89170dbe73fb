// Where the keys go after a dialog: the table the user worked in keeps the
// window's focus, also when the dialog came up over an open cell editor.
#include "qa7env.h"

#include "ui/findreplace/formfindreplace.h"

TEST(Qa9Focus, TheTableHasTheKeysAgainWhenTheFindDialogClosesOverAnEditedCell)
{
    TitledFolder f{{"x/1.mp3", "x/2.mp3", "y/3.mp3"}};
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {f.root});
    ASSERT_TRUE(w.ReadAndShow(f.root, 3));
    const int title = w.Col("TIT2");
    TFormFindReplace* dlg = TFormFindReplace::Of(*w.form);
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "with the cell editor open" : "from the table");
        w.Activate();
        w.Click(title, 2);
        if (editing) {
            w.Key(Qt::Key_E, Qt::ControlModifier);
            ASSERT_NE(w.form->Edit.CellEditor, nullptr);
            w.Key(Qt::Key_End);
            w.Type("!");
        }
        w.Key(Qt::Key_F, Qt::ControlModifier);   // the edit is committed, the dialog shows
        ASSERT_TRUE(dlg->isVisible());
        EXPECT_EQ(w.form->Edit.CellEditor, nullptr);
        EXPECT_TRUE(dlg->isAncestorOf(QApplication::focusWidget()));   // typing goes into the dialog
        w.Key(Qt::Key_Escape);
        ASSERT_FALSE(dlg->isVisible());
        EXPECT_EQ(w.form->focusWidget(), w.grid);
    }
    EXPECT_EQ(w.Column("TIT2"), "1|2!|3");
    // Keys move in the table, not in the folder tree (which would show another folder).
    w.form->activateWindow();
    (void)QTest::qWaitForWindowActive(w.form);
    w.Key(Qt::Key_Down);
    EXPECT_EQ(w.grid->Row(), 3);
    EXPECT_EQ(w.grid->RowCount(), 4);
}

// The table's font made larger from the keys or the menu: the in-place editor
// and the sub-grid editors show the text in that font, and are tall enough for it.
TEST(Qa9Look, CellEditorsTakeTheTableFontWhenItGrowsOrShrinks)
{
    TitledFolder f{{"1.mp3", "2.mp3"}};
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {f.root});
    ASSERT_TRUE(w.ReadAndShow(f.root, 2));
    for (const char* command : {"ActionFonuSizeUp", "ActionFonuSizeDown"}) {
        SCOPED_TRACE(command);
        for (int i = 0; i < 4; ++i) w.form->Action(command)->trigger();
        const QFont font = w.grid->Font;
        w.Activate();
        w.Click(w.Col("TIT2"), 1);
        w.Key(Qt::Key_E, Qt::ControlModifier);
        QWidget* editor = w.form->Edit.CellEditor;
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->font().pointSize(), font.pointSize());
        EXPECT_GE(editor->height(), QFontMetrics(font).height());
        Grab(w.form, QStringLiteral("qa9_font_%1").arg(command));
        w.Key(Qt::Key_Escape);
    }
}
