/*
 * Reading tests for TVkTagMP4. Each test builds an MP4 in memory with the atom builder and writes
 * it to a temporary directory through LoadMp4Bytes. It then checks the tag lines, pictures,
 * chapters and stream figures that the loader produces. The Mp4Read fixture sets the default
 * locale to English before each test, so the compared texts do not follow the machine's locale.
 * ChapterMovie, NeroChapters and NeroTags build the chapter track and the Nero atoms that several
 * tests vary, and the tests share no other state.
 */
#include "atombuilder.h"
#include "mp4fixture.h"

#include "platform/exceptions.h"
#include "support/testsupport.h"
#include "tag/mp4/atoms.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString C = QStringLiteral("\u00A9");

class Mp4Read : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English));
        ASSERT_TRUE(dir.isValid());
    }
    // Every call overwrites the same t.m4a, so each test uses a returned tag before loading the
    // next file.
    std::unique_ptr<TVkTagMP4> Load(const QByteArray& bytes, int mode = 0, bool preferApple = true)
    {
        return LoadMp4Bytes(dir.filePath("t.m4a"), bytes, mode, preferApple);
    }
    // Wraps item atoms, plus any extra udta children such as Nero atoms, into an otherwise default
    // movie spec and loads it.
    std::unique_ptr<TVkTagMP4> LoadItems(const QByteArray& items, const QByteArray& moreUdta = {})
    {
        TMovieSpec m;
        m.Udta = Udta(items, moreUdta);
        return Load(Movie(m));
    }
    QTemporaryDir dir;
};

TEST_F(Mp4Read, ItemValuesByKind)
{
    // Worked numbers: trkn's second 16-bit word is the track and the third the total, and a zero
    // total is left out (3 against 3/12). gnre 1 gives (0) and 13 gives (12), while 0 gives an
    // empty value. Five tves bytes of 0x01 read big-endian as 0x0101010101 = 4311810305, and nine
    // bytes give no value.
    const struct {
        QByteArray item;
        QString line;
    } cases[] = {
        {Item("trkn", 0, Be16(0) + Be16(3) + Be16(0) + Be16(0)), "trkn=3"},
        {Item("trkn", 0, Be16(0) + Be16(3) + Be16(12) + Be16(0)), "trkn=3/12"},
        {Item("disk", 0, Be16(0) + Be16(1) + Be16(2)), "disk=1/2"},
        {Item("gnre", 0, Be16(1)), "gnre=(0)"},
        {Item("gnre", 0, Be16(13)), "gnre=(12)"},
        {Item("gnre", 0, Be16(0)), "gnre="},
        {Item("stik", 21, QByteArray(1, 9)), "stik=Movie"},
        {Item("stik", 21, QByteArray(1, char(200))), "stik=200"},
        {Item("tmpo", 21, Be16(0x78)), "tmpo=120"},
        {Item("plID", 21, Be64(0x123456789ull)), "plID=4886718345"},
        {Item("cnID", 21, Be32(0xFFFFFFFF)), "cnID=4294967295"},
        {Item("tves", 21, QByteArray(5, 1)), "tves=4311810305"},
        {Item("tves", 21, QByteArray(9, 1)), "tves="},
        {Item("purl", 0, "http://x/\xE9"), "purl=http://x/\u00E9"},
        {Item("\xA9nam", 1, "Caf\xC3\xA9\nline\x00tail"), C + "nam=Caf\u00E9\r\nline"},
        {Item("\xA9" "cmt", 2, "abc"), C + "cmt="},
        {Item("zzzz", 0, "abc"), "zzzz="},
    };
    // The ©nam case shows text handling: a bare LF becomes CRLF and the value ends at the first
    // NUL. ©cmt with class 2 and the unknown zzzz keep their names with empty values, and purl
    // with class 0 reads \xE9 as é.
    for (const auto& c : cases) {
        auto tag = LoadItems(c.item);
        // ASSERT stops the case before Tags[0] is read when loading yields no line.
        ASSERT_EQ(tag->Tags.Count(), 1) << c.line.toStdString();
        EXPECT_EQ(tag->Tags[0], c.line);
    }
}

TEST_F(Mp4Read, DataAtomsTooSmallAndFreeformNames)
{
    // A "data" of 16 bytes has no value: no line.
    auto tag = LoadItems(Atom("\xA9nam", Atom("data", Be32(1) + Be32(0))));
    EXPECT_EQ(tag->Tags.Count(), 0);

    // mean and name are full atoms, with a version and flags word before their text; together they
    // form the name ----:mean:name.
    const QByteArray mean = FullAtom("mean", 0, "com.apple.iTunes"), name = FullAtom("name", 0, "MOOD");
    // The second freeform atom puts its data before mean and name, and it loads as a bare ----
    // line.
    tag = LoadItems(Atom("----", mean + name + DataAtom(1, "calm")) + Atom("----", DataAtom(1, "x") + mean + name));
    ASSERT_EQ(tag->Tags.Count(), 2);
    EXPECT_EQ(tag->Tags[0], "----:com.apple.iTunes:MOOD=calm");
    EXPECT_EQ(tag->Tags[1], "----=x");

    // Several "data" atoms give several lines under one name, in order.
    tag = LoadItems(Atom("\xA9" "ART", DataAtom(1, "A") + DataAtom(1, "B")) + Item("\xA9nam", 1, "T"));
    EXPECT_EQ(tag->Tags.Text(), C + "ART=A\r\n" + C + "ART=B\r\n" + C + "nam=T\r\n");
    // Joining with "," merges the two ©ART lines where the first stood, and ©nam stays behind
    // them.
    tag->JoinMultiValues(",");
    EXPECT_EQ(tag->Tags.Text(), C + "ART=A,B\r\n" + C + "nam=T\r\n");
}

