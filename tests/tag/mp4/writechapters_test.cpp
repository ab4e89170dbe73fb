// Pieces of the file rewrite: writer limit and count, chunk offset moves,
// chapter ordering and the chapter text track (checked with ffprobe).
#include "atombuilder.h"
#include "mp4fixture.h"

#include "support/testsupport.h"
#include "tag/mp4/atoms.h"
#include "tag/mp4/chunkoffsets.h"
#include "tag/mp4/mp4writer.h"
#include "tag/mp4/writerlimit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Checks the writer limit and the shared writer count: a default of 3, out-of-range values
// ignored, and a count that stays balanced when many threads use it.
TEST(Mp4WriterLimit, RangeAndCount)
{
    EXPECT_EQ(GetMP4WriterLimit(), 3);
    EXPECT_EQ(GetMP4WriterCount(), 0);
    // The values 0, -1 and 10 are each refused, so the limit stays 3. The values 9 and 1 are
    // accepted below, which together point to a range of 1 to 9.
    for (int bad : {0, -1, 10}) {
        SetMP4WriterLimit(bad);
        EXPECT_EQ(GetMP4WriterLimit(), 3);
    }
    SetMP4WriterLimit(9);
    EXPECT_EQ(GetMP4WriterLimit(), 9);
    SetMP4WriterLimit(1);
    EXPECT_EQ(GetMP4WriterLimit(), 1);
    // The default is put back so that the count checks and later tests run with a limit of 3.
    SetMP4WriterLimit(3);

    // Eight threads each raise and lower the count 1000 times. If any raise or lower were lost
    // under contention, the count would not be back at 0.
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] {
            for (int k = 0; k < 1000; ++k) {
                RaiseMP4WriterCount();
                LowerMP4WriterCount();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(GetMP4WriterCount(), 0);
    // Lowering at zero leaves the count at 0 instead of letting it go negative.
    LowerMP4WriterCount();
    EXPECT_EQ(GetMP4WriterCount(), 0);
}

// Cuts `count` table entries of `width` bytes each, starting at byte `from` of the stream.
QByteArray Entries(const TMemoryStream& s, int from, int count, int width)
{
    return s.Bytes().mid(from, count * width);
}

TEST(Mp4ChunkOffsets, ShiftInBothTableWidths)
{
    // The entries start at byte 24: the 8-byte "stbl" header, then the 8-byte table header, then 4
    // bytes of version and flags, then the 4-byte count.
    TMemoryStream stco(Atom("stbl", FullAtom("stco", 0, Be32(2) + Be32(1000) + Be32(5000))) + "tail");
    EXPECT_EQ(ShiftChunkOffsets(stco, 0, 4096), TChunkShift::Done);
    // Each entry moves by 4096: 1000 becomes 5096 and 5000 becomes 9096.
    EXPECT_EQ(Entries(stco, 24, 2, 4), Be32(5096) + Be32(9096));
    EXPECT_TRUE(stco.Bytes().endsWith("tail"));

    // The first 8-byte entry is above 32 bits, so this table only works with 64-bit arithmetic.
    TMemoryStream co64(Atom("stbl", FullAtom("co64", 0, Be32(2) + Be64(0x100000010ull) + Be64(0xFFFFFFF0ull))));
    EXPECT_EQ(ShiftChunkOffsets(co64, 0, -500), TChunkShift::Done);
    EXPECT_EQ(Entries(co64, 24, 1, 8), Be64(0x100000010ull - 500));
    // Across both calls the second entry moves by -500 + 532 = +32, which takes 0xFFFFFFF0 past 32
    // bits. A "co64" table can hold that.
    EXPECT_EQ(ShiftChunkOffsets(co64, 0, 532), TChunkShift::Done);
    EXPECT_EQ(Entries(co64, 32, 1, 8), Be64(0xFFFFFFF0ull + 32));

    // Two tables (players read the first, taggers move all): both move.
    // Neither: nothing changes.
    const QByteArray both = Atom("stbl", FullAtom("stco", 0, Be32(1) + Be32(10)) + FullAtom("co64", 0, Be32(1) + Be64(10)));
    TMemoryStream b(both);
    EXPECT_EQ(ShiftChunkOffsets(b, 0, 5), TChunkShift::Done);
    // 15 replaces 10 at bytes 24..28. The next 16 bytes are the "co64" header, version, flags and
    // count, which stay as they were, and its single entry also becomes 15.
    EXPECT_EQ(b.Bytes(), both.left(24) + Be32(15) + both.mid(28, 16) + Be64(15));
    TMemoryStream none(Atom("stbl", Atom("stsz", QByteArray(12, 0))));
    EXPECT_EQ(ShiftChunkOffsets(none, 0, 5), TChunkShift::NoTable);
}

TEST(Mp4ChunkOffsets, RefusesWhatATableCannotHoldAndLeavesItAlone)
{
    const QByteArray table = Atom("stbl", FullAtom("stco", 0, Be32(2) + Be32(100) + Be32(0xFFFFFF00u)));
    TMemoryStream up(table);
    // 0xFFFFFF00 + 0x1000 does not fit in 32 bits. Below, 100 - 200 would go negative. Either way
    // the whole table stays byte for byte as it was, including the entry that could have moved.
    EXPECT_EQ(ShiftChunkOffsets(up, 0, 0x1000), TChunkShift::Overflow);
    EXPECT_EQ(up.Bytes(), table);
    TMemoryStream down(table);
    EXPECT_EQ(ShiftChunkOffsets(down, 0, -200), TChunkShift::Overflow);
    EXPECT_EQ(down.Bytes(), table);
    // A count beyond the table's room stops at its end; the bytes after stay.
    const QByteArray lying = Atom("stbl", FullAtom("stco", 0, Be32(1000) + Be32(7))) + Be32(99);
    TMemoryStream l(lying);
    EXPECT_EQ(ShiftChunkOffsets(l, 0, 1), TChunkShift::Done);
    EXPECT_EQ(l.Bytes(), lying.left(24) + Be32(8) + Be32(99));
}

TEST(Mp4ChunkOffsets, EachChunkMovesWithItsOwnPiece)
{
    // Two media pieces that were apart in the old file land back to back.
    const QVector<MediaPiece> pieces = {{1000, 500, 300}, {5000, 100, 800}};
    const QByteArray table = Atom("stbl", FullAtom("co64", 0, Be32(3) + Be64(1000) + Be64(1499) + Be64(5050)));
    TMemoryStream s(table);
    EXPECT_EQ(MoveChunkOffsets(s, 0, pieces), TChunkShift::Done);
    EXPECT_EQ(Entries(s, 24, 3, 8), Be64(300) + Be64(799) + Be64(850));
    // An offset in no piece (here: in a dropped stretch) refuses the table,
    // and so does one in a second table: neither table changes.
    for (const QByteArray& tables : {FullAtom("stco", 0, Be32(1) + Be32(2000)),
                                     FullAtom("stco", 0, Be32(1) + Be32(1000)) + FullAtom("stco", 0, Be32(1) + Be32(2000))}) {
        TMemoryStream lost(Atom("stbl", tables));
        const QByteArray before = lost.Bytes();
        EXPECT_EQ(MoveChunkOffsets(lost, 0, pieces), TChunkShift::OutsidePieces);
        EXPECT_EQ(lost.Bytes(), before);
    }
}

// Sets the chapter text, sorts it through a writer thread, and returns the text as it stands
// afterwards. Each line of the result ends in "\r\n".
QString SortedText(const QString& lines)
{
    TVkTagMP4 t;
    t.Chapters.SetText(lines);
    TMP4FileWriteThread w(&t);
    w.SortChapterList();
    return t.Chapters.Text();
}

TEST(Mp4ChapterOrder, SortsDropsRepeatsAndStartsAtZero)
{
    // When no chapter starts at zero, an entry at zero with an empty title is put first.
    EXPECT_EQ(SortedText("00:02:00.000=B\r\n00:01:00.000=A"), "00:00:00.000=\r\n00:01:00.000=A\r\n00:02:00.000=B\r\n");
    EXPECT_EQ(SortedText("00:00:00.000=Intro\r\n00:00:10.000=Next"), "00:00:00.000=Intro\r\n00:00:10.000=Next\r\n");
    // Of two chapters with the same time, the first one listed (A) is kept and B is dropped.
    EXPECT_EQ(SortedText("00:01:00.000=A\r\n00:01:00.000=B\r\n00:00:30.000=C"),
              "00:00:00.000=\r\n00:00:30.000=C\r\n00:01:00.000=A\r\n");
    // "1:00" counts as the same time as 00:01:00.000, so Y is dropped as a repeat, and X keeps the
    // short form it was written in.
    EXPECT_EQ(SortedText("1:00=X\r\n00:01:00.000=Y"), "00:00:00.000=\r\n1:00=X\r\n");
    // A line with no time stays in place, and no zero-time entry is added ahead of it.
    EXPECT_EQ(SortedText("no time\r\n00:00:05.000=Five"), "no time\r\n00:00:05.000=Five\r\n");
    EXPECT_EQ(SortedText(""), "");
    TVkTagMP4 t;
    t.Chapters.SetText("00:00:05.000=Only");
    TMP4FileWriteThread(&t).SortChapterList();
    // A zero entry is inserted at index 0, so the 5-second chapter sits at index 1. Its object
    // holds the start in milliseconds: 5000.
    EXPECT_EQ(t.Chapters.Objects(1), reinterpret_cast<void*>(quintptr(5000)));
}

TEST(Mp4ChapterTrack, WorkedExampleBytes)
{
    TVkTagMP4 t;
    t.Timescale = 1000;
    t.MovieDuration = 60000;
    t.ChapterTrackId = 2;
    t.Chapters.SetText("00:00:00.000=abc\r\n00:00:01.500=");
    TMP4FileWriteThread w(&t);
    TMemoryStream block, trak;
    w.BuildChapterTrack(block, trak);
    // Each sample is a 2-byte length, the title, and a 12-byte "encd" atom. That gives 2+3+12 = 17
    // bytes for "abc" and 2+0+12 = 14 for the empty title. With the 8-byte "mdat" header the total
    // is 39.
    EXPECT_EQ(block.Bytes(), Be32(39) + "mdat" + QByteArray::fromHex("0003616263") + Be32(12) + "encd" + Be32(0x100)
                                 + Be16(0) + Be32(12) + "encd" + Be32(0x100));
    EXPECT_EQ(trak.Size(), 488);
    EXPECT_EQ(qFromBigEndian<quint32>(trak.Bytes().constData()), 488u);
    const QByteArray b = trak.Bytes();
    // The first chapter lasts 1500 ticks. The last one runs to the movie's end: 60000 - 1500 =
    // 58500.
    EXPECT_TRUE(b.contains(FullAtom("stts", 0, Be32(2) + Be32(1) + Be32(1500) + Be32(1) + Be32(58500))));
    EXPECT_TRUE(b.contains(FullAtom("stsz", 0, Be32(0) + Be32(2) + Be32(17) + Be32(14))));
    // The chunk offsets are counted from the start of the block: 8 skips the "mdat" header, and 8
    // + 17 = 25.
    EXPECT_TRUE(b.endsWith(FullAtom("stco", 0, Be32(2) + Be32(8) + Be32(25))));
    // Every size field agrees with the atoms it holds.
    TMemoryStream check(b);
    // The return value is the size of the atom found: a two-entry "stco" is 8 + 4 + 4 + 2×4 = 24.
    // Finding it means the size fields along the path are consistent.
    EXPECT_EQ(FindAtom(check, "trak.mdia.minf.stbl.stco", 0), 24u);

    // A file of 4 GiB or more gets "co64"; ticks round halves up.
    TVkTagMP4 big;
    big.FileSize = 0x100000000ll;
    big.Timescale = 44100;
    big.MovieDuration = 441000;
    big.Chapters.SetText("00:00:00.000=\r\n00:00:00.001=a\r\n00:00:00.010=b\r\n00:00:20.000=late");
    TMemoryStream block2, trak2;
    TMP4FileWriteThread(&big).BuildChapterTrack(block2, trak2);
    // At 44100 ticks per second, 1 ms becomes 44 ticks and 10 ms becomes 441, so the second
    // chapter lasts 397. The chapter at 20 s lies past the 10 s movie, so the third chapter runs
    // to 441000 and the last one gets 0 ticks.
    EXPECT_TRUE(trak2.Bytes().contains(FullAtom("stts", 0, Be32(4) + Be32(1) + Be32(44) + Be32(1) + Be32(397) + Be32(1)
                                                                + Be32(441000 - 441) + Be32(1) + Be32(0))));
    // Against the two-chapter "stco" track of 488 bytes (base 456), each of the four samples adds
    // 8 bytes of "stts" and 4 of "stsz" (the 12 × 4), plus an 8-byte "co64" entry (the 8 × 4).
    EXPECT_EQ(trak2.Size(), 456 + 12 * 4 + 8 * 4);
}

// A chapter track built here and put into a file made by ffmpeg reads back in
// ffprobe and in our reader with the same titles and times.
TEST(Mp4ChapterTrack, ReadBackByFfprobeAndOurReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.m4a");
    // Makes a 3-second, 8 kHz sine tone encoded as AAC.
    ASSERT_EQ(RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                    "sine=frequency=440:sample_rate=8000:duration=3", "-c:a", "aac", path})
                  .exitCode,
              0);
    const QByteArray file = ReadAll(path);
    auto probe = LoadMp4(path);
    TVkTagMP4& t = *probe;
    t.ChapterTrackId = 7;
    // The chapters are given out of order and include a non-ASCII title. They are sorted before
    // the track is built.
    t.Chapters.SetText(QString::fromUtf8("00:00:01.000=Zweite é\r\n00:00:00.000=Erste\r\n00:00:02.250=Dritte"));
    TMP4FileWriteThread w(&t);
    w.SortChapterList();
    TMemoryStream block, trak;
    w.BuildChapterTrack(block, trak);

    // ffmpeg puts "moov" last: insert the sample block before it, the track
    // into it, and a "chap" reference into the audio track.
    const int moovAt = file.indexOf("moov") - 4;
    QByteArray moov = file.mid(moovAt + 8);
    // The first "trak" in "moov" is taken as the audio track, and the chapter reference to id 7 is
    // appended to it.
    const int trakAt = moov.indexOf("trak") - 4;
    const quint32 trakSize = qFromBigEndian<quint32>(moov.constData() + trakAt);
    const QByteArray audio = Atom("trak", moov.mid(trakAt + 8, int(trakSize) - 8) + Atom("tref", Atom("chap", Be32(7))));
    moov = moov.left(trakAt) + audio + moov.mid(trakAt + int(trakSize)) + trak.Bytes();
    TMemoryStream head(Atom("moov", moov));
    qint64 stbl = 0;
    // The last "trak" is the chapter track just appended at the end of "moov".
    const qint64 trakStart = head.Bytes().lastIndexOf("trak") - 4;
    ASSERT_GT(FindAtom(head, "trak.mdia.minf.stbl", trakStart, &stbl), 0u);
    // The block is written at moovAt, so adding moovAt turns its block-relative chunk offsets into
    // file offsets. Data before moovAt does not move, so the audio offsets need no change.
    EXPECT_EQ(ShiftChunkOffsets(head, stbl, moovAt), TChunkShift::Done);
    WriteAll(path, file.left(moovAt) + block.Bytes() + head.Bytes());

    const ProcessResult r = RunProcess("ffprobe", {"-v", "error", "-show_chapters", "-of", "json", path});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonArray chapters = QJsonDocument::fromJson(r.out).object()["chapters"].toArray();
    ASSERT_EQ(chapters.size(), 3);
    const QStringList titles{"Erste", QString::fromUtf8("Zweite é"), "Dritte"};
    const double starts[] = {0, 1, 2.25};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chapters[i].toObject()["tags"].toObject()["title"].toString(), titles[i]);
        EXPECT_DOUBLE_EQ(chapters[i].toObject()["start_time"].toString().toDouble(), starts[i]);
    }
    auto back = LoadMp4(path);
    EXPECT_EQ(back->Chapters.Text(),
              QString::fromUtf8("00:00:00.000=Erste\r\n00:00:01.000=Zweite é\r\n00:00:02.250=Dritte\r\n"));
    // The first sample sits right after the 8-byte "mdat" header. The reported size leaves that
    // header out.
    EXPECT_EQ(back->ChapterDataOffset, quint64(moovAt + 8));
    EXPECT_EQ(back->ChapterDataSize, quint64(block.Size() - 8));
}

} // namespace

