// Cells copied from files of one format and pasted onto files of others, as a
// user does it with Ctrl+C and Ctrl+V: texts with quotes, line breaks and
// tabs arrive as they were, and are saved into each format as they are shown.
#include "qa4env.h"

#include "settings/options.h"

#include <QClipboard>

TEST(Qa4Clipboard, CellsCopiedBetweenFormatsArriveAsTheyWere)
{
    MixedFormats music({{"1 He said \"hi\"", "Band \"A\"", "1"},
                        {"2 two\nlines", "Tab\there", "2"},
                        {"3", "c", "3"},
                        {"4", "d", "4"}});
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    const int title = w.Col("TIT2"), artist = w.Col("TPE1");
    ASSERT_EQ(w.Column("File_Name"), "a|b|c|d");
    const QString t1 = w.table->GetCellText(title, 1), t2 = w.table->GetCellText(title, 2);
    const QString a1 = w.table->GetCellText(artist, 1), a2 = w.table->GetCellText(artist, 2);
    // Title and artist of rows 1 and 2 (MP3, FLAC) onto rows 3 and 4 (M4A, MP3).
    ASSERT_LT(artist, title);
    w.Drag(artist, 1, title, 2);
    w.Key(Qt::Key_C, Qt::ControlModifier);
    w.Click(artist, 3);
    w.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.table->GetCellText(title, 3), t1);
    // A line break in a title the MP3 row cannot hold as one text divides it into two values.
    EXPECT_EQ(w.table->GetCellText(title, 4), QString(t2).replace("\r\n", kLineBreakMark));
    EXPECT_EQ(w.table->GetCellText(artist, 3), a1);
    EXPECT_EQ(w.table->GetCellText(artist, 4), a2);
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();

    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }));
    const auto artistOf = [](const QString& path) {
        return QString::fromUtf8(RunPython("import sys,mutagen\nf=mutagen.File(sys.argv[1],easy=True)\n"
                                           "print(repr(f.get('artist')))\n",
                                           {path}).out).trimmed();
    };
    const auto titleOf = [](const QString& path) {
        return QString::fromUtf8(RunPython("import sys,mutagen\nf=mutagen.File(sys.argv[1],easy=True)\n"
                                           "print(repr(f.get('title')))\n",
                                           {path}).out).trimmed();
    };
    EXPECT_EQ(titleOf(music.Path("c.m4a")), titleOf(music.Path("a.mp3")));
    EXPECT_EQ(titleOf(music.Path("d.mp3")), "['2 two', 'lines']");
    EXPECT_EQ(artistOf(music.Path("c.m4a")), artistOf(music.Path("a.mp3")));
    EXPECT_EQ(artistOf(music.Path("d.mp3")), artistOf(music.Path("b.flac")));
    for (const QString& name : music.names)
        EXPECT_EQ(DecodedAudioMd5(music.Path(name)), music.audio[name]) << name.toStdString();
}

// A cell copied with Ctrl+C and pasted into the editor of another cell (Ctrl+E,
// Ctrl+A, Ctrl+V, Enter): the value is the copied text, without the line break
// that ends a copied cell, so it is neither two values nor a name with a line
// break at its end.
TEST(Qa4Clipboard, ACellPastedIntoAnEditorTakesTheCopiedText)
{
    MixedFormats music({{"1", "x", "1"}, {"2", "x", "2"}, {"3", "x", "3"}, {"4", "x", "4"}});
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    ASSERT_EQ(w.Column("File_Name"), "a|b|c|d");
    const struct {
        const char* key;
        QString value;
    } cases[] = {{"TALB", "Copied album"}, {"TCON", "Jazz"}, {"TRCK", "7"}, {"File_Name", "renamed"}};
    for (const auto& c : cases) {
        const int col = w.Col(c.key);
        TypeInto(w, col, 1, c.value);
        w.Key(Qt::Key_C, Qt::ControlModifier);
        ASSERT_TRUE(QApplication::clipboard()->text().endsWith("\r\n")) << c.key;
        for (int row = 2; row <= 3; ++row) {
            w.Key(Qt::Key_Down);
            w.Key(Qt::Key_E, Qt::ControlModifier);
            ASSERT_NE(w.form->Edit.CellEditor, nullptr) << c.key;
            w.Key(Qt::Key_A, Qt::ControlModifier);
            w.Key(Qt::Key_V, Qt::ControlModifier);
            w.Key(Qt::Key_Return);
            EXPECT_EQ(w.table->GetCellText(col, row), c.value) << c.key << " " << row;
        }
        w.Key(Qt::Key_Up);
        w.Key(Qt::Key_Up);
    }
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }));
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    EXPECT_EQ(Entries(music.root), "d.mp3|renamed.flac|renamed.m4a|renamed.mp3");
    for (const QString& name : {QString("renamed.mp3"), QString("renamed.flac"), QString("renamed.m4a")}) {
        const QString path = music.Path(name);
        ASSERT_TRUE(QFile::exists(path)) << name.toStdString() << " " << Entries(music.root).toStdString();
        const QString tags = QString::fromUtf8(
            RunPython("import sys,mutagen\nf=mutagen.File(sys.argv[1],easy=True)\n"
                      "print(repr([f.get(k) for k in ('album','genre','tracknumber')]))\n",
                      {path}).out).trimmed();
        EXPECT_EQ(tags, "[['Copied album'], ['Jazz'], ['7']]") << name.toStdString();
    }
}