TEST(Mp4JoinMultiValues, JoinsTheLinesOfEachExactName)
{
    const struct {
        QString delimiter, lines, joined;
    } cases[] = {
        // A name's line stands where its first non-empty value stood; later
        // values, empty ones too, follow the delimiter.
        {"\u23CE", "b=\r\na=1\r\nb=2\r\na=\r\nb=3\r\na=4", "a=1\u23CE\u23CE4\r\nb=2\u23CE3\r\n"},
        // Names differing in case stay apart; lines without a name go.
        {",", "x=1\r\nX=2\r\nx=3\r\n=4\r\nnoname", "x=1,3\r\nX=2\r\n"},
        // An empty delimiter: the last value replaces, an empty one removes.
        {"", "a=1\r\na=2", "a=2\r\n"},
        {"", "a=1\r\nb=2\r\na=\r\na=3", "b=2\r\na=3\r\n"},
    };
    // A fresh tag for each case, so lines of one case never reach the next.
    for (const auto& c : cases) {
        TVkTagMP4 tag;
        tag.Tags.SetText(c.lines);
        tag.JoinMultiValues(c.delimiter);
        EXPECT_EQ(tag.Tags.Text(), c.joined) << c.lines.toStdString();
        // The joined list finds names without regard to case again.
        EXPECT_EQ(tag.Tags.IndexOfName(c.joined.left(1).toUpper()), 0);
    }
}

TEST_F(Mp4Read, CoverPicturesAndPicturesOnlyMode)
{
    const QByteArray jpeg = ReadAll(FixturePath("cover.jpg")), png = ReadAll(FixturePath("cover.png"));
    // Both data atoms carry class 13, although the second holds PNG bytes.
    const QByteArray items = Item("\xA9nam", 1, "T") + Atom("covr", DataAtom(13, jpeg) + DataAtom(13, png));
    TMovieSpec m;
    m.Udta = Udta(items);
    // Mode 2, the pictures-only load, still reads both covers but yields one tag line fewer than
    // mode 0.
    for (int mode : {0, 2}) {
        auto tag = Load(Movie(m), mode);
        ASSERT_EQ(tag->PictureCount(), 2);
        // The class follows the bytes, not the atom's class code.
        EXPECT_EQ(tag->Pictures[0]->DataType, 13);
        EXPECT_EQ(tag->Pictures[1]->DataType, 14);
        EXPECT_EQ(tag->Tags.Count(), mode == 2 ? 2 : 3);
        EXPECT_EQ(tag->Tags.Values("covr"), "(image/jpeg) 225 bytes");
        // UdtaSize matches the whole udta atom built by Udta. Deleting the pictures takes off both
        // payloads and 16 bytes more, and the tag becomes Modified.
        EXPECT_EQ(tag->UdtaSize, quint32(m.Udta.size()));
        tag->DeletePictures();
        EXPECT_EQ(tag->UdtaSize, quint32(m.Udta.size() - jpeg.size() - png.size() - 16));
        EXPECT_TRUE(tag->Modified);
    }
}

TEST_F(Mp4Read, GifAndBmpCoversArePicturesAndKeepTheirClass)
{
    // Every cover counts: a rewrite of the cover list must not lose the GIF and BMP ones.
    const QByteArray jpeg = ReadAll(FixturePath("cover.jpg"));
    // The GIF and BMP payloads are only their signatures plus filler, stored with classes 12 and
    // 27 on their data atoms.
    const QByteArray gif = QByteArray("GIF89a") + QByteArray(20, '\x01');
    const QByteArray bmp = QByteArray("BM") + QByteArray(40, '\x02');
    TMovieSpec m;
    m.Udta = Udta(Atom("covr", DataAtom(13, jpeg) + DataAtom(12, gif) + DataAtom(27, bmp)));
    auto tag = Load(Movie(m), 0);
    ASSERT_EQ(tag->PictureCount(), 3);
    EXPECT_EQ(tag->Pictures[1]->DataType, 12);
    EXPECT_EQ(tag->Pictures[1]->MimeType(), "image/gif");
    EXPECT_EQ(tag->Pictures[2]->DataType, 27);
    EXPECT_EQ(tag->Pictures[2]->MimeType(), "image/bmp");
    // The BMP payload comes back byte for byte.
    EXPECT_EQ(tag->Pictures[2]->Data.Bytes(), bmp);
    // A copy finds the class again from the bytes.
    mp4METADATA_PICTURE copy(tag->Pictures[2].get());
    EXPECT_EQ(copy.DataType, 27);
}

