// Whole saves: in place and rewritten, growing and shrinking, movie atom
// before and after the media, chapters added, changed and removed. After every
// save ffprobe opens the file, the media packets are unchanged, mutagen reads
// the tags and ffprobe the chapters.
#include "atombuilder.h"
#include "mp4fixture.h"

#include "platform/streams.h"
#include "support/testsupport.h"
#include "tag/mp4/atoms.h"
#include "tag/mp4/writerlimit.h"

#include <QDir>
#include <QFileInfo>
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

// A picture change loads the file as every save does and changes only the
// pictures: the chapter track, the references to it and the Nero chapter
// list all stay, whether the chapters came from the track or the Nero list.
TEST_F(Mp4Save, PictureChangesKeepTheChapters)
{
    const QString meta = dir.filePath("m.txt");
    WriteAll(meta, ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Erste\n"
                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2500\ntitle=Zweite é\n");
    const QString withTrack = Make("p.m4a", {"-i", meta, "-map_chapters", "1", "-c:a", "aac", "-b:a", "32k"});
    // The same file with the chapter track's reference blanked out: its
    // chapters then stand in the Nero list alone.
    const QString neroOnly = dir.filePath("nero.m4a");
    QByteArray bytes = ReadAll(withTrack);
    ASSERT_EQ(bytes.count("tref"), 1);
    WriteAll(neroOnly, bytes.replace("tref", "free"));
    ASSERT_EQ(LoadMp4(neroOnly)->ChapterTrackId, 0u);

    const QStringList chapters{"0.000000=Erste", "1.000000=Zweite é"};
    const QString neroChapters = QString::fromUtf8("0.000=Erste|1.000=Zweite é");
    auto nero = [](const QString& f) {
        const ProcessResult r = RunPython("import sys\nfrom mutagen.mp4 import MP4\n"
                                          "print('|'.join('%.3f=%s' % (c.start, c.title) for c in MP4(sys.argv[1]).chapters))",
                                          {f});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return QString::fromUtf8(r.out).trimmed();
    };
    // Tracks that other tracks name as their chapter track.
    auto chapterTrackCount = [](const QString& f) {
        auto tag = LoadMp4(f);
        return tag->ChapterTrackId != 0 && tag->ChapterDataOffset != 0 ? 1 : 0;
    };

    const std::function<void(TVkTagMP4&)> edits[] = {
        [](TVkTagMP4& t) { t.GetPicture(-1)->LoadFromFile(FixturePath("cover.jpg")); },   // added
        [](TVkTagMP4& t) { t.GetPicture(0)->LoadFromFile(FixturePath("cover.png")); },    // replaced
        [](TVkTagMP4& t) { t.DeletePictures(); },                                         // removed
    };
    for (const QString& f : {withTrack, neroOnly}) {
        const QString audio = DecodedAudioMd5(f);
        ASSERT_EQ(ProbeChapters(f), chapters) << f.toStdString();
        ASSERT_EQ(nero(f), neroChapters);
        for (int step = 0; step < 3; ++step) {
            auto tag = LoadMp4(f, 1, true);
            edits[step](*tag);
            tag->Save(nullptr, 2);
            WaitForMP4Writers(20000);
            EXPECT_EQ(DecodedAudioMd5(f), audio) << step;
            EXPECT_EQ(ProbeChapters(f), chapters) << step;
            EXPECT_EQ(nero(f), neroChapters) << step;
            EXPECT_EQ(chapterTrackCount(f), 1) << step;
            EXPECT_EQ(LoadMp4(f)->PictureCount(), step == 2 ? 0 : 1) << step;
        }
    }
}

// A picture change keeps the values of the Nero tag atom too: what only the
// Nero atom holds is still there afterwards (now in the item list as well).
TEST_F(Mp4Save, PictureChangesKeepTheNeroTags)
{
    const QString f = Make("t.m4a", {"-c:a", "aac", "-metadata", "artist=Apple"});
    // ffmpeg puts "moov" last: a Nero tag atom is appended to its "udta".
    QByteArray bytes = ReadAll(f);
    const int moov = bytes.lastIndexOf("moov") - 4, udta = bytes.indexOf("udta", moov) - 4;
    ASSERT_GT(udta, moov);
    const QByteArray item = QByteArray(1, char(0x80)) + Be16(5) + "title" + Be16(0) + Be32(8) + "Nur Nero";
    const QByteArray tags = Atom("tags", Atom("meta", Be32(1) + item));
    auto be32At = [&](int at) { return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16 |
                                       quint32(quint8(bytes[at + 2])) << 8 | quint32(quint8(bytes[at + 3])); };
    const quint32 udtaSize = be32At(udta), moovSize = be32At(moov);
    ASSERT_EQ(qint64(moov) + moovSize, bytes.size());
    bytes.insert(int(udta + udtaSize), tags);
    bytes.replace(udta, 4, Be32(udtaSize + quint32(tags.size())));
    bytes.replace(moov, 4, Be32(moovSize + quint32(tags.size())));
    WriteAll(f, bytes);
    ASSERT_EQ(LoadMp4(f)->Tags.Values(C + "nam"), "Nur Nero");
    const QString audio = DecodedAudioMd5(f);

    auto tag = LoadMp4(f, 1, true);
    tag->GetPicture(-1)->LoadFromFile(FixturePath("cover.jpg"));
    tag->Save(nullptr, 2);
    WaitForMP4Writers(20000);
    EXPECT_EQ(DecodedAudioMd5(f), audio);
    auto after = LoadMp4(f);
    EXPECT_EQ(after->PictureCount(), 1);
    EXPECT_EQ(after->Tags.Values(C + "nam"), "Nur Nero");
    EXPECT_EQ(after->Tags.Values(C + "ART"), "Apple");
    EXPECT_EQ(MutagenTitle(f), "Nur Nero");
}

TEST_F(Mp4Save, StaleCompanionFilesAndMissingFiles)
{
    const QString f = Make("s.m4a", {"-c:a", "aac"});
    // The original never moves aside: files left by someone else under the
    // old companion names are neither used nor touched.
    WriteAll(f + ".old_mp4", "stale");
    SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "nam", "X"); });
    EXPECT_EQ(MutagenTitle(f), "X");
    EXPECT_EQ(ReadAll(f + ".old_mp4"), "stale");
    QFile::remove(f + ".old_mp4");
    // A link planted as ".new_mp4" is never written through.
    const QString victim = dir.filePath("victim");
    WriteAll(victim, "keep");
    ASSERT_TRUE(QFile::link(victim, f + ".new_mp4"));
    SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "nam", "Y"); });
    EXPECT_EQ(ReadAll(victim), "keep");
    EXPECT_EQ(MutagenTitle(f), "Y");
}

