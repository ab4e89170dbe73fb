// The conversion dialog over real files, as a user works with it: file names
// and a new folder made from the tags, saved (the files move, their tags and
// audio stay), then tags taken back from the new paths and a user row, saved
// and read by mutagen.
#include "qa2env.h"

#include "ui/convert/convertdlg.h"
#include "ui/convert/radiogroup.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

TEST(Qa2Convert, NamesAndFoldersFromTagsThenTagsFromThePaths)
{
    AlbumFolder album;
    FormMainEnv env;
    env.Answer(mrOk);
    const QString base = album.dir.path();
    E2eWindow w(env, {base});
    ASSERT_TRUE(w.WaitRead(3) && w.ShowFolder("Disc", 3));

    // File names from the tags, track numbers in two digits, for every row.
    w.Click(w.Col("TIT2"), 1);
    ASSERT_TRUE(WithConvertDialog(w, "ActionToFilename", [&](TConvertDlg& d) {
        EXPECT_EQ(d.PageControl1->currentWidget(), d.TabSheetToFileName);
        Retype(d.LabeledEditFileName, "%TRCK% %TIT2%");
        QTest::mouseClick(d.RadioGroupTRCK->Button(2), Qt::LeftButton);
        EXPECT_EQ(d.LabelSample->text(), "01 Song A");
        if (!qEnvironmentVariableIsEmpty("ORV_GRAB")) d.grab().save(qEnvironmentVariable("ORV_GRAB") + "qa2_convert.png");
    }, &TConvertDlg::JvFooterBtnAll));
    EXPECT_EQ(w.Column("File_Name"), "01 Song A|02 Song B|03 Song C");

    // A new folder for the album, from the tags as well.
    ASSERT_TRUE(WithConvertDialog(w, "ActionToDirName", [&](TConvertDlg& d) {
        Retype(d.LabeledEditDirName, "%TPE1%\\%TALB% (Remaster)");
    }, &TConvertDlg::JvFooterBtnAll));
    EXPECT_TRUE(env.Asked.isEmpty()) << env.Asked.value(0).text.toStdString();

    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }));
    EXPECT_TRUE(env.Asked.isEmpty()) << env.Asked.value(0).text.toStdString();
    // The new folders lie inside the files' present one.
    const QString moved = album.root + "/Band/Disc (Remaster)";
    const QStringList now = {"01 Song A.mp3", "02 Song B.flac", "03 Song C.m4a"};
    for (int i = 0; i < 3; ++i) {
        const QString path = moved + "/" + now[i];
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        EXPECT_FALSE(QFile::exists(album.Path(album.names[i])));
        EXPECT_EQ(AudioBytesMd5(path), album.audio[album.names[i]]) << path.toStdString();
        EXPECT_EQ(MutagenPictures(path).section(':', 2), "320x240");
    }
    EXPECT_EQ(Mutagen(moved + "/01 Song A.mp3", "TIT2"), "Song A");
    EXPECT_EQ(Mutagen(moved + "/02 Song B.flac", "title"), "Song B");

    // Tags from the new paths: artist and album from the folders, the
    // title from the name; and a user row making the subtitle.
    ASSERT_TRUE(w.ShowFolder("Disc (Remaster)", 3));
    ASSERT_TRUE(WithConvertDialog(w, "ActionFromFilename", [&](TConvertDlg& d) {
        d.CheckBoxTPE1->setChecked(true);
        d.CheckBoxTALB->setChecked(true);
    }, &TConvertDlg::JvFooterBtnAll));
    EXPECT_EQ(w.Column("TALB"), "Disc (Remaster)|Disc (Remaster)|Disc (Remaster)");
    EXPECT_EQ(w.Column("TRCK"), "01|02|03");
    ASSERT_TRUE(WithConvertDialog(w, "ActionUserConvert", [&](TConvertDlg& d) {
        d.StrGridUserConv->SetCells(0, 1, "1");
        d.StrGridUserConv->SetCells(1, 1, "TIT3");
        d.StrGridUserConv->SetCells(2, 1, "%TALB% / %TPE1%");
    }, &TConvertDlg::JvFooterBtnAll));
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(w.M(r).Values("TIT3"), "Disc (Remaster) / Band") << r;
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }));
    EXPECT_TRUE(env.Asked.isEmpty()) << env.Asked.value(0).text.toStdString();
    EXPECT_EQ(Mutagen(moved + "/01 Song A.mp3", "TALB"), "Disc (Remaster)");
    EXPECT_EQ(Mutagen(moved + "/01 Song A.mp3", "TIT3"), "Disc (Remaster) / Band");
    EXPECT_EQ(Mutagen(moved + "/01 Song A.mp3", "TRCK"), "01");
    EXPECT_EQ(Mutagen(moved + "/02 Song B.flac", "subtitle"), "Disc (Remaster) / Band");
    EXPECT_EQ(Mutagen(moved + "/03 Song C.m4a", "----:com.apple.iTunes:SUBTITLE"), "b'Disc (Remaster) / Band'");
    EXPECT_EQ(Mutagen(moved + "/03 Song C.m4a", QString::fromUtf8("\xc2\xa9" "alb")), "Disc (Remaster)");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(AudioBytesMd5(moved + "/" + now[i]), album.audio[album.names[i]]) << i;
}