TEST_F(Mp4Read, TopLevelWalkBrandFreeSpaceAndMoovBehindMedia)
{
    TMovieSpec m;
    m.Udta = Udta(Item("\xA9nam", 1, "T"));
    m.Media = QByteArray(2000, 'x');
    QByteArray file = Movie(m);
    // free 8 + free 1000 and an unknown atom before a large "mdat"; "moov" behind it.
    file.insert(20, Atom("free") + Atom("wide", "abcd") + Atom("free", QByteArray(992, 0)));
    auto tag = Load(file);
    // The codec text comes from the brand and audio track that Movie writes by default.
    EXPECT_EQ(tag->CodecInfoText, "iTunes AAC-LC (.M4A) Audio");
    // The 8-byte free plus the 1000-byte free give 1008; the wide atom between them adds nothing.
    EXPECT_EQ(tag->FreeSpaceSize, 1008u);
    EXPECT_EQ(tag->Tags.Values(C + "nam"), "T");
    // The default movie header gives 10000 units at 1000 per second, which is ten seconds.
    EXPECT_EQ(tag->Timescale, 1000u);
    EXPECT_EQ(tag->MovieDuration, 10000u);

    // A "free" behind a small "mdat" still counts.
    m.Media = QByteArray(100, 'x');
    tag = Load(Movie(m) + Atom("skip", QByteArray(12, 0)));
    // 20 = 12 bytes of payload plus the 8-byte header, so skip counts like free.
    EXPECT_EQ(tag->FreeSpaceSize, 20u);

    // Load mode 1 leaves the free space alone.
    tag = Load(Movie(m) + Atom("skip", QByteArray(12, 0)), 1);
    EXPECT_EQ(tag->FreeSpaceSize, 0u);
    EXPECT_EQ(tag->Tags.Values(C + "nam"), "T");
}

TEST_F(Mp4Read, DamagedFilesRaiseClearErrors)
{
    TMovieSpec m;
    m.Udta = Udta(Item("\xA9nam", 1, "T"));
    const QByteArray file = Movie(m);
    // "moov" cut short: a read error naming the atom, the file left alone.
    const QString path = dir.filePath("cut.m4a");
    // Cutting 10 bytes off the end leaves moov declaring more bytes than the file still holds.
    WriteAll(path, file.left(file.size() - 10));
    TVkTagMP4 tag;
    tag.SetFileName(path);
    // LoadFromFile must throw EReadError here, not return false.
    try {
        tag.LoadFromFile(0, true);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message.contains("moov")) << e.Message.toStdString();
    }
    EXPECT_EQ(ReadAll(path), file.left(file.size() - 10));

    // A file without "moov" loads with nothing in it.
    auto empty = Load(Atom("ftyp", "M4A ") + Atom("mdat", "xx"));
    EXPECT_EQ(empty->Tags.Count(), 0);
    // Without moov there is no udta, so UdtaSize stays 0.
    EXPECT_EQ(empty->UdtaSize, 0u);
}

TEST_F(Mp4Read, VersionOneHeadersAndLargeSizes)
{
    TTrackSpec audio;
    audio.Version = 1;
    // At the track's 48000 per second, 480000 units are the 10000 ms checked below. The version 1
    // header carries this duration in 64 bits.
    audio.Duration = 48000ull * 10;
    audio.SampleSizes = {80000, 80000};
    audio.ChunkOffsets = {MediaStart};
    audio.Stts = {{2, 240000}};
    audio.Stsc = {{1, 2}};
    TMovieSpec m;
    m.MvhdVersion = 1;
    m.Timescale = 600;
    m.Duration = 6000;
    m.Tracks = {audio};
    m.Udta = Udta(Item("\xA9nam", 1, "T"));
    QByteArray file = Movie(m);
    // The "moov" as a 64-bit size atom.
    const int at = file.indexOf("moov") - 4;
    // LargeAtom rebuilds moov with a 64-bit size; its body is everything after the old 8-byte
    // header.
    file = file.left(at) + LargeAtom("moov", file.mid(at + 8));
    auto tag = Load(file);
    EXPECT_EQ(tag->Timescale, 600u);
    EXPECT_EQ(tag->MovieDuration, 6000u);
    EXPECT_EQ(tag->TrackIds, QVector<quint32>{1});
    EXPECT_DOUBLE_EQ(tag->DurationMs[1], 10000.0);
    // (80000 + 80000) bytes × 8 / 10 s = 128000 bits per second.
    EXPECT_EQ(tag->Bitrate[1], 128000u);
    EXPECT_EQ(tag->MediaTime, 2u);
    EXPECT_EQ(tag->Language, 0x55C4);
    EXPECT_EQ(tag->Tags.Values(C + "nam"), "T");
}