namespace {

// Builds a new "moov" from the old one through the writer thread and returns the bytes it writes.
QByteArray MoovBody(TVkTagMP4& t, const QByteArray& oldMoov)
{
    TMemoryStream old(oldMoov), out;
    TMP4FileWriteThread(&t).BuildMoovBody(out, old);
    return out.Bytes();
}

// A one-sample track with the given id and handler, enough for the moov rewrite to walk.
TTrackSpec Simple(quint32 id, const QByteArray& handler = "soun")
{
    TTrackSpec s;
    s.TrackId = id;
    s.Handler = handler;
    s.SampleSizes = {10};
    s.ChunkOffsets = {500};
    s.Stts = {{1, 10}};
    s.Stsc = {{1, 1}};
    return s;
}

TEST(Mp4MoovBody, ChapterReferencesFollowTheChapterList)
{
    const QByteArray mvhd = MovieHeader(1000, 5000);
    const QByteArray a = Track(Simple(1)), v = Track(Simple(3, "vide"));
    const QByteArray old = Atom("moov", mvhd + a + v + Udta(Item("\xA9nam", 1, "x")));

    // Chapters added: the lowest free id, a new "tref" at the end of each track.
    TVkTagMP4 t;
    // Ids 1 and 3 are taken, so 2 is the lowest free id.
    t.TrackIds = {1, 3};
    t.Chapters.SetText("00:00:00.000=A");
    const QByteArray added = MoovBody(t, old);
    EXPECT_EQ(t.ChapterTrackId, 2u);
    const QByteArray tref = Atom("tref", Atom("chap", Be32(2)));
    // The old "udta" is absent from the result. The first 8 bytes are taken over from the old atom
    // unchanged.
    EXPECT_EQ(added.mid(8), mvhd + Atom("trak", a.mid(8) + tref) + Atom("trak", v.mid(8) + tref));
    EXPECT_EQ(added.left(8), old.left(8));

    // A track with another reference keeps it, the chapter box after it.
    const QByteArray withRef = Atom("trak", v.mid(8) + Atom("tref", Atom("sync", Be32(1))));
    const QByteArray other = MoovBody(t, Atom("moov", mvhd + withRef));
    // The "chap" entry goes into the existing "tref" after "sync", instead of a second "tref".
    EXPECT_EQ(other.mid(8), mvhd + Atom("trak", v.mid(8) + Atom("tref", Atom("sync", Be32(1)) + Atom("chap", Be32(2)))));

    // Chapters removed: the old chapter track and the references go; a "tref"
    // with other references keeps them.
    TTrackSpec text = Simple(2, "text");
    // This chunk offset is what the removal below reports as ChapterDataOffset.
    text.ChunkOffsets = {777};
    const QByteArray chapTrack = Track(text);
    const QByteArray refA = Atom("trak", a.mid(8) + tref);
    const QByteArray refV = Atom("trak", v.mid(8) + Atom("tref", Atom("sync", Be32(1)) + Atom("chap", Be32(2))));
    const QByteArray withChapters = Atom("moov", mvhd + refA + refV + chapTrack);
    TVkTagMP4 none;
    none.ChapterTrackId = 2;
    const QByteArray removed = MoovBody(none, withChapters);
    // Track a loses its "tref", which held only "chap". Track v keeps "sync".
    EXPECT_EQ(removed.mid(8), mvhd + a + Atom("trak", v.mid(8) + Atom("tref", Atom("sync", Be32(1)))));
    EXPECT_EQ(none.ChapterDataOffset, 777u);

    // Chapters kept: tracks unchanged, the old chapter track left out.
    TVkTagMP4 kept;
    kept.ChapterTrackId = 2;
    kept.Chapters.SetText("00:00:00.000=A");
    EXPECT_EQ(MoovBody(kept, withChapters).mid(8), mvhd + refA + refV);
    // The existing chapter track id is kept instead of a new one being chosen.
    EXPECT_EQ(kept.ChapterTrackId, 2u);

    // A track without a header is left out.
    TVkTagMP4 plain;
    // This "trak" holds only "mdia" and no header, so it is dropped while track a stays.
    EXPECT_EQ(MoovBody(plain, Atom("moov", mvhd + Atom("trak", Atom("mdia")) + a)).mid(8), mvhd + a);
}

} // namespace
