// What a save leaves as the file held it: the values the user did not edit
// (several values of one MP4 item, items named by a keys table, a text frame
// cut by the end of its tag) and files that only carry an audio file's name.
// Each file is edited in the window and saved with Ctrl+S; independent
// readers check the result, and no audio byte may change.
#include "qa4env.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The format tags ffprobe reads from a file, as "key=value" lines sorted.
QString FfprobeTags(const QString& path)
{
    const ProcessResult r = RunProcess("ffprobe", {"-v", "error", "-show_entries", "format_tags", "-of", "json", path});
    const QJsonObject tags = QJsonDocument::fromJson(r.out).object()["format"].toObject()["tags"].toObject();
    QStringList lines;
    for (auto it = tags.begin(); it != tags.end(); ++it) lines << it.key() + "=" + it.value().toString();
    lines.sort();
    return lines.join("\n");
}

void Save(E2eWindow& w)
{
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(w.Settled());
    EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());
}

// A tag of version 2.3 holding TPE1 "Band" and a TIT2 "Cut title" whose size
// claims 200 bytes, more than the tag (with 30 bytes of padding) holds.
QByteArray TagWithACutFrame()
{
    auto frame = [](const QByteArray& id, const QByteArray& body, quint32 claimed) {
        QByteArray f = id;
        for (int shift = 24; shift >= 0; shift -= 8) f += char(claimed >> shift);
        return f + QByteArray(2, '\0') + body;
    };
    const QByteArray frames = frame("TPE1", QByteArray("\0Band", 5), 5) +
                              frame("TIT2", QByteArray("\0Cut title", 10), 200) + QByteArray(30, '\0');
    QByteArray head("ID3\x03\x00\x00", 6);
    for (int shift = 21; shift >= 0; shift -= 7) head += char((frames.size() >> shift) & 0x7F);
    return head + frames;
}

} // namespace

TEST(UntouchedSave, Mp4ItemsTheUserDidNotEditKeepTheirAtoms)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/m4a";
    QDir().mkpath(root);
    const QString multi = root + "/multi.m4a", keyed = root + "/keyed.m4a";
    CopyFixtureTo("tagged.m4a", multi);
    ::chmod(QFile::encodeName(multi).constData(), 0644);
    ASSERT_EQ(RunPython("import sys,mutagen\nf=mutagen.File(sys.argv[1])\n"
                        "f['\\xa9wrt']=['W1','W2']\nf['\\xa9ART']=['A1','A2']\nf['\\xa9nam']=['T']\nf.save()\n",
                        {multi})
                  .exitCode,
              0);
    // As ffmpeg writes its own keys: an item list named by a table of keys.
    ASSERT_EQ(RunProcess("ffmpeg", {"-v", "error", "-i", FixturePath("tagged.m4a"), "-map", "0", "-c", "copy",
                                    "-map_metadata", "-1", "-movflags", "use_metadata_tags", "-metadata",
                                    "mykey=kept value", "-metadata", "comment=from ffmpeg", keyed})
                  .exitCode,
              0);
    const QString keyedTags = FfprobeTags(keyed);
    ASSERT_TRUE(keyedTags.contains("mykey=kept value")) << keyedTags.toStdString();
    const QByteArray writerAtom = [&] {
        const QByteArray bytes = ReadAll(multi);
        const qsizetype at = bytes.indexOf("\xa9wrt") - 4;
        return bytes.mid(at, qsizetype(quint8(bytes[at + 3])));
    }();
    const QString multiAudio = AudioBytesMd5(multi), keyedAudio = AudioBytesMd5(keyed);

    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {root});
    ASSERT_TRUE(w.ReadAndShow(root, 2));
    const int title = w.Col("TIT2"), artist = w.Col("TPE1");
    EXPECT_EQ(w.table->GetCellText(artist, w.Row("multi.m4a")), QString::fromUtf8("A1\u23CEA2"));
    TypeInto(w, title, w.Row("multi.m4a"), "New title");
    TypeInto(w, artist, w.Row("multi.m4a"), "Solo");
    TypeInto(w, title, w.Row("keyed.m4a"), "Keyed title");
    Save(w);

    // Only the edited items changed; the composer's two values are the atoms as read.
    EXPECT_EQ(Mutagen(multi, QString::fromUtf8("\xc2\xa9nam")), "New title");
    EXPECT_EQ(Mutagen(multi, QString::fromUtf8("\xc2\xa9" "ART")), "Solo");
    EXPECT_EQ(Mutagen(multi, QString::fromUtf8("\xc2\xa9wrt")), "W1|W2");
    EXPECT_TRUE(ReadAll(multi).contains(writerAtom));
    // No item holds the delimiter the table joins values with.
    EXPECT_EQ(RunPython("import sys,mutagen\nt=mutagen.File(sys.argv[1]).tags\n"
                        "print(sum('\\u23ce' in str(v) for vs in t.values() for v in vs))\n",
                        {multi})
                  .out.trimmed(),
              "0");
    // The keyed items are all still there beside the new title.
    EXPECT_EQ(Mutagen(keyed, QString::fromUtf8("\xc2\xa9nam")), "Keyed title");
    const QString keyedAfter = FfprobeTags(keyed);
    for (const QString& line : keyedTags.split('\n')) EXPECT_TRUE(keyedAfter.contains(line)) << keyedAfter.toStdString();
    EXPECT_EQ(AudioBytesMd5(multi), multiAudio);
    EXPECT_EQ(AudioBytesMd5(keyed), keyedAudio);
}

TEST(UntouchedSave, Mp3FilesKeepACutFrameAndATextIsNeverWritten)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/mp3";
    QDir().mkpath(root);
    const QString cut = root + "/cut.mp3", text = root + "/x.mp3";
    WriteAll(cut, TagWithACutFrame() + ReadAll(FixturePath("plain.mp3")));
    QByteArray lines;
    for (int i = 1; i <= 50; ++i) lines += "line " + QByteArray::number(i) + " of a text that is no audio\n";
    WriteAll(text, lines);
    ASSERT_EQ(Mutagen(cut, "TIT2"), "Cut title");
    const QString cutAudio = AudioBytesMd5(cut);

    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {root});
    // The text is no row of the table: only the MP3 file is read.
    ASSERT_TRUE(w.ReadAndShow(root, 1));
    EXPECT_EQ(w.grid->RowCount(), 2);
    EXPECT_EQ(w.Row("x.mp3"), -1);
    EXPECT_EQ(w.table->GetCellText(w.Col("TIT2"), w.Row("cut.mp3")), "Cut title");
    TypeInto(w, w.Col("TALB"), w.Row("cut.mp3"), "Album");
    Save(w);

    EXPECT_EQ(Mutagen(cut, "TIT2"), "Cut title");
    EXPECT_EQ(Mutagen(cut, "TPE1"), "Band");
    EXPECT_EQ(Mutagen(cut, "TALB"), "Album");
    EXPECT_EQ(AudioBytesMd5(cut), cutAudio);
    EXPECT_EQ(ReadAll(text), lines);
}