TEST_F(Mp4Read, StreamInformationOfAudioAndVideo)
{
    TTrackSpec audio;
    audio.SampleSizes = {100000, 60000};
    audio.ChunkOffsets = {MediaStart};
    // Two samples of 240000 units are 10 s at 48000 per second, and 160000 bytes × 8 / 10 s =
    // 128000 b/s.
    audio.Stts = {{2, 240000}};
    audio.Stsc = {{1, 2}};
    audio.Channels = 2;
    TTrackSpec video;
    video.Handler = "vide";
    video.TrackId = 2;
    video.Timescale = 30000;
    video.Duration = 300000;
    video.Width = 1920;
    video.Height = 1080;
    // 300 frames of 100 bytes in 300000 units at 30000 per second last 10 s. That gives 30 fps and
    // 30000 × 8 / 10 = 24000 b/s for the video.
    for (int i = 0; i < 300; ++i) {
        video.SampleSizes << 100;
        video.ChunkOffsets << MediaStart;
    }
    video.Stsc = {{1, 1}};
    TMovieSpec m;
    m.Tracks = {audio, video};
    auto tag = Load(Movie(m));
    EXPECT_DOUBLE_EQ(tag->DurationMs[1], 10000.0);
    EXPECT_EQ(tag->SamplingRateText, "48000Hz");
    EXPECT_EQ(tag->Bitrate[1], 128000u);
    EXPECT_EQ(tag->Channels, 2u);
    EXPECT_EQ(tag->CodecInfoText, "iTunes AAC-LC (.M4A) Audio 1920x1080 fps:30");
    EXPECT_DOUBLE_EQ(tag->FrameRate, 30.0);
    EXPECT_EQ(tag->Bitrate[0], 24000u);
    // Bitrate[1] holds the audio rate and Bitrate[0] the video rate, as the a: and v: parts show.
    EXPECT_EQ(tag->GetBitrateText(), "a:128k, v:24k");
    // The u: part is DurationMs[1] minus DurationMs[0] in seconds. Here it is 10000 − 10000, so a
    // space stands where a sign would.
    EXPECT_EQ(tag->GetDurationText(), "0:10 (u: 0.000)");
    EXPECT_EQ(tag->TrackIds, (QVector<quint32>{1, 2}));
}

// A chapter track of three titles (10, 20, 30 s) referenced by the audio track.
TMovieSpec ChapterMovie(bool oneChunk, bool referenceAfter = false)
{
    TMovieSpec m;
    // A one-letter ChapterSample is 15 bytes (ChapterDataSize 3 × 15 below), and the three lie
    // back to back from MediaStart.
    const QByteArray a = ChapterSample("A"), b = ChapterSample("B"), c = ChapterSample("C");
    m.Media = a + b + c;
    TTrackSpec audio;
    audio.SampleSizes = {10};
    audio.ChunkOffsets = {MediaStart};
    audio.Stts = {{1, 1024}};
    audio.Stsc = {{1, 1}};
    // The audio track names track 7, the text track, as its chapter track.
    audio.ChapterRef = 7;
    TTrackSpec text;
    text.Handler = "text";
    text.TrackId = 7;
    text.Timescale = 1000;
    text.Duration = 60000;
    text.SampleSizes = {quint32(a.size()), quint32(b.size()), quint32(c.size())};
    // Durations of 10, 20 and 30 s at timescale 1000 put the chapter starts at 0, 10 and 30 s.
    text.Stts = {{1, 10000}, {1, 20000}, {1, 30000}};
    // Either one chunk of three samples, or three chunks whose offsets advance by the sizes before
    // them; both must read alike.
    if (oneChunk) {
        text.ChunkOffsets = {MediaStart};
        text.Stsc = {{1, 3}};
    } else {
        text.ChunkOffsets = {MediaStart, MediaStart + quint32(a.size()), MediaStart + quint32(a.size() + b.size())};
        text.Stsc = {{1, 1}};
    }
    // With referenceAfter the text track comes before the audio track that refers to it, so the
    // reference must resolve in either order.
    m.Tracks = referenceAfter ? QList<TTrackSpec>{text, audio} : QList<TTrackSpec>{audio, text};
    m.Duration = 60000;
    return m;
}

TEST_F(Mp4Read, ChapterTrackTitlesTimesAndSpan)
{
    for (bool oneChunk : {false, true}) {
        for (bool after : {false, true}) {
            auto tag = Load(Movie(ChapterMovie(oneChunk, after)));
            EXPECT_EQ(tag->Chapters.Text(), "00:00:00.000=A\r\n00:00:10.000=B\r\n00:00:30.000=C\r\n")
                << oneChunk << after;
            EXPECT_EQ(tag->Tags.Values("chpl"), tag->Chapters.Text());
            EXPECT_EQ(tag->ChapterTrackId, 7u);
            EXPECT_EQ(tag->ChapterDataOffset, MediaStart);
            EXPECT_EQ(tag->ChapterDataSize, 3u * 15u);
            // Stream information is read once, also with a second pass.
            EXPECT_DOUBLE_EQ(tag->DurationMs[1], 1000.0 * 480000 / 48000);
        }
    }
    // Load mode 1, which prepares a save, reads the titles as well.
    auto quick = Load(Movie(ChapterMovie(false)), 1);
    EXPECT_EQ(quick->Chapters.Count(), 3);
    EXPECT_EQ(quick->ChapterDataOffset, MediaStart);
    EXPECT_EQ(quick->ChapterDataSize, 45u);
}