TEST_F(Mp4Save, FragmentedFilesAreLeftUntouched)
{
    // Fragments address their media from their own position: moving them in
    // front of the media would break every one, so such a file is not saved.
    const QString f = Make("f.m4a", {"-c:a", "aac", "-b:a", "32k", "-movflags", "+frag_keyframe+empty_moov",
                                     "-frag_duration", "1000000"});
    const QByteArray before = ReadAll(f);
    ASSERT_GT(before.indexOf("moof"), 0);
    SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "nam", "Fragmented"); });
    EXPECT_EQ(ReadAll(f), before);
    EXPECT_FALSE(QFile::exists(f + ".old_mp4"));
    EXPECT_FALSE(QFile::exists(f + ".new_mp4"));
}

TEST_F(Mp4Save, AtomsBehindTheMediaMoveIntoTheHeadOnce)
{
    const QString f = Make("u.m4a", {"-c:a", "aac", "-b:a", "32k"});
    const QString md5 = PacketsMd5(f);
    SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "nam", "First"); });
    // Another program adds a top-level atom behind the media.
    QByteArray bytes = ReadAll(f);
    const QByteArray extra = Atom("uuid", QByteArray("0123456789abcdef") + QByteArray(64, 'u'));
    WriteAll(f, bytes + extra);
    const qint64 size = bytes.size() + extra.size();

    // Written in place: the atom is copied into the head and its old copy is
    // blanked, so the file holds it once.
    SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "nam", "Second"); });
    ExpectIntact(f, md5);
    bytes = ReadAll(f);
    EXPECT_EQ(bytes.size(), size);
    EXPECT_EQ(bytes.count(QByteArray("uuid0123456789abcdef")), 1);
    EXPECT_LT(bytes.indexOf("uuid0123456789abcdef"), bytes.indexOf("mdat"));
    EXPECT_EQ(MutagenTitle(f), "Second");

    // Later saves keep it once.
    SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "nam", "Third"); });
    ExpectIntact(f, md5);
    EXPECT_EQ(ReadAll(f).count(QByteArray("uuid0123456789abcdef")), 1);
    EXPECT_EQ(MutagenTitle(f), "Third");
}

