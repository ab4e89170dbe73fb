// Tabs, the search box and the filter lists as a user meets them: tabs
// added, renamed, moved and closed, each with its own columns; the search
// box with And and Or; and the tabs as they were after a restart.
#include "e2eenv.h"

#include "controls/vktabcontrol.h"
#include "ui/main/mainpanes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

void Grab(QWidget* widget, const char* name)
{
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) return;
    widget->grab().save(qEnvironmentVariable("ORV_GRAB") + name + ".png");
}

QStringList Tabs(E2eWindow& w)
{
    QStringList out;
    TVkTabControl* tabs = w.form->Panes.VkTabControl1;
    for (int i = 0; i < tabs->count(); ++i) out << tabs->tabText(i);
    return out;
}

QStringList Headers(E2eWindow& w)
{
    QStringList out;
    for (int c = 1; c < w.grid->ColCount(); ++c) out << w.table->ColumnKey(c);
    return out;
}

} // namespace

// A tab added with Ctrl+T and named, its columns narrowed to those with
// data; each tab keeps its columns when switched, the search box narrows
// with And and widens with Or, a rename left with Esc changes nothing, the
// close button asks first, and the tabs come back after a restart.
TEST(Qa5Tabs, TabsKeepTheirColumnsAndNamesAndTheSearchBoxNarrows)
{
    MusicFolder music;
    FormMainEnv env;
    env.Answer(mrYes);
    QStringList mine;
    {
        E2eWindow w(env, {music.root});
        ASSERT_TRUE(w.ReadAndShow(music.root, 4));
        TVkTabControl* tabs = w.form->Panes.VkTabControl1;
        const QStringList all = Headers(w);
        ASSERT_TRUE(all.contains("Tag_Style"));

        w.Key(Qt::Key_T, Qt::ControlModifier);   // opens the new tab's name editor at once
        ASSERT_EQ(tabs->EditWindow(), QApplication::focusWidget());
        w.Type("Mine");
        w.Key(Qt::Key_Return);
        EXPECT_EQ(Tabs(w), QStringList({"", "Mine"}));
        EXPECT_EQ(tabs->currentIndex(), 1);
        w.Activate();
        w.form->Action("ActionAutoExistCols")->trigger();
        mine = Headers(w);
        // Read-only columns go (without Shift), tag columns with data stay.
        EXPECT_FALSE(mine.contains("Tag_Style"));
        EXPECT_TRUE(mine.contains("TIT2") && mine.contains("COMM") && mine.contains("USLT"));
        EXPECT_FALSE(mine.contains("TPE2"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        EXPECT_EQ(Headers(w), all);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        EXPECT_EQ(Headers(w), mine);

        QLineEdit* search = w.form->Panes.JvComboBoxIncSearch->lineEdit();
        search->setFocus();
        w.Type("fixture 日本");
        EXPECT_TRUE(PumpUntil([&] { return w.Column("File_Name") == "02 v24"; })) << w.Column("File_Name").toStdString();
        w.form->Panes.ComboBoxAndOr->setCurrentIndex(1);
        EXPECT_TRUE(PumpUntil([&] { return w.grid->RowCount() == 5; }));
        Grab(w.form, "qa5_tabs");
        search->selectAll();
        w.Key(Qt::Key_Delete);
        EXPECT_EQ(w.grid->RowCount(), 5);

        tabs->GoEditTabName();
        w.Type("Other");
        w.Key(Qt::Key_Escape);
        EXPECT_EQ(Tabs(w), QStringList({"", "Mine"}));

        // A third tab, closed with its close button after the question.
        w.Key(Qt::Key_T, Qt::ControlModifier);
        w.Key(Qt::Key_Return);
        ASSERT_EQ(tabs->count(), 3);
        const QPoint over = tabs->tabRect(2).center();
        QMouseEvent move(QEvent::MouseMove, QPointF(over), QPointF(tabs->mapToGlobal(over)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tabs, &move);
        QToolButton* close = nullptr;
        for (QToolButton* b : tabs->findChildren<QToolButton*>())
            if (b->isVisible()) close = b;
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        ASSERT_EQ(env.Asked.size(), 1);
        EXPECT_EQ(env.Asked[0].text, QString::fromUtf8("このタブを削除しますか?"));
        EXPECT_EQ(Tabs(w), QStringList({"", "Mine"}));
        EXPECT_EQ(int(w.form->TabLayouts.size()), 2);
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }
    E2eWindow w(env, {});
    ASSERT_TRUE(w.WaitRead(4));
    ASSERT_TRUE(w.ShowFolder(music.root, 4));
    EXPECT_EQ(Tabs(w), QStringList({"", "Mine"}));
    EXPECT_EQ(w.form->Panes.VkTabControl1->currentIndex(), 1);
    EXPECT_EQ(Headers(w), mine);
}