TEST_F(Mp4Read, ChapterSamplesOfEqualLengthShareOneTimeEntry)
{
    TMovieSpec m = ChapterMovie(true);
    // The entry {2, 5000} gives A and B 5 s each, so B starts at 5 s and C at 10 s.
    m.Tracks[1].Stts = {{2, 5000}, {1, 30000}};
    auto tag = Load(Movie(m));
    EXPECT_EQ(tag->Chapters.Text(), "00:00:00.000=A\r\n00:00:05.000=B\r\n00:00:10.000=C\r\n");
}

TEST_F(Mp4Read, ChapterTimesCountInTheChapterTracksOwnTimescale)
{
    TMovieSpec m = ChapterMovie(true);
    // The movie counts at 90000 per second, but the chapter durations 6000 and 12000 at 600 per
    // second are 10 and 20 s, so the starts are 0, 10 and 30 s.
    m.Timescale = 90000;
    m.Duration = 60ull * 90000;
    m.Tracks[1].Timescale = 600;
    m.Tracks[1].Stts = {{1, 6000}, {1, 12000}, {1, 18000}};
    auto tag = Load(Movie(m));
    EXPECT_EQ(tag->Chapters.Text(), "00:00:00.000=A\r\n00:00:10.000=B\r\n00:00:30.000=C\r\n");
}

TEST_F(Mp4Read, DamagedChapterTracksGiveNoChapters)
{
    TMovieSpec tooMany = ChapterMovie(true);
    tooMany.Tracks[1].Stts.clear();
    // Three kinds of damage: 129 time entries for three samples, a third chunk offset of 100000
    // past the media, and a 257-byte first title.
    for (int i = 0; i < 129; ++i) tooMany.Tracks[1].Stts << qMakePair(1u, 10u);
    TMovieSpec beyond = ChapterMovie(false);
    beyond.Tracks[1].ChunkOffsets[2] = 100000;
    TMovieSpec longTitle = ChapterMovie(true);
    longTitle.Media = ChapterSample(QByteArray(257, 'x')) + ChapterSample("B") + ChapterSample("C");
    longTitle.Tracks[1].SampleSizes = {257 + 14, 15, 15};
    for (const TMovieSpec& m : {tooMany, beyond, longTitle}) {
        auto tag = Load(Movie(m));
        EXPECT_EQ(tag->Chapters.Count(), 0);
        EXPECT_EQ(tag->ChapterDataOffset, 0u);
        EXPECT_EQ(tag->Tags.IndexOfName("chpl"), -1);
        // The audio duration is still read, so the damage drops only the chapters.
        EXPECT_DOUBLE_EQ(tag->DurationMs[1], 10000.0);
    }
    // A 256-byte title still loads, so 256 is the longest accepted and 257 is refused.
    TMovieSpec longest = longTitle;
    longest.Media = ChapterSample(QByteArray(256, 'x')) + ChapterSample("B") + ChapterSample("C");
    longest.Tracks[1].SampleSizes = {256 + 14, 15, 15};
    EXPECT_EQ(Load(Movie(longest))->Chapters.Count(), 3);
}

// Builds chpl as a version byte 1, four zero bytes and a 32-bit count. Each chapter then follows
// as a 64-bit start and a one-byte length before its title.
QByteArray NeroChapters(const QList<QPair<quint64, QByteArray>>& chapters)
{
    QByteArray p = QByteArray(1, 1) + QByteArray(4, 0) + Be32(quint32(chapters.size()));
    for (const auto& c : chapters) p += Be64(c.first) + QByteArray(1, char(c.second.size())) + c.second;
    return Atom("chpl", p);
}

// Builds tags/meta as a 32-bit count and then, per item, a 0x80 byte, a 16-bit name length, the
// name, a zero 16-bit word, a 32-bit value length and the value.
QByteArray NeroTags(const QList<QPair<QByteArray, QByteArray>>& items)
{
    QByteArray p = Be32(quint32(items.size()));
    for (const auto& i : items)
        p += QByteArray(1, char(0x80)) + Be16(quint32(i.first.size())) + i.first + Be16(0)
             + Be32(quint32(i.second.size())) + i.second;
    return Atom("tags", Atom("meta", p));
}

TEST_F(Mp4Read, NeroChaptersFillOrReplace)
{
    // 12345670000 units of 100 ns are 1234.567 s, which is the 00:20:34.567 checked below.
    const QByteArray chpl = NeroChapters({{0, "One"}, {12345670000ull, "Two"}});
    // No chapter track: the Nero chapters fill in.
    TMovieSpec m;
    m.Udta = Udta(QByteArray(), chpl);
    auto tag = Load(Movie(m));
    EXPECT_EQ(tag->Chapters.Text(), "00:00:00.000=One\r\n00:20:34.567=Two\r\n");
    EXPECT_EQ(tag->Tags.Values("chpl"), tag->Chapters.Text());

    // A titled chapter track wins with PreferApple, loses without it.
    TMovieSpec both = ChapterMovie(false);
    both.Udta = Udta(QByteArray(), chpl);
    EXPECT_TRUE(Load(Movie(both), 0, true)->Chapters[0].endsWith("=A"));
    EXPECT_TRUE(Load(Movie(both), 0, false)->Chapters[0].endsWith("=One"));
    // Without PreferApple even an empty list replaces.
    QByteArray emptyList = NeroChapters({});
    // The empty list's 9-byte payload plus two zero bytes plus the 8-byte header make 19 bytes.
    emptyList = Atom("chpl", emptyList.mid(8) + QByteArray(2, 0));   // 19 bytes
    both.Udta = Udta(QByteArray(), emptyList);
    tag = Load(Movie(both), 0, false);
    EXPECT_EQ(tag->Chapters.Count(), 0);
    EXPECT_EQ(tag->Tags.IndexOfName("chpl"), -1);
    // A count larger than the atom ends at the atom.
    QByteArray lying = chpl;
    // Byte 13 starts the count, after the 8-byte header, the version byte and four zero bytes.
    lying.replace(13, 4, Be32(1000));
    m.Udta = Udta(QByteArray(), lying);
    EXPECT_EQ(Load(Movie(m))->Chapters.Count(), 2);
}

