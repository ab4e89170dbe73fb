// The tag table's cell pop-up menu as it opens over the cells: saving and
// cancelling the selected files are offered only when one of them has
// changes, and the conversions of the selection only when a selected cell
// may be edited.
#include "e2eenv.h"

#include <QMenu>

TEST(Qa1Menus, TheCellMenuOffersWhatTheSelectionAllows)
{
    MusicFolder music;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    QMenu* menu = w.form->Menu("PopupActionBarCell");
    QMenu* convert = w.form->Menu("MConvert3");
    ASSERT_TRUE(menu && convert);
    QAction* saveSelected = w.form->Action("ActionSaveSelected");
    QAction* cancel = w.form->Action("ActionEditCancel");
    const auto open = [&](int col, int row) {
        w.Click(col, row);
        emit menu->aboutToShow();
    };

    // Nothing changed yet.
    open(w.Col("TIT2"), 2);
    EXPECT_FALSE(saveSelected->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(convert->isEnabled());

    // A change in another row than the selected one.
    w.Key(Qt::Key_Delete);
    open(w.Col("TIT2"), 3);
    EXPECT_FALSE(saveSelected->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    open(w.Col("TIT2"), 2);
    EXPECT_TRUE(saveSelected->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());

    // The File menu follows the selection too.
    w.Click(w.Col("TIT2"), 3);
    emit w.form->Menu("MFile")->aboutToShow();
    EXPECT_FALSE(saveSelected->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    w.Click(w.Col("TIT2"), 2);
    emit w.form->Menu("MFile")->aboutToShow();
    EXPECT_TRUE(saveSelected->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());

    // A cell nothing can be written into (the play time).
    open(w.Col("File_Sec"), 3);
    EXPECT_FALSE(convert->isEnabled());
}
