// Undo and redo across the kinds of change a user makes one after another:
// a typed value, a fill down, a character conversion, file names from tags.
// Each Undo takes back one of them whole, Redo brings them back, and what is
// saved afterwards is what the table shows.
#include "qa4env.h"

#include "ui/convert/convertdlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TEST(Qa4Undo, EditsFillsAndConversionsAreUndoneAndRedoneOneAtATime)
{
    MixedFormats music({{"alpha", "Band", "x"}, {"beta", "Band", "x"}, {"gamma", "Band", "x"}, {"delta", "Band", "x"}});
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    const int album = w.Col("TALB"), title = w.Col("TIT2");
    struct State {
        QString albums, titles, names;
    };
    const auto now = [&] { return State{w.Column("TALB"), w.Column("TIT2"), w.Column("File_Name")}; };
    QList<State> states{now()};

    TypeInto(w, album, 1, "Album One");
    states << now();
    w.Click(album, 1);
    MoveAndClick(w, album, 4, Qt::ShiftModifier);
    w.Key(Qt::Key_D, Qt::ControlModifier);
    states << now();
    w.Click(title, 1);
    MoveAndClick(w, title, 4, Qt::ShiftModifier);
    w.form->Action("ActionToUpper")->trigger();
    states << now();
    w.Click(title, 1);
    ASSERT_TRUE(WithConvertDialog(w, "ActionToFilename", [&](TConvertDlg& d) {
        d.LabeledEditFileName->setText("%TIT2%");
    }));
    states << now();
    EXPECT_EQ(states[1].albums, "Album One|x|x|x");
    EXPECT_EQ(states[2].albums, "Album One|Album One|Album One|Album One");
    EXPECT_EQ(states[3].titles, "ALPHA|BETA|GAMMA|DELTA");
    EXPECT_EQ(states[4].names, "ALPHA|BETA|GAMMA|DELTA");
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();

    const auto same = [&](int i) {
        const State s = now();
        EXPECT_EQ(s.albums, states[i].albums) << i;
        EXPECT_EQ(s.titles, states[i].titles) << i;
        EXPECT_EQ(s.names, states[i].names) << i;
    };
    for (int i = 3; i >= 0; --i) {
        w.Key(Qt::Key_Z, Qt::ControlModifier);
        same(i);
    }
    EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());
    EXPECT_FALSE(w.form->Action("ActionUndo")->isEnabled());
    for (int i = 1; i <= 4; ++i) {
        w.Key(Qt::Key_Y, Qt::ControlModifier);
        same(i);
    }
    EXPECT_FALSE(w.form->Action("ActionRedo")->isEnabled());
    Grab(w.form, "undo_redone");

    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }));
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    EXPECT_EQ(Entries(music.root), "ALPHA.mp3|BETA.flac|DELTA.mp3|GAMMA.m4a");
    EXPECT_EQ(MutagenTitle(music.Path("BETA.flac")), "BETA");
    EXPECT_EQ(Mutagen(music.Path("GAMMA.m4a"), QString::fromUtf8("\xc2\xa9" "alb")), "Album One");
    EXPECT_EQ(w.Column("File_Name"), "ALPHA|BETA|GAMMA|DELTA");
    // After the save nothing is left to take back into the files.
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.Column("File_Name"), "ALPHA|BETA|GAMMA|DELTA");
    EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());
}