TEST_F(Mp4Save, MediaBetweenChapterSamplesIsNeverWrittenOver)
{
    // Chapter samples in two "mdat" atoms with audio between them, and room
    // for the new head in front: the audio in that gap must not be lost.
    const QByteArray a = ChapterSample("A"), b = ChapterSample("B");
    const QByteArray ftyp = Atom("ftyp", QByteArray("M4A ") + Be32(0) + "M4A "), pad = Atom("free", QByteArray(8000, 0));
    const quint32 chapA = quint32(ftyp.size() + pad.size()) + 8, audio = chapA + quint32(a.size()) + 8,
                  chapB = audio + 100 + 8, audio2 = chapB + quint32(b.size()) + 8;
    TTrackSpec sound;
    sound.SampleSizes = {100, 100};
    sound.ChunkOffsets = {audio, audio2};
    sound.Stts = {{2, 1024}};
    sound.Stsc = {{1, 1}};
    sound.ChapterRef = 2;
    TTrackSpec text;
    text.Handler = "text";
    text.TrackId = 2;
    text.Timescale = 1000;
    text.SampleSizes = {quint32(a.size()), quint32(b.size())};
    text.ChunkOffsets = {chapA, chapB};
    text.Stts = {{1, 1000}, {1, 1000}};
    text.Stsc = {{1, 1}};
    const QByteArray moov = Atom("moov", MovieHeader(1000, 2000) + Track(sound) + Track(text));
    const QByteArray file = ftyp + pad + Atom("mdat", a) + Atom("mdat", QByteArray(100, 'x')) + Atom("mdat", b)
                            + Atom("mdat", QByteArray(100, 'y')) + moov;
    const QString f = dir.filePath("gap.m4a");
    WriteAll(f, file);
    ASSERT_EQ(LoadMp4(f)->Chapters.Count(), 2);
    SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "nam", "Gap"); });
    // Refused: a save that would have dropped the audio leaves the file as it was.
    EXPECT_EQ(ReadAll(f), file);
}

TEST_F(Mp4Save, OneMovieAtomIsNeededAndSmallMediaIsKept)
{
    TTrackSpec sound;
    sound.SampleSizes = {100};
    sound.ChunkOffsets = {MediaStart};
    sound.Stts = {{1, 1024}};
    sound.Stsc = {{1, 1}};
    TMovieSpec m;
    m.Media = QByteArray(100, 'm');
    m.Tracks = {sound};
    const QByteArray movie = Movie(m);
    const QString f = dir.filePath("small.m4a");

    // No movie atom, or two: nothing to rebuild, the file stays as it is.
    const QByteArray noMoov = movie.left(movie.indexOf("moov") - 4);
    const QByteArray twoMoov = movie + movie.mid(movie.indexOf("moov") - 4);
    for (const QByteArray& bytes : {noMoov, twoMoov}) {
        WriteAll(f, bytes);
        SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "nam", "X"); });
        EXPECT_EQ(ReadAll(f), bytes);
    }

    // A small media atom with no chapter track is media like any other.
    WriteAll(f, movie);
    SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "nam", "Small"); });
    quint64 offset = 0;
    {
        TFileStream s(f, fmOpenRead);
        qint64 stbl = 0;
        ASSERT_NE(FindAtom(s, "moov.trak.mdia.minf.stbl", 0, &stbl), 0u);
        ASSERT_EQ(ReadChunkOffsets(s, stbl, &offset, 1), 1u);
    }
    EXPECT_EQ(ReadAll(f).mid(qsizetype(offset), 100), QByteArray(100, 'm'));
    EXPECT_EQ(LoadMp4(f)->Tags.Values(C + "nam"), "Small");
}

// A damaged atom that hides a track's chunk offsets or its id makes a save
// that moves the media refuse: the offsets would keep pointing at the old
// places, and a track left out would take its media with it.
TEST_F(Mp4Save, ATrackWhoseOffsetsOrIdCannotBeFoundIsRefused)
{
    TTrackSpec sound;
    sound.SampleSizes = {100};
    sound.ChunkOffsets = {MediaStart};
    sound.Stts = {{1, 1024}};
    sound.Stsc = {{1, 1}};
    TMovieSpec m;
    m.Media = QByteArray(100, 'm');
    m.Tracks = {sound};
    const QByteArray movie = Movie(m);
    struct Case { const char* name; const char* atom; int at; QByteArray bytes; };
    const Case cases[] = {
        {"table size running past its parent", "stsc", -4, Be32(0xFF00)},
        {"track header unreadable", "tkhd", 0, "tkhX"},
    };
    const QString f = dir.filePath("damaged.m4a");
    for (const Case& c : cases) {
        QByteArray bytes = movie;
        bytes.replace(bytes.indexOf(c.atom) + c.at, c.bytes.size(), c.bytes);
        WriteAll(f, bytes);
        SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "nam", "Moved"); });
        EXPECT_EQ(ReadAll(f), bytes) << c.name;
    }
}

