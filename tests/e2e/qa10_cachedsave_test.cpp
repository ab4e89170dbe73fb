// Edits of files that a run read from the tag cache (their lines are made when
// the table first shows them) are saved into the right files: independent
// readers see the new values and every other value as before, the audio is
// unchanged, and the next run shows what was saved rather than the old record.
#include "qa10env.h"

namespace {

// mutagen's listing of every tag of a file, one value a line, without the
// lines of the album (the value the test edits). Line breaks inside values
// count as they are: the cache holds them as CR LF, and a save must still
// leave a file's bare LF where the user changed nothing.
QStringList OtherTags(const QString& path)
{
    const ProcessResult r = RunPython("import sys,mutagen\nf=mutagen.File(sys.argv[1])\n"
                                      "for l in sorted(f.tags.pprint().split('\\n')):\n"
                                      "  k=l.split('=',1)[0].lower()\n"
                                      "  if k not in ('talb','album','\\xa9alb'): print(l)\n",
                                      {path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
}

} // namespace

namespace {

// Types an album into every file of the folder shown and saves.
void EditAlbumsAndSave(E2eWindow& w, FormMainEnv& env, const MusicFolder& music)
{
    const int album = w.Col("TALB");
    for (const QString& name : music.names) TypeInto(w, album, w.Row(name), "Album of " + name.left(2));
    ASSERT_EQ(w.form->Files.ModifiedFiles.size(), 4);
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(w.Settled());
    EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());
    for (const QString& name : music.names) EXPECT_EQ(w.table->GetCellText(album, w.Row(name)), "Album of " + name.left(2));
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
}

} // namespace

// One folder is edited in the run that parsed it, a copy of it in the next
// run, which reads it from the cache: both saves give the same files.
TEST(Qa10CachedSave, EditsOfFilesReadFromTheCacheAreSavedAsEditsOfParsedFilesAre)
{
    MusicFolder parsed, cached;
    FormMainEnv env;
    env.Answer(mrOk);
    {
        E2eWindow w(env, {parsed.root, cached.root});
        ASSERT_TRUE(w.WaitRead(8));
        ASSERT_TRUE(w.ShowFolder(parsed.root, 4));
        ASSERT_EQ(FilesFromCache(w), 0);
        ASSERT_NO_FATAL_FAILURE(EditAlbumsAndSave(w, env, parsed));
        NoLastFolders(w);
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }
    {
        E2eWindow w(env, {cached.root});
        ASSERT_TRUE(w.ReadAndShow(cached.root, 4));
        ASSERT_EQ(FilesFromCache(w), 4);
        ASSERT_NO_FATAL_FAILURE(EditAlbumsAndSave(w, env, cached));
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }
    for (const QString& name : cached.names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = cached.Path(name);
        EXPECT_EQ(DecodedAudioMd5(path), cached.audio[name]);
        EXPECT_EQ(RunPython("import sys,mutagen\nprint('|'.join(mutagen.File(sys.argv[1],easy=True)['album']))", {path}).out.trimmed(),
                  ("Album of " + name.left(2)).toUtf8());
        EXPECT_EQ(OtherTags(path), OtherTags(parsed.Path(name)));
    }
    EXPECT_TRUE(RunProcess("metaflac", {"--export-tags-to=-", cached.Path("03 cue.flac")}).out.contains("ALBUM=Album of 03\n"));
    EXPECT_EQ(RunProcess("ffprobe", {"-v", "error", "-show_entries", "format_tags=album", "-of", "default=nw=1",
                                     cached.Path("04 aac.m4a")}).out.trimmed(),
              "TAG:album=Album of 04");

    // The next run shows the saved values from the cache: the records the
    // last run wrote as it closed hold them.
    E2eWindow w(env, {cached.root});
    ASSERT_TRUE(w.ReadAndShow(cached.root, 4));
    EXPECT_EQ(FilesFromCache(w), 4);
    EXPECT_EQ(w.Column("TALB"), "Album of 01|Album of 02|Album of 03|Album of 04");
}

