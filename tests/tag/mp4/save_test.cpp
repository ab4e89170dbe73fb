// Whole saves: in place and rewritten, growing and shrinking, movie atom
// before and after the media, chapters added, changed and removed. After every
// save ffprobe opens the file, the media packets are unchanged, mutagen reads
// the tags and ffprobe the chapters.
#include "mp4fixture.h"

#include "support/testsupport.h"
#include "tag/mp4/writerlimit.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString C = QStringLiteral("\u00A9");

QString PacketsMd5(const QString& path)
{
    const ProcessResult r = RunProcess("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-map", "0:v?", "-c",
                                                  "copy", "-f", "md5", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QString::fromLatin1(r.out).trimmed();
}

QStringList ProbeChapters(const QString& path)
{
    const ProcessResult r = RunProcess("ffprobe", {"-v", "error", "-show_chapters", "-of", "json", path});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    QStringList out;
    for (const auto& c : QJsonDocument::fromJson(r.out).object()["chapters"].toArray())
        out << c.toObject()["start_time"].toString() + "=" + c.toObject()["tags"].toObject()["title"].toString();
    return out;
}

QString MutagenTitle(const QString& path)
{
    const ProcessResult r = RunPython("import sys\nfrom mutagen.mp4 import MP4\n"
                                      "print(MP4(sys.argv[1]).tags.get('\\xa9nam', [''])[0])",
                                      {path});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QString::fromUtf8(r.out).trimmed();
}

// Loads, changes the tags through `edit`, saves and waits for the writer.
void SaveWith(const QString& path, const std::function<void(TVkTagMP4&)>& edit)
{
    auto tag = LoadMp4(path);
    edit(*tag);
    tag->Save(nullptr, 1);
    WaitForMP4Writers(20000);
    EXPECT_EQ(GetMP4WriterCount(), 0);
}

class Mp4Save : public ::testing::Test {
protected:
    QString Make(const QString& name, const QStringList& args)
    {
        const QString out = dir.filePath(name);
        QStringList all{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3"};
        all << args << out;
        EXPECT_EQ(RunProcess("ffmpeg", all).exitCode, 0);
        return out;
    }
    void ExpectIntact(const QString& path, const QString& md5)
    {
        EXPECT_EQ(PacketsMd5(path), md5);
        EXPECT_FALSE(QFile::exists(path + ".old_mp4"));
        EXPECT_FALSE(QFile::exists(path + ".new_mp4"));
    }
    QTemporaryDir dir;
};

TEST_F(Mp4Save, MoovAfterMediaThenInPlaceGrowShrinkAndChapters)
{
    const QString f = Make("a.m4a", {"-c:a", "aac", "-b:a", "32k"});
    const QString md5 = PacketsMd5(f);

    // "moov" behind "mdat": rewritten with the movie atom in front.
    SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "nam", QString::fromUtf8("Erster Titel é")); });
    ExpectIntact(f, md5);
    EXPECT_EQ(MutagenTitle(f), QString::fromUtf8("Erster Titel é"));
    const QByteArray afterFirst = ReadAll(f);
    EXPECT_EQ(afterFirst.size() % 4096, 0);
    EXPECT_LT(afterFirst.indexOf("moov"), afterFirst.indexOf("mdat"));

    // A small change fits the free space: written in place, same length, same media bytes.
    SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "nam", "Short"); });
    ExpectIntact(f, md5);
    const QByteArray inPlace = ReadAll(f);
    EXPECT_EQ(inPlace.size(), afterFirst.size());
    const int mdat = afterFirst.indexOf("mdat") - 4;
    EXPECT_EQ(inPlace.mid(mdat), afterFirst.mid(mdat));
    EXPECT_EQ(MutagenTitle(f), "Short");

    // Growing past the free space (a 20 KB text), then shrinking again.
    SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "lyr", QString(20000, 'x')); });
    ExpectIntact(f, md5);
    EXPECT_EQ(LoadMp4(f)->Tags.Values(C + "lyr").size(), 20000);
    SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "lyr", ""); });
    ExpectIntact(f, md5);
    EXPECT_EQ(LoadMp4(f)->Tags.IndexOfName(C + "lyr"), -1);
    EXPECT_EQ(MutagenTitle(f), "Short");

    // Chapters added, changed, removed.
    SaveWith(f, [](TVkTagMP4& t) { t.SetValues("chpl", "00:00:01.000=Two\r\n00:00:00.000=One\r\n"); });
    ExpectIntact(f, md5);
    EXPECT_EQ(ProbeChapters(f), (QStringList{"0.000000=One", "1.000000=Two"}));
    SaveWith(f, [](TVkTagMP4& t) {
        t.SetValues("chpl", "00:00:00.000=Eins\r\n00:00:01.500=Zwei\r\n00:00:02.000=Drei\r\n");
    });
    ExpectIntact(f, md5);
    EXPECT_EQ(ProbeChapters(f), (QStringList{"0.000000=Eins", "1.500000=Zwei", "2.000000=Drei"}));
    EXPECT_EQ(LoadMp4(f)->Chapters.Count(), 3);
    SaveWith(f, [](TVkTagMP4& t) { t.SetValues("chpl", ""); });
    ExpectIntact(f, md5);
    EXPECT_TRUE(ProbeChapters(f).isEmpty());
    EXPECT_EQ(MutagenTitle(f), "Short");
}

TEST_F(Mp4Save, MoovBeforeMediaWithVideoAndChapters)
{
    const QString meta = dir.filePath("m.txt");
    WriteAll(meta, ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=A\n"
                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=B\n");
    const QString f = Make("v.mp4", {"-f", "lavfi", "-i", "testsrc=size=32x32:rate=10:duration=2", "-i", meta,
                                     "-map", "0:a", "-map", "1:v", "-map_chapters", "2", "-c:a", "aac", "-c:v",
                                     "mpeg4", "-shortest", "-movflags", "+faststart"});
    const QString md5 = PacketsMd5(f);
    ASSERT_EQ(ProbeChapters(f).size(), 2);
    SaveWith(f, [](TVkTagMP4& t) {
        t.SetValues(C + "nam", "Video");
        t.SetValues("chpl", "00:00:00.000=A\r\n00:00:00.500=Half\r\n00:00:01.000=B\r\n");
    });
    ExpectIntact(f, md5);
    EXPECT_EQ(ProbeChapters(f), (QStringList{"0.000000=A", "0.500000=Half", "1.000000=B"}));
    EXPECT_EQ(MutagenTitle(f), "Video");
}

TEST_F(Mp4Save, StaleCompanionFilesAndMissingFiles)
{
    const QString f = Make("s.m4a", {"-c:a", "aac"});
    const QByteArray before = ReadAll(f);
    // A stale ".old_mp4" makes a rewrite fail with the file untouched.
    WriteAll(f + ".old_mp4", "stale");
    SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "nam", "X"); });
    EXPECT_EQ(ReadAll(f), before);
    QFile::remove(f + ".old_mp4");
    // A link planted as ".new_mp4" is removed, never written through.
    const QString victim = dir.filePath("victim");
    WriteAll(victim, "keep");
    ASSERT_TRUE(QFile::link(victim, f + ".new_mp4"));
    SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "nam", "Y"); });
    EXPECT_EQ(ReadAll(victim), "keep");
    EXPECT_EQ(MutagenTitle(f), "Y");
}

} // namespace
