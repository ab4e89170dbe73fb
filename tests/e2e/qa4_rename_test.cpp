// File names and folders made from tags and saved, as a user does it: names
// that collide, characters a file name cannot hold, names that would leave
// the folder. Every file keeps its audio, none is overwritten, and the table
// shows the names the files really have.
#include "qa4env.h"

#include "ui/convert/convertdlg.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

// MP3 files with the titles and albums given, one per name.
struct NamedFolder {
    QTemporaryDir dir;
    QString root;
    QMap<QString, QString> audio;

    explicit NamedFolder(const QList<std::array<QString, 3>>& files)
    {
        root = dir.path() + "/names";
        QDir().mkpath(root);
        for (const auto& [name, title, album] : files) {
            CopyFixtureTo("plain.mp3", Path(name));
            RunPython("import sys\nfrom mutagen.id3 import ID3,TIT2,TALB\nt=ID3()\n"
                      "t.add(TIT2(encoding=3,text=[sys.argv[2]]))\n"
                      "if sys.argv[3]: t.add(TALB(encoding=3,text=[sys.argv[3]]))\n"
                      "t.save(sys.argv[1])\n",
                      {Path(name), title, album});
            audio[name] = DecodedAudioMd5(Path(name));
        }
    }
    QString Path(const QString& name) const { return root + "/" + name; }
};

bool SaveAll(E2eWindow& w)
{
    w.Key(Qt::Key_S, Qt::ControlModifier);
    return w.SaveDone() && w.Settled();
}

} // namespace

TEST(Qa4Rename, NamesFromTagsThatCollideOrCannotBeNamesAreRefusedWithoutLoss)
{
    NamedFolder music({{"a.mp3", "Same", ""},
                       {"b.mp3", "Same", ""},
                       {"c.mp3", "AC/DC: Live?", ""},
                       {"d.mp3", "..", ""},
                       {"e.mp3", "d", ""}});
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 5));
    w.Click(w.Col("TIT2"), 1);
    ASSERT_TRUE(WithConvertDialog(w, "ActionToFilename", [&](TConvertDlg& d) {
        EXPECT_EQ(d.PageControl1->currentWidget(), d.TabSheetToFileName);
        Retype(d.LabeledEditFileName, "%TIT2%");
        Grab(&d, "convert_names");
    }));
    // Characters a name cannot hold are replaced as the options' table says;
    // names that would collide, with each other or with a file already there,
    // are refused with a message naming them.
    EXPECT_EQ(w.Column("File_Name"), "a|b|AC-DC- Live_|_|e");
    const QString asked = AskedTexts(env);
    EXPECT_TRUE(asked.contains(music.Path("a.mp3")) && asked.contains(music.Path("b.mp3")) &&
                asked.contains(music.Path("e.mp3")))
        << asked.toStdString();
    ASSERT_TRUE(SaveAll(w));
    Grab(w.form, "rename_saved");
    EXPECT_EQ(Entries(music.root), "AC-DC- Live_.mp3|_.mp3|a.mp3|b.mp3|e.mp3");
    // Five files are still there, each with its own audio.
    const QStringList onDisk = QDir(music.root).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(onDisk.size(), 5) << onDisk.join('|').toStdString();
    QStringList audio;
    for (const QString& f : onDisk) audio << DecodedAudioMd5(music.Path(f));
    for (const QString& md5 : music.audio) EXPECT_TRUE(audio.contains(md5));
    // What the table shows is on disk.
    for (int r = 1; r < w.grid->RowCount(); ++r) {
        const QString shown = w.M(r).FileName;
        EXPECT_TRUE(QFile::exists(shown)) << shown.toStdString();
    }
}

// File names emptied, pasted and typed in the File_Name column, then saved: an
// empty name is refused at once, blanks at the ends are dropped.
TEST(Qa4Rename, NamesTypedIntoTheNameColumn)
{
    NamedFolder music({{"a.mp3", "A", ""}, {"b.mp3", "B", ""}, {"c.mp3", "C", ""}, {"d.mp3", "D", ""}});
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    const int name = w.Col("File_Name");
    w.Click(name, 1);
    w.Key(Qt::Key_Delete);
    EXPECT_EQ(w.Column("File_Name"), "a|b|c|d");
    EXPECT_EQ(AskedTexts(env), QString::fromUtf8("ファイル名とフォルダは空にできません。"));
    QApplication::clipboard()->setText("two\r\nlines");
    w.Click(name, 2);
    w.Key(Qt::Key_V, Qt::ControlModifier);
    TypeInto(w, name, 3, " spaced ");
    TypeInto(w, name, 4, "dots...");
    EXPECT_EQ(w.Column("File_Name"), "a|two|spaced|dots...");
    env.Asked.clear();
    ASSERT_TRUE(SaveAll(w));
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    EXPECT_EQ(Entries(music.root), "a.mp3|dots....mp3|spaced.mp3|two.mp3");
    for (const char* f : {"a.mp3", "dots....mp3", "spaced.mp3", "two.mp3"})
        EXPECT_EQ(MutagenTitle(music.Path(f)).size(), 1) << f;
}
