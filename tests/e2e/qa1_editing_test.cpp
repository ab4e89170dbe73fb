// Editing in the table as a user does it with the keyboard: the keys after
// an edit reach the table again, whichever way the edit began.
#include "e2eenv.h"

TEST(Qa1Editing, TheTableKeepsTheKeysAfterAnEditEnds)
{
    MusicFolder music;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    const int title = w.Col("TIT2");
    // Begun with Ctrl+E, begun by typing; ended with Enter, or cancelled with Escape.
    for (const bool typed : {false, true})
        for (const Qt::Key end : {Qt::Key_Return, Qt::Key_Escape}) {
            w.Click(title, 1);
            if (!typed) w.Key(Qt::Key_E, Qt::ControlModifier);
            w.Type("Edited");
            ASSERT_NE(w.form->Edit.CellEditor, nullptr);
            w.Key(end);
            ASSERT_EQ(w.form->Edit.CellEditor, nullptr);
            EXPECT_EQ(QApplication::focusWidget(), w.grid) << typed << end;
            // The next arrow key moves in the table, not in the folder tree.
            w.Key(Qt::Key_Down);
            EXPECT_EQ(w.grid->Row(), 2) << typed << end;
        }
}
