// A FLAC album image with its cue sheet in a file beside it, as rippers leave
// them: the sheet's titles show, an edit of a track title is written into the
// cue file (the FLAC file's audio untouched), and the sheet keeps its layout.
#include "qa2env.h"
#include "qa7env.h"

#include "platform/codepage.h"

TEST(Qa2Cue, ACueFileBesideAFlacImageIsShownAndWritten)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/rip";
    QDir().mkpath(root);
    const QString flac = root + "/album.flac", cue = root + "/album.cue";
    RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=22050:duration=4",
                          "-c:a", "flac", "-metadata", "album=Image Album", "-metadata", "artist=Image Band", flac});
    const QByteArray sheet = "PERFORMER \"Image Band\"\r\nTITLE \"Image Album\"\r\nFILE \"album.flac\" WAVE\r\n"
                             "  TRACK 01 AUDIO\r\n    TITLE \"First あ夜\"\r\n    INDEX 01 00:00:00\r\n"
                             "  TRACK 02 AUDIO\r\n    TITLE \"Second\"\r\n    INDEX 01 00:02:00\r\n";
    WriteAll(cue, sheet);
    const QString audio = AudioBytesMd5(flac);
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {root});
    ASSERT_TRUE(w.WaitRead(1));
    ASSERT_TRUE(w.ShowFolder(root, 1));
    // One row for the image, the tracks' values one per line.
    ASSERT_TRUE(PumpUntil([&] { return w.table->RowNode(1) != nullptr; }));
    // (The first title's UTF-8 bytes are read in the 8-bit code page; they must come back unchanged.)
    EXPECT_TRUE(w.Column("TIT2").startsWith("First ") && w.Column("TIT2").endsWith("\r\nSecond"));
    EXPECT_EQ(w.Column("TRCK"), "1\r\n2");
    EXPECT_EQ(w.Column("Tag_Style"), "FLAC(VorbisComment)+CueSheet(external)");

    // The second track's title changed in the cell's track list.
    w.Click(w.Col("TIT2"), 1);
    w.Key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_NE(w.form->Edit.CellEditor, nullptr);
    w.Key(Qt::Key_Down);
    w.Key(Qt::Key_Return);
    w.Key(Qt::Key_A, Qt::ControlModifier);
    w.Type("Zweite");
    w.Key(Qt::Key_Return);
    w.Click(w.Col("TPE1"), 1);   // leaving the list takes its rows
    EXPECT_TRUE(w.Column("TIT2").endsWith("\r\nZweite"));
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }));
    EXPECT_TRUE(env.Asked.isEmpty());

    // The sheet beside the image changed in that line only; nothing was embedded.
    EXPECT_EQ(ReadAll(cue), QByteArray(sheet).replace("\"Second\"", "\"Zweite\""));
    const ProcessResult tags = RunProcess("metaflac", {"--export-tags-to=-", flac});
    EXPECT_FALSE(tags.out.toLower().contains("cuesheet")) << tags.out.toStdString();
    EXPECT_EQ(Mutagen(flac, "album"), "Image Album");
    EXPECT_EQ(AudioBytesMd5(flac), audio);
}

// The image renamed, then moved to another folder: its cue sheet goes with it
// each time and names the image anew, and the sheet's tracks stay in the
// sheet, out of the image's comments.
TEST(Qa2Cue, TheCueFileFollowsItsImageWhenRenamedOrMoved)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/rip";
    QDir().mkpath(root);
    const QString flac = root + "/album.flac";
    RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=22050:duration=4",
                          "-c:a", "flac", "-metadata", "album=Image Album", flac});
    const QByteArray sheet = "FILE \"%1\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"First\"\r\n    INDEX 01 00:00:00\r\n"
                             "  TRACK 02 AUDIO\r\n    TITLE \"Second\"\r\n    INDEX 01 00:02:00\r\n";
    WriteAll(root + "/album.cue", QByteArray(sheet).replace("%1", "album.flac"));
    const QString audio = AudioBytesMd5(flac);
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {root});
    ASSERT_TRUE(w.ReadAndShow(root, 1));
    const auto saved = [&] {
        w.Key(Qt::Key_S, Qt::ControlModifier);
        return w.SaveDone() && w.Settled() && w.form->Files.ModifiedFiles.isEmpty();
    };

    // Renamed with an album typed in (the album is the sheet's TITLE).
    TypeInto(w, w.Col("TALB"), 1, "New Album");
    TypeInto(w, w.Col("File_Name"), 1, "renamed");
    ASSERT_TRUE(saved());
    EXPECT_EQ(Entries(root), "renamed.cue|renamed.flac");
    const QByteArray renamed = "TITLE \"New Album\"\r\n" + QByteArray(sheet).replace("%1", "renamed.flac");
    EXPECT_EQ(ReadAll(root + "/renamed.cue"), renamed);
    const QString comments = QString::fromUtf8(RunProcess("metaflac", {"--export-tags-to=-", root + "/renamed.flac"}).out);
    EXPECT_TRUE(comments.contains("ALBUM=New Album")) << comments.toStdString();
    EXPECT_FALSE(comments.contains("TITLE=") || comments.contains("TRACKNUMBER=")) << comments.toStdString();
    EXPECT_EQ(w.Column("Tag_Style"), "FLAC(VorbisComment)+CueSheet(external)");
    EXPECT_EQ(w.Column("TIT2"), "First\r\nSecond");

    // Moved alone to a new folder.
    TypeInto(w, w.Col("File_Dir"), 1, dir.path() + "/moved/");
    ASSERT_TRUE(saved());
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    EXPECT_EQ(Entries(dir.path() + "/moved"), "renamed.cue|renamed.flac");
    EXPECT_EQ(ReadAll(dir.path() + "/moved/renamed.cue"), renamed);
    EXPECT_EQ(AudioBytesMd5(dir.path() + "/moved/renamed.flac"), audio);
}

