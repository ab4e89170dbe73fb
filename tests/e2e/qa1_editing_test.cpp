// Editing in the table as a user does it with the keyboard: the keys after
// an edit reach the table again, whichever way the edit began.
#include "e2eenv.h"
#include "ui/edit/celledit.h"

#include <QInputMethodEvent>
#include <QScrollBar>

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

// A folder picked, or the modified files asked for, right after an edit of
// a filter key (before the filter lists' refresh has come): the table shows
// what was asked for, and the lists follow the edit.
TEST(Qa1Editing, AViewAskedForRightAfterAnEditIsShown)
{
    MusicFolder music;
    QDir().mkpath(music.root + "/sub");
    CopyFixtureTo("plain.mp3", music.root + "/sub/05 plain.mp3");
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.WaitRead(5));
    ASSERT_TRUE(w.ShowFolder(music.root, 5));
    const auto editGenre = [&](int row, const char* text) {
        w.Click(w.Col("TCON"), row);
        w.Key(Qt::Key_E, Qt::ControlModifier);
        ASSERT_NE(w.form->Edit.CellEditor, nullptr);
        w.Key(Qt::Key_A, Qt::ControlModifier);
        w.Type(text);
        w.Key(Qt::Key_Return);
    };
    editGenre(w.Row("01 v23.mp3"), "Jazz");
    ASSERT_TRUE(w.ShowFolder("sub", 1));
    EXPECT_EQ(w.Column("File_Name"), "05 plain");

    ASSERT_TRUE(w.ShowFolder(music.root, 5));
    EXPECT_EQ(w.FilterItems(0).mid(1), QStringList({"Jazz", "Rock", QString::fromUtf8("(未定義)")}));
    editGenre(w.Row("02 v24.mp3"), "Blues");
    w.form->Action("ActionEditModified")->trigger();
    ASSERT_TRUE(PumpUntil([&] { return w.grid->RowCount() == 3; })) << w.Column("File_Name").toStdString();
    EXPECT_EQ(w.Column("File_Name"), "01 v23|02 v24");
    EXPECT_EQ(w.FilterItems(0).mid(1), QStringList({"Blues", "Jazz"}));
}

// The current cell scrolled out of view (with the scroll bar), then an edit
// begun by typing, by an input method or by Ctrl+E: the table brings the
// cell back into view and edits it.
TEST(Qa1Editing, AnEditBegunOnACellScrolledOutOfViewOpensOnIt)
{
    MusicFolder music;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    w.form->resize(700, 600);
    QApplication::processEvents();
    const int title = w.Col("TPE1");
    QScrollBar* bar = w.grid->horizontalScrollBar();
    const auto scrollAway = [&](int row) {
        w.Click(title, row);
        for (int i = 0; i < 10 && w.grid->LeftCol() <= title; ++i) bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QApplication::processEvents();
        ASSERT_GT(w.grid->LeftCol(), title);
    };

    scrollAway(1);
    w.Type("Typed");
    ASSERT_NE(w.form->Edit.CellEditor, nullptr);
    w.Key(Qt::Key_Return);
    EXPECT_EQ(w.table->GetCellText(title, 1), "Typed");

    scrollAway(2);
    {
        QInputMethodEvent preedit(QString::fromUtf8("にほん"), {});
        QApplication::sendEvent(w.grid, &preedit);
        ASSERT_NE(w.form->Edit.CellEditor, nullptr);
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8("日本"));
        QApplication::sendEvent(QApplication::focusWidget(), &commit);
    }
    w.Key(Qt::Key_Return);
    EXPECT_EQ(w.table->GetCellText(title, 2), QString::fromUtf8("日本"));

    scrollAway(3);
    w.Key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_NE(w.form->Edit.CellEditor, nullptr);
    w.Key(Qt::Key_A, Qt::ControlModifier);
    w.Type("Edited");
    w.Key(Qt::Key_Return);
    EXPECT_EQ(w.table->GetCellText(title, 3), "Edited");
}

// The filter lists follow an edit of a filter key half a second after it,
// also while the user goes on editing other cells.
TEST(Qa1Editing, TheFilterListsFollowAnEditWhileEditingGoesOn)
{
    MusicFolder music;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    TCellEditing* editing = TCellEditing::Of(*w.form);
    ASSERT_TRUE(editing->SetCellValue(w.Col("TCON"), 1, "Jazz"));
    // The edits go on every 100 ms, sooner than the lists' half second,
    // until the lists have followed; only a machine stuck for half a minute
    // ends them first.
    bool followed = false;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; !followed && clock.elapsed() < 30000; ++i) {
        PumpUntil([] { return false; }, 100);
        // An edit undone and done again keeps the refresh pending too.
        ASSERT_TRUE(editing->SetCellValue(w.Col("TIT2"), 2, QStringLiteral("Title %1").arg(i)));
        if (i == 3) {
            w.Key(Qt::Key_Z, Qt::ControlModifier);
            w.Key(Qt::Key_Y, Qt::ControlModifier);
        }
        followed = w.FilterItems(0).contains("Jazz");
    }
    EXPECT_TRUE(followed) << w.FilterItems(0).join('|').toStdString();
}

// The column of an open edit hidden, or the columns rearranged, from the menus
// before the edit ends: the value never lands in another field.
TEST(Qa1Editing, AnEditEndsInItsOwnFieldWhenTheColumnsChangeUnderIt)
{
    MusicFolder music;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    const auto beginEdit = [&](const char* key, const char* text) {
        w.Click(w.Col(key), 1);
        w.Key(Qt::Key_E, Qt::ControlModifier);
        ASSERT_NE(w.form->Edit.CellEditor, nullptr);
        w.Key(Qt::Key_A, Qt::ControlModifier);
        w.Type(text);
    };
    const auto endEdit = [&] {
        if (!w.form->Edit.CellEditor) return;
        w.form->Edit.CellEditor->setFocus();
        w.Key(Qt::Key_Return);
    };

    // The edited column hidden: the album keeps its value.
    beginEdit("TPE2", "Album Artist X");
    w.form->Action("ActionDeleteCol")->trigger();
    endEdit();
    ASSERT_LT(w.Col("TPE2"), 0);
    EXPECT_EQ(w.Column("TALB"), "Fixture Album|Fixture Album|Fixture Album|Fixture Album");

    // Only the columns that hold data kept (the empty ones before the title go): the value goes to the title.
    beginEdit("TIT2", "Moved Title");
    const int title = w.Col("TIT2");
    w.form->Action("ActionAutoExistCols")->trigger();
    ASSERT_LT(w.Col("TIT2"), title);
    ASSERT_GT(w.Col("TIT2"), 1);
    endEdit();
    EXPECT_EQ(w.table->GetCellText(w.Col("TIT2"), 1), "Moved Title");
    EXPECT_EQ(w.M(1).Values("TPE1"), "Fixture Artist");
    EXPECT_EQ(w.M(1).Values("TALB"), "Fixture Album");
    EXPECT_EQ(w.M(1).Values("COMM"), "A comment");
}
