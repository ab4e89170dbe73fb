// A FLAC album image with its cue sheet in a file beside it, as rippers leave
// them: the sheet's titles show, an edit of a track title is written into the
// cue file (the FLAC file's audio untouched), and the sheet keeps its layout.
#include "qa2env.h"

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
