// Find and replace over files of three formats as a user works with it: the
// dialog opened from a single cell (the whole table) or from a selection
// (only those cells), a regular expression with a group, Replace All taken
// back with one Undo and brought again with Redo, and the result saved.
#include "qa4env.h"

#include "ui/findreplace/formfindreplace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

TEST(Qa4FindReplace, ReplaceAllOverTheTableOrASelectionUndoneAndRedone)
{
    MixedFormats music({{"one two", "Band", "Disc"},
                        {"three four", "Band", "Disc"},
                        {"five six", "Other Band", "Disc"},
                        {"seven", "Band", "Disc"}});
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    const int title = w.Col("TIT2");
    ASSERT_EQ(w.Column("TIT2"), "one two|three four|five six|seven");
    TFormFindReplace* dlg = TFormFindReplace::Of(*w.form);

    // A single cell: the whole table is searched.
    w.Click(title, 1);
    w.Key(Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(dlg->isVisible());
    Retype(dlg->ComboBoxFindStr, "^(\\w+) (\\w+)$");
    Retype(dlg->ComboBoxReplaceStr, "$2 $1");
    if (!dlg->CheckBoxRegular->isChecked()) QTest::mouseClick(dlg->CheckBoxRegular, Qt::LeftButton);
    Grab(dlg, "replace_dialog");
    env.Asked.clear();
    QTest::mouseClick(dlg->ButtonReplaceAll, Qt::LeftButton);
    EXPECT_EQ(AskedTexts(env), QString::fromUtf8("4 個置換しました"));
    EXPECT_EQ(w.Column("TIT2"), "two one|four three|six five|seven");
    EXPECT_EQ(w.Column("TPE1"), "Band|Band|Band Other|Band");
    QTest::mouseClick(dlg->ButtonCancel, Qt::LeftButton);
    ASSERT_FALSE(dlg->isVisible());
    w.Activate();

    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.Column("TIT2"), "one two|three four|five six|seven");
    EXPECT_EQ(w.Column("TPE1"), "Band|Band|Other Band|Band");
    EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.Column("TIT2"), "two one|four three|six five|seven");
    EXPECT_EQ(w.Column("TPE1"), "Band|Band|Band Other|Band");

    // A selection of the titles of rows 2 to 3 only: plain text, every match.
    w.Drag(title, 2, title, 3);
    w.Key(Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(dlg->isVisible());
    QTest::mouseClick(dlg->CheckBoxRegular, Qt::LeftButton);
    ASSERT_FALSE(dlg->CheckBoxRegular->isChecked());
    Retype(dlg->ComboBoxFindStr, "e");
    Retype(dlg->ComboBoxReplaceStr, "E");
    env.Asked.clear();
    QTest::mouseClick(dlg->ButtonReplaceAll, Qt::LeftButton);
    EXPECT_EQ(AskedTexts(env), QString::fromUtf8("3 個置換しました"));
    EXPECT_EQ(w.Column("TIT2"), "two one|four thrEE|six fivE|seven");
    QTest::mouseClick(dlg->ButtonCancel, Qt::LeftButton);
    w.Activate();
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.Column("TIT2"), "two one|four three|six five|seven");

    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }));
    EXPECT_EQ(MutagenTitle(music.Path("a.mp3")), "two one");
    EXPECT_EQ(MutagenTitle(music.Path("b.flac")), "four three");
    EXPECT_EQ(MutagenTitle(music.Path("c.m4a")), "six five");
    EXPECT_EQ(MutagenTitle(music.Path("d.mp3")), "seven");
    for (const QString& name : music.names)
        EXPECT_EQ(DecodedAudioMd5(music.Path(name)), music.audio[name]) << name.toStdString();
}
