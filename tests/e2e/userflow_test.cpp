// A user's session from start to end: the program opens a folder of real
// files given on its command line, the user edits in the table with the mouse
// and the keys, fills, pastes, undoes and redoes, converts, replaces, adds a
// picture and saves; independent readers then check every file, the audio is
// unchanged, and the next two starts of the program (the second through the
// tag cache) show what was saved.
#include "e2eenv.h"

#include "model/tagdatabase.h"
#include "ui/findreplace/formfindreplace.h"
#include "ui/picturedialog/modpicturedlg.h"
#include "ui/pictures/artworkpanel.h"

#include <QClipboard>
#include <QRegularExpression>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QButtonGroup>

TEST(UserFlow, EditFillPasteConvertReplacePictureSaveAndReopen)
{
    MusicFolder music;
    FormMainEnv env;
    env.Answer(mrOk);
    {
        E2eWindow w(env, {music.root});
        ASSERT_TRUE(w.ReadAndShow(music.root, 4));
        // Rows sort by folder, then album, disc and track: the FLAC file's cue sheet makes it track 1.
        const int flac = w.Row("03 cue.flac"), v23 = w.Row("01 v23.mp3"), v24 = w.Row("02 v24.mp3"), m4a = w.Row("04 aac.m4a");
        ASSERT_EQ(QList<int>({flac, v23, v24, m4a}), QList<int>({1, 2, 3, 4}));
        const int album = w.Col("TALB"), artist = w.Col("TPE1"), title = w.Col("TIT2");
        ASSERT_GT(album, 1);
        ASSERT_GT(artist, 1);
        ASSERT_GT(title, 1);
        EXPECT_EQ(w.Column("TIT2"), QString::fromUtf8("Fixture Title|Fixture Title|日本語のタイトル|Fixture Title"));

        // The album of the first row typed into the in-place editor.
        w.Click(album, 1);
        w.grid->setFocus();
        w.Key(Qt::Key_E, Qt::ControlModifier);
        ASSERT_NE(w.form->Edit.CellEditor, nullptr);
        w.Key(Qt::Key_A, Qt::ControlModifier);
        w.Type("New Album");
        w.Key(Qt::Key_Return);
        EXPECT_EQ(w.form->Edit.CellEditor, nullptr);
        EXPECT_EQ(w.Column("TALB"), "New Album|Fixture Album|Fixture Album|Fixture Album");

        // Dragged down the column and filled down.
        w.Drag(album, 1, album, 4);
        w.Key(Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(w.Column("TALB"), "New Album|New Album|New Album|New Album");
        // The album filter list follows the edits a moment later.
        EXPECT_TRUE(PumpUntil([&] { return w.FilterItems(2).mid(1) == QStringList{"New Album"}; }))
            << w.FilterItems(2).join('|').toStdString();

        // Two lines pasted from the clipboard from the second row's artist on.
        w.Click(artist, 2);
        QApplication::clipboard()->setText("Artist Two\r\nArtist Three\r\n");
        w.Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(w.Column("TPE1"), "Fixture Artist|Artist Two|Artist Three|Fixture Artist");
        w.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w.Column("TPE1"), "Fixture Artist|Fixture Artist|Fixture Artist|Fixture Artist");
        w.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w.Column("TALB"), "New Album|Fixture Album|Fixture Album|Fixture Album");
        w.Key(Qt::Key_Y, Qt::ControlModifier);
        w.Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(w.Column("TALB"), "New Album|New Album|New Album|New Album");
        EXPECT_EQ(w.Column("TPE1"), "Fixture Artist|Artist Two|Artist Three|Fixture Artist");

        // Titles to capitals from the convert menu over a dragged selection.
        w.Drag(title, 1, title, 4);
        w.form->Action("ActionToUpper")->trigger();
        EXPECT_EQ(w.Column("TIT2"), QString::fromUtf8("FIXTURE TITLE|FIXTURE TITLE|日本語のタイトル|FIXTURE TITLE"));

        // Replace all in the same selection through the dialog.
        w.Key(Qt::Key_R, Qt::ControlModifier);
        TFormFindReplace* find = TFormFindReplace::Of(*w.form);
        ASSERT_TRUE(find && find->isVisible());
        if (!qEnvironmentVariableIsEmpty("ORV_GRAB")) find->grab().save(qEnvironmentVariable("ORV_GRAB") + "e2e_replace.png");
        find->ComboBoxFindStr->setFocus();
        find->ComboBoxFindStr->lineEdit()->selectAll();
        QTest::keyClicks(find->ComboBoxFindStr->lineEdit(), "FIXTURE ");
        find->ComboBoxReplaceStr->lineEdit()->selectAll();
        QTest::keyClicks(find->ComboBoxReplaceStr->lineEdit(), QString::fromUtf8("Final "));
        env.Asked.clear();
        QTest::mouseClick(find->ButtonReplaceAll, Qt::LeftButton);
        ASSERT_EQ(env.Asked.size(), 1);
        EXPECT_EQ(env.Asked[0].text, QString::fromUtf8("3 個置換しました"));
        EXPECT_EQ(w.Column("TIT2"), QString::fromUtf8("Final TITLE|Final TITLE|日本語のタイトル|Final TITLE"));
        find->close();

        // A picture from the clipboard added to the M4A file through the picture dialog.
        w.Click(title, m4a);
        TArtworkPanel* panel = TArtworkPanel::Of(*w.form);
        ASSERT_TRUE(PumpUntil([&] { return !panel->Loading() && panel->PictureList.size() == 1; }));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(200, 60, 20));
        QApplication::clipboard()->setImage(picture);
        TModPictureDlg* dialog = TModPictureDlg::Of(*w.form);
        // Opened from the menu bar's artwork menu.
        emit w.form->Menu("MPicture")->aboutToShow();
        ASSERT_TRUE(w.form->Action("ActionPicPaste")->isEnabled());
        const bool shown = WhenShown(dialog, [&] { w.form->Action("ActionPicPaste")->trigger(); }, [&] {
            PumpUntil([&] { return !dialog->Encoding(); });
            if (!qEnvironmentVariableIsEmpty("ORV_GRAB")) dialog->grab().save(qEnvironmentVariable("ORV_GRAB") + "e2e_picture.png");
            QTest::mouseClick(dialog->RadioGroupTarget->button(0), Qt::LeftButton);
            QTest::mouseClick(dialog->JvFooterBtnAdd, Qt::LeftButton);
            PumpUntil([&] { return !dialog->isVisible(); });
            if (dialog->isVisible()) dialog->reject();
        });
        ASSERT_TRUE(shown);
        ASSERT_TRUE(PumpUntil([&] { return !panel->Loading() && panel->PictureList.size() == 2; }));

        if (!qEnvironmentVariableIsEmpty("ORV_GRAB")) w.form->grab().save(qEnvironmentVariable("ORV_GRAB") + "e2e_edited.png");

        // Save with Ctrl+S.
        w.Activate();
        env.Asked.clear();
        w.Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(w.SaveDone());
        EXPECT_TRUE(env.Asked.isEmpty());
        EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }

    // Independent readers see every change, and nothing else moved.
    const QString v23 = music.Path("01 v23.mp3"), v24 = music.Path("02 v24.mp3"), flac = music.Path("03 cue.flac"),
                  m4a = music.Path("04 aac.m4a");
    EXPECT_EQ(Mutagen(v23, "TALB"), "New Album");
    EXPECT_EQ(Mutagen(v23, "TPE1"), "Artist Two");
    EXPECT_EQ(Mutagen(v23, "TIT2"), "Final TITLE");
    EXPECT_EQ(Mutagen(v23, "TRCK"), "3/12");
    EXPECT_EQ(Mutagen(v24, "TALB"), "New Album");
    EXPECT_EQ(Mutagen(v24, "TPE1"), "Artist Three");
    EXPECT_EQ(Mutagen(v24, "TIT2"), QString::fromUtf8("日本語のタイトル"));
    EXPECT_EQ(Mutagen(flac, "ALBUM"), "New Album");
    EXPECT_EQ(Mutagen(flac, "ARTIST"), "Fixture Artist");
    EXPECT_EQ(Mutagen(m4a, QString::fromUtf8("\xc2\xa9" "alb")), "New Album");
    EXPECT_EQ(Mutagen(m4a, QString::fromUtf8("\xc2\xa9" "nam")), "Final TITLE");
    for (const QString& name : music.names) EXPECT_EQ(DecodedAudioMd5(music.Path(name)), music.audio[name]) << name.toStdString();
    // Each MP3 keeps its ID3v2 version.
    const QString version = "from mutagen.id3 import ID3\nimport sys\nprint(ID3(sys.argv[1]).version)";
    EXPECT_EQ(RunPython(version, {v23}).out.trimmed(), "(2, 3, 0)");
    EXPECT_EQ(RunPython(version, {v24}).out.trimmed(), "(2, 4, 0)");
    // The ID3v1 tag of the v2.4 file follows its v2 tag.
    const QByteArray v1 = ReadAll(v24).right(128);
    ASSERT_TRUE(v1.startsWith("TAG"));
    EXPECT_EQ(v1.mid(33, 30), QByteArray("Artist Three").leftJustified(30, '\0'));
    EXPECT_EQ(v1.mid(63, 30), QByteArray("New Album").leftJustified(30, '\0'));
    // The FLAC file keeps its cue sheet and picture, as metaflac lists them.
    const ProcessResult tags = RunProcess("metaflac", {"--export-tags-to=-", flac});
    EXPECT_TRUE(tags.out.contains("ALBUM=New Album\n")) << tags.out.toStdString();
    // Comment names are case-blind; the sheet now names the file it lies in.
    EXPECT_TRUE(tags.out.toLower().contains("cuesheet=")) << tags.out.toStdString();
    EXPECT_TRUE(QByteArray(tags.out).replace("\r\n", "\n").contains("FILE \"03 cue.flac\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Final TITLE\"\n"))
        << tags.out.toStdString();
    EXPECT_TRUE(RunProcess("metaflac", {"--list", "--block-type=PICTURE", flac}).out.contains("type: 3"));
    // The M4A file has the added cover after its first, as ffprobe sees it.
    const ProcessResult probe =
        RunProcess("ffprobe", {"-v", "error", "-show_entries", "format_tags=album,title", "-of", "default=nw=1", m4a});
    EXPECT_EQ(QString::fromUtf8(probe.out).trimmed().split('\n'), (QStringList{"TAG:title=Final TITLE", "TAG:album=New Album"}));
    EXPECT_EQ(RunPython("import mutagen,sys\nprint(len(mutagen.File(sys.argv[1])['covr']))", {m4a}).out.trimmed(), "2");

    // The next start shows what was saved, read from the files (the cache
    // the first run filled at its end is dropped); the one after it reads the
    // same from the tag cache that start filled.
    ASSERT_TRUE(QDir(env.Path("VELKOR/Orvandelle")).exists());
    QDir(env.Path("VELKOR")).removeRecursively();
    for (int start = 0; start < 2; ++start) {
        E2eWindow w(env, {music.root});
        ASSERT_TRUE(w.ReadAndShow(music.root, 4));
        EXPECT_EQ(w.Column("TALB"), "New Album|New Album|New Album|New Album");
        EXPECT_EQ(w.Column("TPE1"), "Fixture Artist|Artist Two|Artist Three|Fixture Artist");
        EXPECT_EQ(w.Column("TIT2"), QString::fromUtf8("Final TITLE|Final TITLE|日本語のタイトル|Final TITLE"));
        EXPECT_EQ(w.table->GetCellText(w.Col("APIC"), w.Row("04 aac.m4a")).split(QRegularExpression("\r?\n")),
                  (QStringList{"(image/jpeg) 225 bytes", "(image/jpeg) 652 bytes"}));
        for (int r = 1; r <= 4; ++r) EXPECT_EQ(w.M(r).FromCache, start == 1) << r;
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }
}