TEST_F(Mp4Read, NeroTagsFillOrReplace)
{
    const QByteArray items = Item("trkn", 0, Be16(0) + Be16(5) + Be16(10) + Be16(0))
                             + Item("\xA9" "ART", 1, "Apple1") + Item("\xA9" "ART", 1, "Apple2")
                             + Item("gnre", 0, Be16(2)) + Item("\xA9gen", 1, "AppleGenre");
    const QByteArray nero = NeroTags({{"totaltracks", "12"}, {"track", "3"}, {"Artist", "Nero"}, {"title", "NT"},
                                      {"genre", "NeroGenre"}, {"unknownfield", "x"}, {"disc", "2"}});
    TMovieSpec m;
    m.Udta = Udta(items, nero);
    // With PreferApple the item list keeps its values, and Nero fills only the missing ones, here
    // title and disc.
    auto apple = Load(Movie(m), 0, true);
    EXPECT_EQ(apple->Tags.Values("trkn"), "5/10");
    EXPECT_EQ(apple->Tags.Values(C + "ART"), "Apple1");
    EXPECT_EQ(apple->Tags.Values(C + "nam"), "NT");
    EXPECT_EQ(apple->Tags.Values(C + "gen"), "AppleGenre");
    EXPECT_EQ(apple->Tags.Values("disk"), "2");

    // Without PreferApple Nero values replace: track 3 with total 12 becomes 3/12, and the Nero
    // genre removes gnre and sets ©gen.
    auto nero1 = Load(Movie(m), 0, false);
    EXPECT_EQ(nero1->Tags.Values("trkn"), "3/12");
    // The first artist line is removed; the second keeps a value, so the Nero
    // artist is not added.
    EXPECT_EQ(nero1->Tags.Values(C + "ART"), "Apple2");
    EXPECT_EQ(nero1->Tags.IndexOfName("gnre"), -1);
    EXPECT_EQ(nero1->Tags.Values(C + "gen"), "NeroGenre");

    m.Udta = Udta(QByteArray(), NeroTags({{"totaltracks", "12"}, {"Track", "4"}}));
    auto onlyTotal = Load(Movie(m));
    // "Track" is not "track": it maps to "trkn" as a plain value first.
    EXPECT_EQ(onlyTotal->Tags.Values("trkn"), "4");
}

TEST_F(Mp4Read, DurationAndBitrateTexts)
{
    TVkTagMP4 t;
    // An empty tag gives 0:00, no bitrate text and a play length of 0.
    EXPECT_EQ(t.GetDurationText(), "0:00");
    EXPECT_EQ(t.GetBitrateText(), "");
    EXPECT_EQ(t.GetPlayLength(), 0u);
    t.DurationMs[1] = 245000;
    EXPECT_EQ(t.GetDurationText(), "4:05");
    t.DurationMs[0] = 3723000;
    t.DurationMs[1] = 3722500;
    // 3723000 ms is 1:02:03, and u is 3722.5 − 3723 = −0.500 s.
    EXPECT_EQ(t.GetDurationText(), "1:02:03 (u:-0.500)");
    t.DurationMs[0] = 225000;
    t.DurationMs[1] = 226234;
    EXPECT_EQ(t.GetDurationText(), "3:45 (u:+1.234)");
    t.DurationMs[1] = 0;
    // With no second duration the u part is left out.
    EXPECT_EQ(t.GetDurationText(), "3:45");
    // 61499 ms gives a play length of 61 s while DurationMs[0] is only 0.4 ms.
    t.DurationMs[0] = 0.4;
    t.DurationMs[1] = 61499;
    EXPECT_EQ(t.GetPlayLength(), 61u);
    t.Bitrate[1] = 127499;
    // Kilobits are rounded half up: 127499 gives 127k and 127500 gives 128k.
    EXPECT_EQ(t.GetBitrateText(), "127k");
    t.Bitrate[1] = 127500;
    EXPECT_EQ(t.GetBitrateText(), "128k");
    t.Bitrate[1] = 0;
    t.Bitrate[0] = 1500000;
    // An audio rate of 0 leaves the a: part empty while the video still shows 1500k.
    EXPECT_EQ(t.GetBitrateText(), "a:, v:1500k");
}