// Adds a second chunk offset table behind the first one of the first track:
// "same" copies it, "co64" copies it as a 64-bit table, "junk" fills the copy
// with offsets into no media. Then prints the tables of that track, one line each.
const char* const kSecondTable = R"(
import sys, struct
path, mode = sys.argv[1], sys.argv[2]
b = bytearray(open(path, 'rb').read())
def child(start, end, typ):
    i = start
    while i + 8 <= end:
        size, t = struct.unpack('>I4s', b[i:i + 8])
        if t == typ: return i, i + size
        i += size
def path_to(*types):
    spans, start, end = [], 0, len(b)
    for t in types:
        start, end = child(start if not spans else start + 8, end, t)
        spans.append(start)
    return spans, start, end
def tables():
    _, s, e = path_to(b'moov', b'trak', b'mdia', b'minf', b'stbl')
    i, out = s + 8, []
    while i + 8 <= e:
        size, t = struct.unpack('>I4s', b[i:i + 8])
        if t in (b'stco', b'co64'):
            w = 8 if t == b'co64' else 4
            n = struct.unpack('>I', b[i + 12:i + 16])[0]
            out.append(t.decode() + ' ' + ' '.join(str(int.from_bytes(b[i + 16 + w * k:i + 16 + w * (k + 1)], 'big')) for k in range(n)))
        i += size
    return out
if mode != 'list':
    spans, s, e = path_to(b'moov', b'trak', b'mdia', b'minf', b'stbl', b'stco')
    n = struct.unpack('>I', b[s + 12:s + 16])[0]
    offs = struct.unpack('>%dI' % n, b[s + 16:s + 16 + 4 * n])
    if mode == 'co64':
        copy = struct.pack('>I4sII', 16 + 8 * n, b'co64', 0, n) + b''.join(struct.pack('>Q', o) for o in offs)
    else:
        if mode == 'junk': offs = [0x7FFF0000 + k for k in range(n)]
        copy = struct.pack('>I4sII', 16 + 4 * n, b'stco', 0, n) + b''.join(struct.pack('>I', o) for o in offs)
    b[e:e] = copy
    for at in spans[:-1]:
        b[at:at + 4] = struct.pack('>I', struct.unpack('>I', b[at:at + 4])[0] + len(copy))
    open(path, 'wb').write(b)
print('\n'.join(tables()))
)";

// A sample table with two chunk offset tables: players read the first, other
// taggers move them all. A save that moves the media moves every table along,
// and refuses (leaving the file as it was) when one of them points into no media.
TEST_F(Mp4Save, EveryChunkOffsetTableOfATrackMovesWithTheMedia)
{
    for (const char* mode : {"same", "co64", "junk"}) {
        SCOPED_TRACE(mode);
        const QString f = Make(QStringLiteral("two_%1.m4a").arg(mode), {"-c:a", "aac", "-b:a", "32k"});
        const ProcessResult added = RunPython(kSecondTable, {f, mode});
        ASSERT_EQ(added.exitCode, 0) << added.err.constData();
        const QString md5 = PacketsMd5(f), audio = DecodedAudioMd5(f);
        const QByteArray before = ReadAll(f);
        SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "nam", "Two tables"); });
        if (QByteArray(mode) == "junk") {
            EXPECT_EQ(ReadAll(f), before);
            continue;
        }
        ExpectIntact(f, md5);
        EXPECT_EQ(DecodedAudioMd5(f), audio);
        EXPECT_EQ(MutagenTitle(f), "Two tables");
        // Both tables now name the same, moved chunks.
        const QStringList tables = QString::fromLatin1(RunPython(kSecondTable, {f, "list"}).out).trimmed().split('\n');
        ASSERT_EQ(tables.size(), 2);
        EXPECT_EQ(tables[0].section(' ', 1), tables[1].section(' ', 1));
        EXPECT_NE(QString::fromLatin1(added.out).section('\n', 0, 0), tables[0]);
    }
}

TEST_F(Mp4Save, MoreRewritesThanTheLimitAllFinish)
{
    // Three saves that must all rewrite their files, with room for one
    // rewrite at a time: each waits for the one before, none for ever.
    const QString first = Make("w0.m4a", {"-c:a", "aac", "-b:a", "32k"});
    const QString md5 = PacketsMd5(first);
    QStringList files{first};
    for (int i = 1; i < 3; ++i) {
        files << dir.filePath(QStringLiteral("w%1.m4a").arg(i));
        ASSERT_TRUE(QFile::copy(first, files.last()));
    }
    SetMP4WriterLimit(1);
    std::vector<std::unique_ptr<TVkTagMP4>> tags;
    for (int i = 0; i < files.size(); ++i) {
        tags.push_back(LoadMp4(files[i]));
        tags.back()->SetValues(C + "nam", QStringLiteral("Writer %1").arg(i));
        tags.back()->Save(nullptr, 1);
    }
    WaitForMP4Writers(30000);
    SetMP4WriterLimit(3);
    EXPECT_EQ(GetMP4WriterCount(), 0);
    for (int i = 0; i < files.size(); ++i) {
        ExpectIntact(files[i], md5);
        EXPECT_EQ(MutagenTitle(files[i]), QStringLiteral("Writer %1").arg(i));
    }
}

} // namespace