TEST(UserFlow, ClearedCellsAndJapaneseTextsReachTheFiles)
{
    MusicFolder music;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    const int genre = w.Col("TCON"), title = w.Col("TIT2");
    ASSERT_GT(genre, 1);

    // The genres selected with Shift and the arrow keys and cleared with Delete.
    w.Click(genre, 1);
    for (int i = 0; i < 3; ++i) w.Key(Qt::Key_Down, Qt::ShiftModifier);
    w.Key(Qt::Key_Delete);
    EXPECT_EQ(w.Column("TCON"), "|||");
    EXPECT_EQ(w.form->Files.ModifiedFiles.size(), 4);

    // A Japanese title typed into the ID3v2.3 file (written as UTF-16 there).
    w.Click(title, w.Row("01 v23.mp3"));
    w.Key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_NE(w.form->Edit.CellEditor, nullptr);
    w.Key(Qt::Key_A, Qt::ControlModifier);
    w.Type(QString::fromUtf8("春の歌 ～ｶﾅ～"));
    w.Key(Qt::Key_Return);
    EXPECT_EQ(w.table->GetCellText(title, w.Row("01 v23.mp3")), QString::fromUtf8("春の歌 ～ｶﾅ～"));

    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    EXPECT_TRUE(env.Asked.isEmpty());
    EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());

    const QString v23 = music.Path("01 v23.mp3"), v24 = music.Path("02 v24.mp3");
    EXPECT_EQ(Mutagen(v23, "TIT2"), QString::fromUtf8("春の歌 ～ｶﾅ～"));
    EXPECT_EQ(Mutagen(v23, "TCON"), "-");
    EXPECT_EQ(Mutagen(v24, "TCON"), "-");
    EXPECT_EQ(Mutagen(music.Path("03 cue.flac"), "GENRE"), "-");
    EXPECT_EQ(Mutagen(music.Path("04 aac.m4a"), QString::fromUtf8("\xc2\xa9" "gen")), "-");
    // The ID3v1 genre byte says "none".
    EXPECT_EQ(quint8(ReadAll(v24).right(1)[0]), 255);
    for (const QString& name : music.names) EXPECT_EQ(DecodedAudioMd5(music.Path(name)), music.audio[name]) << name.toStdString();
}