// Durations and sizes of a damaged file can make rates and lengths far larger
// than the whole numbers they are shown as: those are held at the largest
// value instead of overflowing.
TEST_F(Mp4Read, RatesAndLengthsOfDamagedFilesStayInRange)
{
    // Audio lasting 2^64 - 1 seconds beside a video of 1 ms.
    TTrackSpec endless;
    endless.Version = 1;
    endless.Timescale = 1;
    // 2^64 − 1 seconds at 1 per second are about 1.8e22 ms.
    endless.Duration = ~0ull;
    endless.SampleSizes = {10};
    endless.ChunkOffsets = {MediaStart};
    endless.Stts = {{1, 1}};
    endless.Stsc = {{1, 1}};
    TTrackSpec blink;
    blink.Handler = "vide";
    blink.TrackId = 2;
    blink.Timescale = 1000;
    blink.Duration = 1;
    blink.SampleSizes = {5};
    blink.ChunkOffsets = {MediaStart};
    blink.Stsc = {{1, 1}};
    TMovieSpec m;
    m.Tracks = {endless, blink};
    auto tag = Load(Movie(m));
    EXPECT_GT(tag->DurationMs[1], 1e22);
    // The difference is held at 2147483.647 s, that is 2^31 − 1 ms.
    EXPECT_EQ(tag->GetDurationText(), "0:00 (u:+2147483.647)");
    tag->DurationMs[0] = 0;
    // The play length is held at 4294967 s, the whole seconds in 2^32 − 1 ms.
    EXPECT_EQ(tag->GetPlayLength(), 4294967u);
    EXPECT_FALSE(tag->GetDurationText().startsWith('-'));

    // 400 samples of 4 GB within a thousandth of a millisecond, and a video
    // of 2^32 - 1 frames in one tick of 1 / (2^32 - 1) seconds.
    TTrackSpec dense;
    dense.Timescale = 0xFFFFFFFF;
    dense.Duration = 4295;
    for (int i = 0; i < 400; ++i) dense.SampleSizes << 0xFFFFFFFF;
    dense.ChunkOffsets = {MediaStart};
    dense.Stts = {{400, 1}};
    dense.Stsc = {{1, 400}};
    TTrackSpec frames;
    frames.Handler = "vide";
    frames.TrackId = 2;
    frames.Timescale = 0xFFFFFFFF;
    frames.Duration = 1;
    frames.SampleSizes = {5};
    frames.ChunkOffsets = {MediaStart};
    frames.Stsc = {{1, 0xFFFFFFFF}};
    m.Tracks = {dense, frames};
    tag = Load(Movie(m));
    // 400 × (2^32 − 1) bytes over 4295 units at 2^32 − 1 per second exceed 2^32 − 1 b/s, so the
    // rate is held at 0xFFFFFFFF.
    EXPECT_EQ(tag->Bitrate[1], 0xFFFFFFFFu);
    EXPECT_GT(tag->FrameRate, 1e18);
    // 4294967295 / 1000 is shown as 4294967k.
    EXPECT_EQ(tag->GetBitrateText(), "4294967k");
}

TEST_F(Mp4Read, NamingClosingAndQueries)
{
    TVkTagMP4 t;
    // Without a file name LoadFromFile returns false.
    EXPECT_FALSE(t.LoadFromFile(0, true));
    EXPECT_TRUE(t.SetFileName(dir.filePath("missing.m4a")));
    EXPECT_EQ(t.CodecInfoText, "N/A");
    // While a name is set, SetFileName returns false and keeps the first one; only after Close is
    // a new name taken.
    EXPECT_FALSE(t.SetFileName("other"));
    EXPECT_EQ(t.FileName, dir.filePath("missing.m4a"));
    EXPECT_FALSE(t.LoadFromFile(0, true));
    t.Close();
    EXPECT_TRUE(t.SetFileName("other"));

    t.Tags.SetText(C + "ART=\r\naART=Band");
    // Names separated by | are tried in order and empty values are skipped, so the empty ©ART
    // gives way to aART.
    EXPECT_EQ(t.GetFirstValue(C + "ART|aART"), "Band");
    EXPECT_EQ(t.GetFirstValue("aART"), "Band");
    EXPECT_EQ(t.GetFirstValue("none|nothing"), "");
}