namespace {

// Lays an MP4 file out anew with its media more than 4 GB into the file: the
// movie atom first or last, every "stco" turned into "co64", and a hole of
// `hole` bytes (sparse on disk) at the start of a 64-bit "mdat" in front of
// the media.
const char* const kFarMedia = R"(
import sys, struct
src, dst, hole, moovLast = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4] == '1'
d = open(src, 'rb').read()
def atoms(b, start, end):
    i = start
    while i + 8 <= end:
        size, typ = struct.unpack('>I4s', b[i:i + 8]); hdr = 8
        if size == 1: size = struct.unpack('>Q', b[i + 8:i + 16])[0]; hdr = 16
        if size == 0: size = end - i
        yield typ, i, size, hdr
        i += size
top = {t: (i, s, h) for t, i, s, h in atoms(d, 0, len(d))}
mi, ms, mh = top[b'mdat']
payload = d[mi + mh:mi + ms]
CONTAINERS = {b'moov', b'trak', b'mdia', b'minf', b'stbl', b'edts', b'dinf', b'udta'}
def rebuild(b, start, end, shift):
    out = b''
    for t, i, s, h in atoms(b, start, end):
        if t in CONTAINERS:
            body = rebuild(b, i + h, i + s, shift)
        elif t == b'stco':
            n = struct.unpack('>I', b[i + 12:i + 16])[0]
            offs = struct.unpack('>%dI' % n, b[i + 16:i + 16 + 4 * n])
            body = b[i + 8:i + 16] + b''.join(struct.pack('>Q', o + shift) for o in offs)
            t = b'co64'
        else:
            body = b[i + h:i + s]
        out += struct.pack('>I', len(body) + 8) + t + body
    return out
fi, fs, fh = top[b'ftyp']
ftyp = d[fi:fi + fs]
moovLen = len(rebuild(d, top[b'moov'][0], top[b'moov'][0] + top[b'moov'][1], 0))
mdatAt = len(ftyp) + (0 if moovLast else moovLen)
newPayload = mdatAt + 16 + hole
moov = rebuild(d, top[b'moov'][0], top[b'moov'][0] + top[b'moov'][1], newPayload - (mi + mh))
with open(dst, 'wb') as f:
    f.write(ftyp)
    if not moovLast: f.write(moov)
    f.write(struct.pack('>I4sQ', 1, b'mdat', 16 + hole + len(payload)))
    f.seek(newPayload)
    f.write(payload)
    if moovLast: f.write(moov)
)";

} // namespace

// Media more than 4 GB into the file, reached through 64-bit chunk offsets:
// a save that grows the movie atom in front of the media moves every offset
// past 4 GB along, one at the end leaves them. Writes about 4 GB; runs only
// with ORV_BIG_FILES set.
TEST_F(Mp4Save, MediaPastFourGigabytesThroughSixtyFourBitOffsets)
{
    if (qEnvironmentVariableIsEmpty("ORV_BIG_FILES")) GTEST_SKIP() << "set ORV_BIG_FILES to run";
    const QString small = Make("s.m4a", {"-c:a", "aac", "-b:a", "32k", "-movflags", "+faststart"});
    const QString md5 = PacketsMd5(small);
    const qint64 hole = (qint64(1) << 32) + 12345;
    for (const char* moovLast : {"0", "1"}) {
        SCOPED_TRACE(moovLast);
        const QString f = dir.filePath("far.m4a");
        ASSERT_EQ(RunPython(kFarMedia, {small, f, QString::number(hole), moovLast}).exitCode, 0);
        ASSERT_EQ(PacketsMd5(f), md5);
        SaveWith(f, [](TVkTagMP4& t) { t.SetValues(C + "lyr", QString(20000, 'x')); t.SetValues(C + "nam", "Far"); });
        ExpectIntact(f, md5);
        EXPECT_EQ(MutagenTitle(f), "Far");
        EXPECT_GT(QFileInfo(f).size(), hole);
        QFile::remove(f);
    }
}