// While the image is open, another program edits its cue sheet: the table
// shows the sheet's new tracks, the album typed in the program stays, and the
// save writes both (it never puts the old track titles back).
TEST(Qa2Cue, ACueFileEditedInAnotherProgramIsShownAndKeptBySaves)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/rip";
    QDir().mkpath(root);
    const QString flac = root + "/album.flac", cue = root + "/album.cue";
    RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=22050:duration=4",
                          "-c:a", "flac", "-metadata", "album=Image Album", flac});
    const QByteArray sheet = "FILE \"album.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"First\"\r\n    INDEX 01 00:00:00\r\n"
                             "  TRACK 02 AUDIO\r\n    TITLE \"Second\"\r\n    INDEX 01 00:02:00\r\n";
    WriteAll(cue, sheet);
    const QString audio = AudioBytesMd5(flac);
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {root});
    ASSERT_TRUE(w.ReadAndShow(root, 1));
    ASSERT_EQ(w.Column("TIT2"), "First\r\nSecond");
    TypeInto(w, w.Col("TALB"), 1, "Typed Album");
    ASSERT_EQ(w.Column("TALB"), "Typed Album");

    const QByteArray edited = QByteArray(sheet).replace("\"Second\"", "\"From Outside\"");
    WriteAll(cue, edited);
    ASSERT_TRUE(PumpUntil([&] { return w.Column("TIT2") == "First\r\nFrom Outside"; })) << w.Column("TIT2").toStdString();
    EXPECT_EQ(w.Column("TALB"), "Typed Album");

    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone() && w.Settled());
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    EXPECT_EQ(ReadAll(cue), "TITLE \"Typed Album\"\r\n" + edited);
    EXPECT_EQ(w.Column("TIT2"), "First\r\nFrom Outside");
    EXPECT_EQ(AudioBytesMd5(flac), audio);
}

namespace {

// A 3 s image "img.flac" (with no comments but its encoder) beside the sheet
// "img.cue" holding `sheet` as bytes.
struct CueImage {
    QTemporaryDir dir;
    QString root, flac, cue;
    explicit CueImage(const QByteArray& sheet)
    {
        root = dir.path() + "/rip";
        QDir().mkpath(root);
        flac = root + "/img.flac";
        cue = root + "/img.cue";
        RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=22050:duration=3",
                              "-c:a", "flac", flac});
        WriteAll(cue, sheet);
    }
    QString Comments() const { return QString::fromUtf8(RunProcess("metaflac", {"--export-tags-to=-", flac}).out); }
};

// Track 2's title typed in the cell's track list, the list taken with
// Ctrl+Enter and the files saved with Ctrl+S.
void RetitleSecondTrack(E2eWindow& w, const QString& title)
{
    w.Click(w.Col("TIT2"), 1);
    w.Key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_NE(w.form->Edit.CellEditor, nullptr);
    w.Key(Qt::Key_Down);
    w.Key(Qt::Key_Return);
    w.Key(Qt::Key_A, Qt::ControlModifier);
    w.Type(title);
    w.Key(Qt::Key_Return);
    w.Key(Qt::Key_Return, Qt::ControlModifier);
    w.Key(Qt::Key_S, Qt::ControlModifier);
}