TEST_F(Mp4Read, PicturesOnlyModeFallsBackToTheNewFile)
{
    TMovieSpec m;
    m.Udta = Udta(Atom("covr", DataAtom(14, ReadAll(FixturePath("cover.png")))));
    const QString path = dir.filePath("swap.m4a");
    // Only the .new_mp4 companion exists: mode 2 loads from it, while mode 0 reports failure.
    WriteAll(path + ".new_mp4", Movie(m));
    bool loaded = false;
    auto tag = LoadMp4(path, 2, true, &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(tag->PictureCount(), 1);
    LoadMp4(path, 0, true, &loaded);
    EXPECT_FALSE(loaded);
}

TEST_F(Mp4Read, PictureObjects)
{
    const QByteArray png = ReadAll(FixturePath("cover.png"));
    TMemoryStream source(QByteArray("junk") + png);
    source.SetPosition(4);
    // Length 0 takes the whole stream, junk included, whatever the position; since the bytes begin
    // with junk, the class is 13.
    mp4METADATA_PICTURE whole(&source, 0);
    EXPECT_EQ(whole.Data.Bytes().size(), png.size() + 4);
    EXPECT_EQ(whole.DataType, 13);
    source.SetPosition(4);
    // With a length, reading starts at the position and takes the PNG bytes alone, class 14.
    mp4METADATA_PICTURE part(&source, qint32(png.size()));
    EXPECT_EQ(part.DataType, 14);
    EXPECT_EQ(part.GetInfoText(), "(image/png) 101 bytes");
    // Three bytes cannot match the PNG signature, so the class stays 13.
    TMemoryStream tiny(QByteArray("\x89PN", 3));
    EXPECT_EQ(mp4METADATA_PICTURE(&tiny, 0).DataType, 13);
    EXPECT_EQ(mp4METADATA_PICTURE().GetInfoText(), "(image/jpeg) 0 bytes");
    TMemoryStream shortSource(QByteArray(10, 0));
    // Asking for 100 bytes from a 10-byte stream throws EReadError.
    EXPECT_THROW(mp4METADATA_PICTURE(&shortSource, 100), EReadError);

    QImage image;
    mp4METADATA_PICTURE().AssignTo(image);
    EXPECT_TRUE(image.isNull());
    part.AssignTo(image);
    EXPECT_EQ(image.size(), QSize(16, 16));
    mp4METADATA_PICTURE encoded;
    // Assign encodes as JPEG; the bytes start with FF D8 and the class is 13.
    encoded.Assign(image, "JPEG");
    EXPECT_EQ(encoded.DataType, 13);
    EXPECT_TRUE(encoded.Data.Bytes().startsWith("\xFF\xD8"));

    // A picture file of another format is stored as PNG, so its class is right.
    const QString bmp = dir.filePath("p.bmp");
    image.save(bmp, "BMP");
    mp4METADATA_PICTURE loaded;
    loaded.LoadFromFile(bmp);
    EXPECT_EQ(loaded.DataType, 14);
    WriteAll(dir.filePath("bad.jpg"), "not a picture");
    EXPECT_THROW(loaded.LoadFromFile(dir.filePath("bad.jpg")), EFormatError);

    TVkTagMP4 t;
    t.AddPicture(new mp4METADATA_PICTURE(&part));
    // An index in range returns that picture and adds none.
    t.GetPicture(0);
    EXPECT_EQ(t.PictureCount(), 1);
    // An index past the end appends a single empty picture, so the count becomes 2, not 6.
    mp4METADATA_PICTURE* added = t.GetPicture(5);
    EXPECT_EQ(t.PictureCount(), 2);
    EXPECT_EQ(added->Data.Bytes().size(), 0);
    EXPECT_EQ(t.GetPictureInfoText(), "(image/png) 101 bytes\n(image/jpeg) 0 bytes");
    // AddPicture and GetPicture leave Modified unset.
    EXPECT_FALSE(t.Modified);
}

TEST_F(Mp4Read, CopyUserDataAndMerge)
{
    TMovieSpec m;
    m.Udta = Udta(Item("\xA9nam", 1, "T") + Item("\xA9" "ART", 1, "A"));
    const QString path = dir.filePath("u.m4a");
    auto tag = LoadMp4Bytes(path, Movie(m));
    TMemoryStream out;
    out.WriteBytes("pre");
    EXPECT_TRUE(tag->CopyUserData(out));
    // CopyUserData appends the whole udta atom behind what the stream already holds.
    EXPECT_EQ(out.Bytes(), "pre" + m.Udta);

    TMovieSpec none;
    auto bare = LoadMp4Bytes(dir.filePath("n.m4a"), Movie(none));
    TMemoryStream untouched;
    // With no udta, or no file name, it returns false and writes nothing.
    EXPECT_FALSE(bare->CopyUserData(untouched));
    EXPECT_EQ(untouched.Size(), 0);
    TVkTagMP4 unnamed;
    EXPECT_FALSE(unnamed.CopyUserData(untouched));

    const QByteArray png = ReadAll(FixturePath("cover.png"));
    TVkTagMP4 other;
    other.Tags.SetText(C + "nam=\r\n" + C + "ART=X\r\n" + C + "ART=Y\r\ntmpo=90");
    TMemoryStream p1(png), p2(png + "z"), p3(QByteArray(101, 'q'));
    other.AddPicture(new mp4METADATA_PICTURE(&p1, 0));
    other.AddPicture(new mp4METADATA_PICTURE(&p2, 0));
    other.AddPicture(new mp4METADATA_PICTURE(&p2, 0));
    tag->AddPicture(new mp4METADATA_PICTURE(&p3, 0));   // same size as png, but JPEG class
    TMemoryStream p4(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(93, 0));
    tag->AddPicture(new mp4METADATA_PICTURE(&p4, 0));   // PNG of 101 bytes
    // Assign merges other into tag. Other's empty ©nam leaves T, ©ART ends as Y and the new tmpo
    // is added.
    tag->Assign(other);
    EXPECT_EQ(tag->Tags.Values(C + "nam"), "T");
    EXPECT_EQ(tag->Tags.Values(C + "ART"), "Y");
    EXPECT_EQ(tag->Tags.Values("tmpo"), "90");
    // p1 equals p4 by type and size and is not added; both copies of p2 are.
    EXPECT_EQ(tag->PictureCount(), 4);
}

} // namespace