TEST(UserFlow, ARenameAloneMovesTheFileAndWritesNothingIntoIt)
{
    MusicFolder music;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    const int name = w.Col("File_Name");
    ASSERT_GT(name, 1);
    w.Click(name, w.Row("03 cue.flac"));
    w.Key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_NE(w.form->Edit.CellEditor, nullptr);
    w.Key(Qt::Key_A, Qt::ControlModifier);
    w.Type("renamed");
    w.Key(Qt::Key_Return);
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    EXPECT_TRUE(env.Asked.isEmpty());
    const QString renamed = music.Path("renamed.flac");
    ASSERT_TRUE(QFile::exists(renamed));
    EXPECT_FALSE(QFile::exists(music.Path("03 cue.flac")));
    EXPECT_EQ(ReadAll(renamed), ReadAll(FixturePath("tagged.flac")));
    EXPECT_EQ(w.Row("renamed.flac"), 1);
    EXPECT_EQ(w.table->GetCellText(name, 1), "renamed");
}

TEST(UserFlow, CancellingEditsReadsTheFileAgain)
{
    MusicFolder music;
    FormMainEnv env;
    env.Answer(mrYes);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    const int album = w.Col("TALB");
    const int row = w.Row("02 v24.mp3");
    w.Click(album, row);
    w.Key(Qt::Key_E, Qt::ControlModifier);
    w.Key(Qt::Key_A, Qt::ControlModifier);
    w.Type("Changed");
    w.Key(Qt::Key_Return);
    ASSERT_EQ(w.form->Files.ModifiedFiles.size(), 1);
    w.form->Action("ActionEditCancel")->trigger();
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty() && w.Row("02 v24.mp3") > 0; }));
    ASSERT_TRUE(PumpUntil([&] { return w.table->GetCellText(album, w.Row("02 v24.mp3")) == "Fixture Album"; }));
    EXPECT_EQ(ReadAll(music.Path("02 v24.mp3")), ReadAll(FixturePath("id3v24_v1.mp3")));
}