// Three tracks with titles and performers, a disc title, LF line ends.
const QByteArray kTitledSheet = "TITLE \"Image Album\"\nFILE \"img.flac\" WAVE\n"
                                "  TRACK 01 AUDIO\n    TITLE \"Eins\"\n    PERFORMER \"Image Artist\"\n    INDEX 01 00:00:00\n"
                                "  TRACK 02 AUDIO\n    TITLE \"Zwei\"\n    PERFORMER \"Image Artist\"\n    INDEX 01 00:01:00\n"
                                "  TRACK 03 AUDIO\n    TITLE \"Drei\"\n    PERFORMER \"Image Artist\"\n    INDEX 01 00:02:00\n";

} // namespace

// In a locale whose code page is windows-1252: the sheet changes in the
// edited track's title alone, keeps its line ends and the other tracks'
// lines, takes UTF-8 when a sheet of plain ASCII gets text beyond it, keeps
// a legacy code page that holds the new text; the image's comments gain
// nothing from the sheet and its audio stays as it was.
TEST(Qa2Cue, ATrackTitleEditChangesThatLineOfTheSheetAlone)
{
    const TAnsiCodePage savedCodePage = AnsiCodePage();
    SetAnsiCodePage(TAnsiCodePage::CP1252);
    const QByteArray untitled = "FILE \"img.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                                "  TRACK 02 AUDIO\r\n    INDEX 01 00:01:00\r\n  TRACK 03 AUDIO\r\n    INDEX 01 00:02:00\r\n";
    const QByteArray legacy = QByteArray(kTitledSheet).replace("\"Image Album\"", "\"Caf\xE9\"").replace("\n", "\r\n");
    const struct {
        const char* name;
        QByteArray sheet;
        QString title;
        QByteArray saved;
    } cases[] = {
        {"untitled sheet, CR LF", untitled, QString::fromUtf8("Zweite 二番"),
         QByteArray(untitled).replace("  TRACK 02 AUDIO\r\n", "  TRACK 02 AUDIO\r\n    TITLE \"Zweite \xE4\xBA\x8C\xE7\x95\xAA\"\r\n")},
        {"ASCII sheet, new text beyond ASCII", kTitledSheet, QString::fromUtf8("Zweite 二番"),
         QByteArray(kTitledSheet).replace("\"Zwei\"", "\"Zweite \xE4\xBA\x8C\xE7\x95\xAA\"")},
        {"windows-1252 sheet", legacy, QString::fromUtf8("Zweite é"),
         QByteArray(legacy).replace("\"Zwei\"", "\"Zweite \xE9\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CueImage image(c.sheet);
        const QString comments = image.Comments(), audio = AudioBytesMd5(image.flac);
        FormMainEnv env;
        env.Answer(mrOk);
        E2eWindow w(env, {image.root});
        ASSERT_TRUE(w.ReadAndShow(image.root, 1));
        RetitleSecondTrack(w, c.title);
        ASSERT_TRUE(w.SaveDone() && w.Settled());
        EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
        EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());
        EXPECT_EQ(ReadAll(image.cue), c.saved);
        EXPECT_EQ(image.Comments(), comments);
        EXPECT_EQ(AudioBytesMd5(image.flac), audio);
        EXPECT_EQ(w.Column("TIT2").split("\r\n").value(1), c.title);
    }
    SetAnsiCodePage(savedCodePage);
}

// A sheet in a legacy code page that cannot hold the new title: the save
// fails naming the characters and the code page, both files stay as they
// were, and the edit stays pending.
TEST(Qa2Cue, ATitleTheSheetsCodePageCannotHoldFailsWithThatReason)
{
    const TAnsiCodePage savedCodePage = AnsiCodePage();
    SetAnsiCodePage(TAnsiCodePage::CP1252);
    const QByteArray legacy = QByteArray(kTitledSheet).replace("\"Image Album\"", "\"Caf\xE9\"");
    CueImage image(legacy);
    const QString flacMd5 = FileMd5(image.flac);
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {image.root});
    ASSERT_TRUE(w.ReadAndShow(image.root, 1));
    RetitleSecondTrack(w, QString::fromUtf8("Zweite 二番"));
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return !env.Asked.isEmpty(); }));
    ASSERT_TRUE(w.Settled());
    const QString report = AskedTexts(env);
    EXPECT_TRUE(report.contains(QString::fromUtf8("[推定原因] ファイルが他のアプリで使用中"))) << report.toStdString();
    EXPECT_TRUE(report.endsWith(QString::fromUtf8("img.flac: The cue sheet's code page (windows-1252) cannot hold \"二番\".")))
        << report.toStdString();
    EXPECT_EQ(ReadAll(image.cue), legacy);
    EXPECT_EQ(FileMd5(image.flac), flacMd5);
    EXPECT_EQ(ModifiedNames(w), QStringList{"img.flac"});
    SetAnsiCodePage(savedCodePage);
}
