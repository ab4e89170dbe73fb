// One file reached through two paths: a folder and a link to it, both open.
// Each path has its own row; edits made through either are all saved into
// the one file, whatever the order the save takes them in, and the audio
// stays as it was.
#include "qa4env.h"

#include <unistd.h>

TEST(FlowsLinks, EditsThroughAFolderAndALinkToItAreAllSaved)
{
    MixedFormats music({{"A", "Band", "x"}, {"B", "Band", "x"}, {"C", "Band", "x"}, {"D", "Band", "x"}});
    const QString alias = music.dir.path() + "/alias";
    ASSERT_EQ(::symlink(QFile::encodeName(music.root).constData(), QFile::encodeName(alias).constData()), 0);
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root, alias});
    ASSERT_TRUE(w.WaitRead(8));
    const int title = w.Col("TIT2"), artist = w.Col("TPE1");
    // Each file's title typed through the folder, then its artist through the
    // link: the save takes the two paths of a file one after the other.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(w.ShowFolder(music.root, 4));
        TypeInto(w, title, w.Row(music.names[i]), QStringLiteral("Title %1").arg(i + 1));
        ASSERT_TRUE(w.ShowFolder(alias, 4));
        TypeInto(w, artist, w.Row(music.names[i]), QStringLiteral("Artist %1").arg(i + 1));
    }
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(w.Settled());
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());

    for (int i = 0; i < 4; ++i) {
        const QString path = music.Path(music.names[i]);
        const ProcessResult r = RunPython("import sys,mutagen\nf=mutagen.File(sys.argv[1],easy=True)\n"
                                          "print(f['title'][0]+'/'+f['artist'][0])\n",
                                          {path});
        EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QStringLiteral("Title %1/Artist %1").arg(i + 1)) << i;
        EXPECT_EQ(DecodedAudioMd5(path), music.audio[music.names[i]]) << i;
    }
    // Both paths' rows show what the file holds (the earlier path's rows
    // once the watch of changed files has read them again).
    const auto shown = [&] {
        QStringList s;
        for (int i = 0; i < 4; ++i) {
            const int row = w.Row(music.names[i]);
            s << w.table->GetCellText(title, row) + "/" + w.table->GetCellText(artist, row);
        }
        return s.join('|');
    };
    const QString onDisk = "Title 1/Artist 1|Title 2/Artist 2|Title 3/Artist 3|Title 4/Artist 4";
    for (const QString& folder : {music.root, alias}) {
        ASSERT_TRUE(w.ShowFolder(folder, 4));
        EXPECT_TRUE(PumpUntil([&] { return shown() == onDisk; })) << folder.toStdString() << " " << shown().toStdString();
    }
}
