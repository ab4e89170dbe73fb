// Building the user data atom of a save: item kinds, carry-over of what the
// tag lines cannot express, Nero atoms; checked byte for byte, read back with
// our reader and with mutagen.
#include "atombuilder.h"
#include "mp4fixture.h"

#include "platform/strutils.h"
#include "support/testsupport.h"
#include "tag/mp4/atomtable.h"
#include "tag/mp4/mp4writer.h"
#include "tag/mp4/writerlimit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

const QString C = QStringLiteral("\u00A9");

// The user data atom built from `lines` against an old movie atom.
QByteArray Build(TVkTagMP4& tag, const QString& lines, const QByteArray& oldMoov = Atom("moov"))
{
    // One line per CR LF: a value may hold a bare LF.
    tag.Tags.Clear();
    for (const QString& line : lines.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) tag.Tags.Add(line);
    TMemoryStream old(oldMoov), out;
    TMP4FileWriteThread writer(&tag);
    writer.BuildUserData(out, old);
    EXPECT_EQ(out.Position(), 4);
    EXPECT_EQ(tag.UdtaSize, quint32(out.Size()));
    return out.Bytes();
}

// The item list part of a built user data atom (from "ilst" on, before the Nero atoms).
QByteArray Items(const QByteArray& udta)
{
    const quint32 ilstSize = qFromBigEndian<quint32>(udta.constData() + 54);
    return udta.mid(62, ilstSize - 8);
}

// A file whose "moov" (at the end) gets `udta` in place of its own.
QByteArray WithUdta(const QByteArray& file, const QByteArray& udta)
{
    const int moovAt = file.indexOf("moov") - 4;
    QByteArray moov = file.mid(moovAt + 8);
    const int udtaAt = moov.indexOf("udta") - 4;
    if (udtaAt >= 0 && qFromBigEndian<quint32>(moov.constData() + udtaAt) + udtaAt == quint32(moov.size()))
        moov.truncate(udtaAt);
    return file.left(moovAt) + Atom("moov", moov + udta);
}

TEST(Mp4WriteValues, SetValuesAndModified)
{
    TVkTagMP4 t;
    t.SetValues("", "x");
    EXPECT_EQ(t.Tags.Count(), 0);
    EXPECT_FALSE(t.Modified);
    t.SetValues(C + "gen|gnre", "Rock");
    EXPECT_EQ(t.Tags.Text(), C + "gen=Rock\r\ngnre=Rock\r\n");
    EXPECT_TRUE(t.Modified);
    t.Modified = false;
    t.SetValues("gnre", "Rock");
    EXPECT_FALSE(t.Modified);
    t.Tags.SetText(C + "ART=a");
    t.SetValues(C + "art", "b");
    EXPECT_EQ(t.Tags.Text(), C + "ART=b\r\n");
    t.SetValues(C + "ART", "");
    EXPECT_EQ(t.Tags.Count(), 0);
    EXPECT_TRUE(t.Modified);
}

TEST(Mp4WriteValues, SplitMultiValues)
{
    const QString d = QStringLiteral("\u23CE");
    TStringList keep;
    keep.SetCommaText("ldes,\u00A9lyr,\u00A9cmt,----:com.apple.iTunes:iTunMOVI");
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {C + "ART=A" + d + "B", C + "ART=A\r\n" + C + "ART=B\r\n"},
        {C + "ART=A" + d + d + "B", C + "ART=A\r\n" + C + "ART=\r\n" + C + "ART=B\r\n"},
        {C + "ART= A " + d + " B", C + "ART=A\r\n" + C + "ART=B\r\n"},
        {C + "nam=", C + "nam=\r\n"},
        {"=novalue", ""},
        {C + "nam=a\nb", C + "nam=a\r\n" + C + "nam=b\r\n"},
        {C + "LYR=a\nb" + d + "c", C + "LYR=a\nb\r\n" + C + "LYR=c\r\n"},
        {C + "nam=a\rb", C + "nam=a\rb\r\n"},
        {C + "nam=\"quoted\"", C + "nam=quoted\r\n"},
        {C + "nam= \"quoted\"", C + "nam=\"quoted\"\r\n"},
        {C + "nam=end" + d, C + "nam=end\r\n" + C + "nam=\r\n"},
        {"chpl=00:00:00.000=A\n00:00:10.000=B", "chpl=00:00:00.000=A\n00:00:10.000=B\r\n"},
    };
    for (const auto& c : cases) {
        TVkTagMP4 t;
        // Build the list line by line: the values hold line breaks.
        t.Tags.Add(c.in);
        t.SplitMultiValues(d, &keep);
        EXPECT_EQ(t.Tags.Text(), c.out) << c.in.toStdString();
    }
}

TEST(Mp4WriteValues, AtomTextCutsAndNeverWrapsItsCount)
{
    TVkTagMP4 t;
    TMemoryStream out;
    EXPECT_EQ(t.WriteAtomText("abc\ndef\n", TEncoding::UTF8(), &out, 0, 2), 8u);
    EXPECT_EQ(out.Bytes(), QByteArray("\x00\x08" "abc\r\ndef", 10));
    out.Clear();
    EXPECT_EQ(t.WriteAtomText("abcdef", TEncoding::UTF8(), &out, 4, 0), 4u);
    EXPECT_EQ(out.Bytes(), "abcd");
    // 200 two-byte characters need 400 bytes: a one-byte count takes 127 of them.
    out.Clear();
    EXPECT_EQ(t.WriteAtomText(QString(200, QChar(0xE9)), TEncoding::UTF8(), &out, 255, 1), 254u);
    EXPECT_EQ(quint8(out.Bytes()[0]), 254);
    // A surrogate pair is never split.
    out.Clear();
    const QString emoji = QString(253, 'a') + QString::fromUtf8("\xF0\x9F\x8E\xB5");
    EXPECT_EQ(t.WriteAtomText(emoji, TEncoding::UTF8(), &out, 0, 1), 253u);
}

TEST(Mp4WriteUserData, FixedHeadAndOneTextItem)
{
    TVkTagMP4 t;
    QByteArray empty = Build(t, "");
    EXPECT_EQ(empty.left(62), Be32(quint32(empty.size())) + "udta" + Be32(54) + "meta" + Be32(0) + Be32(34) + "hdlr"
                                  + QByteArray(8, 0) + "mdirappl" + QByteArray(10, 0) + Be32(8) + "ilst");
    const QByteArray hi = Build(t, C + "nam=Hi");
    EXPECT_EQ(hi.mid(8, 4), Be32(80));
    EXPECT_EQ(Items(hi), QByteArray::fromHex("0000001aa96e616d00000012646174610000000100000000") + "Hi");
    // The Nero side list carries the title: the "tags" atom follows "meta".
    EXPECT_TRUE(hi.mid(88).startsWith(Be32(quint32(hi.size() - 88)) + "tags"));
    EXPECT_TRUE(hi.contains("title"));
}

TEST(Mp4WriteUserData, ItemBytesOfEveryKind)
{
    const struct {
        QString line;
        QByteArray hex;
    } cases[] = {
        {"trkn=3/12", "00000020 74726b6e 00000018 64617461 00 000000 00000000 0000 0003 000c 0000"},
        {"trkn= 3/ 12", "00000020 74726b6e 00000018 64617461 00 000000 00000000 0000 0003 000c 0000"},
        {"trkn=1/2/3", "00000020 74726b6e 00000018 64617461 00 000000 00000000 0000 0001 0000 0000"},
        {"trkn=70000/3", "00000020 74726b6e 00000018 64617461 00 000000 00000000 0000 1170 0003 0000"},
        {"disk=1/2", "0000001e 6469736b 00000016 64617461 00 000000 00000000 0000 0001 0002"},
        {"gnre=(17)", "0000001a 676e7265 00000012 64617461 00 000000 00000000 0012"},
        {"gnre=(0)", "0000001a 676e7265 00000012 64617461 00 000000 00000000 0001"},
        {C + "gen=Rock", "0000001c a967656e 00000014 64617461 00 000001 00000000 526f636b"},
        {"gnre=Rock", "0000001c a967656e 00000014 64617461 00 000001 00000000 526f636b"},
        // References that no "gnre" code holds stay text instead of turning
        // into another genre.
        {"gnre=(RX)", "0000001c a967656e 00000014 64617461 00 000001 00000000 28525829"},
        {"gnre=(-1)", "0000001c a967656e 00000014 64617461 00 000001 00000000 282d3129"},
        {"purl=abc", "0000001b 7075726c 00000013 64617461 00 000000 00000000 616263"},
        {"tmpo=120", "0000001a 746d706f 00000012 64617461 00 000015 00000000 0078"},
        {"tmpo=$78", "0000001a 746d706f 00000012 64617461 00 000015 00000000 0078"},
        {"tmpo=abc", "0000001a 746d706f 00000012 64617461 00 000015 00000000 0000"},
        {"tmpo=-1", "0000001a 746d706f 00000012 64617461 00 000015 00000000 ffff"},
        {"stik=Movie", "00000019 7374696b 00000011 64617461 00 000015 00000000 09"},
        {"stik=movie", "00000019 7374696b 00000011 64617461 00 000015 00000000 00"},
        {"stik=21", "00000019 7374696b 00000011 64617461 00 000015 00000000 15"},
        {"cpil=300", "00000019 6370696c 00000011 64617461 00 000015 00000000 2c"},
        {"plID=1", "00000020 706c4944 00000018 64617461 00 000015 00000000 0000000000000001"},
        {"plID=-2", "00000020 706c4944 00000018 64617461 00 000015 00000000 fffffffffffffffe"},
        {"plID=18446744073709551615", "00000020 706c4944 00000018 64617461 00 000015 00000000 ffffffffffffffff"},
        {C + "nam=", "00000018 a96e616d 00000010 64617461 00 000001 00000000"},
        {"zzzz=unknown", ""},
        {"apID=extended", ""},
        {"covr=(image/png) 101 bytes", ""},
        {"chpl=00:00:00.000=A", ""},
    };
    for (const auto& c : cases) {
        TVkTagMP4 t;
        EXPECT_EQ(Items(Build(t, c.line)).toHex(), QByteArray::fromHex(QByteArray(c.hex).replace(' ', "")).toHex())
            << c.line.toStdString();
    }
    // Only the first genre line is written.
    TVkTagMP4 t;
    EXPECT_EQ(Items(Build(t, C + "gen=(17)\r\ngnre=Rock")).toHex(),
              QByteArray::fromHex("0000001a676e726500000012646174610000000000000000 0012").toHex());
}

TEST(Mp4WriteUserData, LongTextsAreWrittenWhole)
{
    TVkTagMP4 t;
    const QString longText = QString(300, 'x') + QChar(0xE9);
    const QByteArray items = Items(Build(t, C + "nam=" + longText + "\r\n" + C + "lyr=" + QString(10000, 'y')));
    EXPECT_TRUE(items.contains(longText.toUtf8()));
    EXPECT_TRUE(items.contains(QByteArray(10000, 'y')));
}

TEST(Mp4WriteUserData, PicturesAndKeptItemsByteForByte)
{
    const QByteArray unknown = Atom("zzzz", DataAtom(0, "\x01\x02\x03"));
    const QByteArray binaryFreeform =
        Atom("----", FullAtom("mean", 0, "org.example") + FullAtom("name", 0, "BLOB") + DataAtom(0, "\x00\xFF"));
    const QByteArray intFreeform =
        Atom("----", FullAtom("mean", 0, "org.example") + FullAtom("name", 0, "COUNT") + DataAtom(21, Be32(7)));
    const QByteArray textFreeform =
        Atom("----", FullAtom("mean", 0, "com.apple.iTunes") + FullAtom("name", 0, "MOOD") + DataAtom(1, "calm"));
    const QByteArray oldMoov = Atom("moov", Udta(Item("\xA9nam", 1, "Old") + unknown + Atom("covr", DataAtom(13, "j"))
                                                 + binaryFreeform + intFreeform + textFreeform + Item("apID", 1, "x"),
                                             Atom("name", "old name atom") + Atom("chpl", QByteArray(11, 0))));
    TVkTagMP4 t;
    TMemoryStream png(ReadAll(FixturePath("cover.png")));
    t.AddPicture(new mp4METADATA_PICTURE(&png, 0));
    t.AddPicture(new mp4METADATA_PICTURE());
    const QByteArray udta = Build(t,
                                  C + "nam=New\r\n----:org.example:BLOB=\r\n----:org.example:COUNT=8\r\n"
                                      "----:com.apple.iTunes:MOOD=sunny\r\n----:org.example:NEW=fresh",
                                  oldMoov);
    const QByteArray items = Items(udta);
    // The unknown atom, the binary freeform item and the extended atom (the
    // extended rows are off) come over byte for byte; "covr" comes from the
    // pictures alone.
    EXPECT_TRUE(items.contains(unknown));
    EXPECT_TRUE(items.contains(binaryFreeform));
    EXPECT_TRUE(items.contains(Item("apID", 1, "x")));
    EXPECT_FALSE(items.contains("Old"));
    // Freeform lines keep their old type; a new one is text.
    EXPECT_TRUE(items.contains(Atom("----", FullAtom("mean", 0, "org.example") + FullAtom("name", 0, "COUNT")
                                                + DataAtom(21, Be32(8)))));
    EXPECT_TRUE(items.contains(Atom("----", FullAtom("mean", 0, "com.apple.iTunes") + FullAtom("name", 0, "MOOD")
                                                + DataAtom(1, "sunny"))));
    EXPECT_TRUE(items.contains(Atom("----", FullAtom("mean", 0, "org.example") + FullAtom("name", 0, "NEW")
                                                + DataAtom(1, "fresh"))));
    const QByteArray covr = Atom("covr", DataAtom(14, ReadAll(FixturePath("cover.png"))) + DataAtom(13, ""));
    EXPECT_TRUE(items.endsWith(covr));
    // Other old user data children follow the Nero atoms; old "chpl" does not.
    EXPECT_TRUE(udta.endsWith(Atom("name", "old name atom")));
    EXPECT_EQ(udta.count("chpl"), 0);

    // With the extended rows on, "apID" is a tag line's business.
    SetMP4ExtendedAtoms(true);
    TVkTagMP4 t2;
    EXPECT_FALSE(Items(Build(t2, "", oldMoov)).contains("apID"));
    SetMP4ExtendedAtoms(false);
}

TEST(Mp4WriteUserData, FreeformNames)
{
    TVkTagMP4 t;
    TMP4FileWriteThread w(&t);
    TStringList types;
    types.Add("----:org.example:N=4021");
    TMemoryStream naming;
    EXPECT_EQ(w.WriteFreeformItem("----:org.example:N", types, naming), 4021);
    EXPECT_EQ(naming.Bytes(), FullAtom("mean", 0, "org.example") + FullAtom("name", 0, "N"));
    EXPECT_EQ(w.WriteFreeformItem("----;org.example;N", types, naming), 1);
    EXPECT_EQ(naming.Bytes(), FullAtom("mean", 0, "org.example") + FullAtom("name", 0, "N"));
    EXPECT_EQ(w.WriteFreeformItem("----:x:UNDEDINED", types, naming), -1);
    EXPECT_EQ(w.WriteFreeformItem("----", types, naming), -1);
    EXPECT_EQ(w.WriteFreeformItem("----:only", types, naming), -1);
    EXPECT_EQ(naming.Size(), 0);
    EXPECT_EQ(w.WriteFreeformItem(C + "ART", types, naming), 1);
    EXPECT_EQ(w.WriteFreeformItem("qqqq", types, naming), -1);
}

TEST(Mp4WriteUserData, NeroChaptersTagsAndSegments)
{
    TVkTagMP4 t;
    t.Timescale = 1000;
    t.MovieDuration = 20000;
    t.Chapters.SetText("00:00:00.000=A\r\n00:00:01.500=B\r\n00:01:00.000=" + QString(200, QChar(0xE9)));
    const QByteArray oldTags =
        Atom("tags", Atom("meta", Be32(2) + "\x80" + Be16(6) + "Artist" + Be16(1) + Be32(1) + "x" + "\x80" + Be16(4)
                                      + "odd1" + Be16(1) + Be32(2) + "yz")
                         + Atom("tseg", Atom("tshd", Be32(0))) + QByteArray(4, 0));
    const QByteArray udta =
        Build(t, C + "ART=Art\r\ntrkn=3/12", Atom("moov", Atom("udta", Atom("meta", QByteArray(4, 0)) + oldTags)));
    const int chpl = udta.indexOf("chpl") - 4;
    ASSERT_GT(chpl, 0);
    EXPECT_EQ(udta.mid(chpl + 8, 9), QByteArray(1, 1) + QByteArray(4, 0) + Be32(3));
    EXPECT_EQ(udta.mid(chpl + 17, 10), Be64(0) + "\x01" "A");
    EXPECT_EQ(udta.mid(chpl + 27, 8), Be64(15000000));
    // Past the end of the movie: the movie's length.
    EXPECT_EQ(udta.mid(chpl + 37, 8), Be64(200000000));
    EXPECT_EQ(quint8(udta[chpl + 45]), 254);

    const int tags = udta.indexOf("tags") - 4;
    const quint32 tagsSize = qFromBigEndian<quint32>(udta.constData() + tags);
    EXPECT_EQ(qFromBigEndian<quint32>(udta.constData() + tags + 8), tagsSize - 28);
    // artist, track, totaltracks, and the kept old item "odd1".
    EXPECT_EQ(udta.mid(tags + 16, 4), Be32(4));
    const QByteArray body = udta.mid(tags, int(tagsSize));
    EXPECT_TRUE(body.contains(QByteArray("\x80") + Be16(6) + "artist" + Be16(1) + Be32(3) + "Art"));
    EXPECT_TRUE(body.contains(QByteArray("\x80") + Be16(11) + "totaltracks" + Be16(1) + Be32(2) + "12"));
    EXPECT_TRUE(body.contains(QByteArray("\x80") + Be16(4) + "odd1" + Be16(1) + Be32(2) + "yz"));
    EXPECT_FALSE(body.contains("Artist"));
    EXPECT_TRUE(body.endsWith(Atom("tseg", Atom("tshd", Be32(0))) + QByteArray(4, 0)));

    // Without old segments: one block per chapter, at least one.
    TVkTagMP4 plain;
    const QByteArray one = Build(plain, "");
    EXPECT_TRUE(one.endsWith(Be32(20) + "tseg" + Be32(12) + "tshd" + Be32(0)));
}

TEST(Mp4WriteUserData, ChapterTimes)
{
    TVkTagMP4 t;
    TMP4FileWriteThread w(&t);
    EXPECT_EQ(w.ParseChapterTime("00:01:02.345"), 62345u);
    EXPECT_EQ(w.ParseChapterTime("01:02:03"), 3723000u);
    EXPECT_EQ(w.ParseChapterTime(" 1'02\"03 "), 3723000u);
    EXPECT_EQ(w.ParseChapterTime("00:00:02.5"), 2500u);
    EXPECT_EQ(w.ParseChapterTime("90"), 90000u);
    EXPECT_EQ(w.ParseChapterTime("0_:1_.__5"), 10005u);
    t.FrameRate = 25;
    EXPECT_EQ(w.ParseChapterTime("00:00:01.12"), 1480u);
    EXPECT_EQ(w.ParseChapterTime("00:00:01.30"), 1300u);
}

// Every item kind built by the writer reads back the same with our reader and
// with mutagen.
TEST(Mp4WriteUserData, RoundTripThroughOurReaderAndMutagen)
{
    QLocale::setDefault(QLocale(QLocale::English));
    QTemporaryDir dir;
    const QString path = dir.filePath("rt.m4a");
    const ProcessResult made = RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                     "sine=frequency=440:sample_rate=8000:duration=1", "-c:a", "aac",
                                                     path});
    ASSERT_EQ(made.exitCode, 0);
    const QString lines = C + "nam=Title \u65E5\u672C\r\n" + C + "ART=A1\r\n" + C + "ART=A2\r\n" + C
                          + "alb=" + QString(300, 'L') + "\r\n" + C + "lyr=line1\nline2\r\ntrkn=3/12\r\ndisk=1/2\r\n"
                          + "gnre=(17)\r\ntmpo=120\r\ncpil=1\r\nrtng=4\r\nstik=Movie\r\nplID=18446744073709551615\r\n"
                          + "purl=http://example.org/\r\n----:com.apple.iTunes:MOOD=calm\r\naART=Band";
    TVkTagMP4 built;
    TMemoryStream png(ReadAll(FixturePath("cover.png"))), jpg(ReadAll(FixturePath("cover.jpg")));
    built.AddPicture(new mp4METADATA_PICTURE(&jpg, 0));
    built.AddPicture(new mp4METADATA_PICTURE(&png, 0));
    const QByteArray udta = Build(built, lines);
    WriteAll(path, WithUdta(ReadAll(path), udta));

    auto tag = LoadMp4(path);
    const TStringList& r = tag->Tags;
    const struct {
        QString name;
        QString ours;
        QString mutagen;
    } expect[] = {
        {C + "nam", QString::fromUtf8("Title 日本"), QString::fromUtf8("Title 日本")},
        {C + "alb", QString(300, 'L'), QString(300, 'L')},
        {C + "lyr", "line1\r\nline2", "line1\r\nline2"},
        {"trkn", "3/12", "[3, 12]"},
        {"disk", "1/2", "[1, 2]"},
        {"gnre", "(17)", ""},   // mutagen shows it as the genre name, below
        {"tmpo", "120", "[120]"},
        {"cpil", "1", "True"},
        {"rtng", "4", "[4]"},
        {"stik", "Movie", "[9]"},
        // The same 8 bytes; mutagen reads them as a signed number.
        {"plID", "18446744073709551615", "[-1]"},
        {"purl", "http://example.org/", "['http://example.org/']"},
        {"----:com.apple.iTunes:MOOD", "calm", "calm"},
        {"aART", "Band", "Band"},
    };
    for (const auto& e : expect) EXPECT_EQ(r.Values(e.name), e.ours) << e.name.toStdString();
    EXPECT_EQ(r.Values(C + "ART"), "A1");
    ASSERT_EQ(tag->PictureCount(), 2);
    EXPECT_EQ(tag->Pictures[1]->Data.Bytes(), ReadAll(FixturePath("cover.png")));

    const ProcessResult m = RunPython(R"PY(
import sys, json
from mutagen.mp4 import MP4, MP4FreeForm
t = MP4(sys.argv[1]).tags
out = {}
for k, v in t.items():
    if k == "covr":
        out[k] = [[int(c.imageformat), len(c)] for c in v]
    elif k.startswith("----"):
        out[k] = bytes(v[0]).decode("utf-8")
    elif isinstance(v, list) and len(v) == 1 and isinstance(v[0], str) and k != "purl":
        out[k] = v[0]
    elif isinstance(v, list) and all(isinstance(x, str) for x in v) and k != "purl":
        out[k] = v
    else:
        out[k] = repr(v if not isinstance(v, list) or not v or not isinstance(v[0], tuple) else list(v[0]))
print(json.dumps(out))
)PY",
                                      {path});
    ASSERT_EQ(m.exitCode, 0) << m.err.constData();
    const QJsonObject j = QJsonDocument::fromJson(m.out).object();
    for (const auto& e : expect) {
        const QJsonValue v = j[e.name];
        const QString got = v.isString() ? v.toString() : QString();
        EXPECT_EQ(got, e.mutagen) << e.name.toStdString() << " " << m.out.constData();
    }
    EXPECT_EQ(j[C + "gen"].toString(), "Rock");
    EXPECT_EQ(j[C + "ART"].toVariant().toStringList(), (QStringList{"A1", "A2"}));
    EXPECT_EQ(j["covr"].toVariant().toList().size(), 2);
}

TEST(Mp4WriteUserData, PictureDataOutsideTheCoverIsNoPictureAndIsKept)
{
    // A text item whose data class reads as JPEG (a damaged file): no reader
    // takes it for a cover; a save keeps it as it is until its value is given.
    QTemporaryDir dir;
    const QString path = dir.filePath("d.m4a");
    const ProcessResult made = RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                     "sine=frequency=440:sample_rate=8000:duration=1", "-c:a", "aac",
                                                     path});
    ASSERT_EQ(made.exitCode, 0);
    const QByteArray damaged = Item("\xA9too", 13, "Lavf59");
    const QByteArray jpeg = ReadAll(FixturePath("cover.jpg"));
    WriteAll(path, WithUdta(ReadAll(path), Udta(Item("\xA9nam", 1, "Old") + damaged + Atom("covr", DataAtom(13, jpeg)))));
    const auto covers = [&] {
        const ProcessResult m = RunPython("import sys\nfrom mutagen.mp4 import MP4\nt = MP4(sys.argv[1]).tags\n"
                                          "print(len(t['covr']), t.get('\\xa9too', ['-'])[0])",
                                          {path});
        EXPECT_EQ(m.exitCode, 0) << m.err.constData();
        return QString::fromUtf8(m.out).trimmed();
    };
    const QString before = covers();
    const QString audio = DecodedAudioMd5(path);
    ASSERT_FALSE(audio.isEmpty());
    for (const QString& encoder : {QString(), QStringLiteral("Enc")}) {
        auto tag = LoadMp4(path);
        EXPECT_EQ(tag->PictureCount(), 1);
        EXPECT_EQ(tag->Tags.Values(C + "too"), QString());
        tag->Tags.SetValues(C + "nam", "New");
        tag->Tags.SetValues(C + "too", encoder);
        tag->Save(nullptr, 1);
        WaitForMP4Writers(20000);
        const QByteArray file = ReadAll(path);
        EXPECT_EQ(file.contains(damaged), encoder.isEmpty());
        EXPECT_EQ(covers(), encoder.isEmpty() ? before : QStringLiteral("1 Enc"));
        EXPECT_EQ(DecodedAudioMd5(path), audio);
    }
}

} // namespace

namespace {

TEST(Mp4WriteUserData, TextsThatAreNoUtf8KeepTheirBytesUntilChanged)
{
    // A title and a freeform item whose bytes are no UTF-8 read with
    // replacement characters; a save that changes another item writes them as
    // they were, and a changed one as its new text.
    QTemporaryDir dir;
    const QString path = dir.filePath("u.m4a");
    ASSERT_EQ(RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=1",
                                    "-c:a", "aac", path})
                  .exitCode,
              0);
    const QByteArray mood = Atom("----", FullAtom("mean", 0, "com.apple.iTunes") + FullAtom("name", 0, "MOOD") +
                                             DataAtom(1, "c\xFFlm"));
    WriteAll(path, WithUdta(ReadAll(path), Udta(Item("\xA9nam", 1, "Caf\xE9") + Item("\xA9" "alb", 1, "Al\xC3") +
                                                Item("\xA9" "ART", 1, "Old") + mood)));
    const QString audio = DecodedAudioMd5(path);
    auto tag = LoadMp4(path);
    EXPECT_EQ(tag->Tags.Values(C + "nam"), QString("Caf\uFFFD"));
    tag->Tags.SetValues(C + "ART", "New");
    tag->Tags.SetValues(C + "alb", "Album");
    tag->Save(nullptr, 1);
    WaitForMP4Writers(20000);
    // mutagen leaves a text item that is no UTF-8 unread; the file holds it as it was.
    EXPECT_TRUE(ReadAll(path).contains(Item("\xA9nam", 1, "Caf\xE9")));
    const ProcessResult m = RunPython("import sys\nfrom mutagen.mp4 import MP4\nt = MP4(sys.argv[1]).tags\n"
                                      "for k in ('\\xa9alb', '\\xa9ART'): print(t[k][0])\n"
                                      "print(repr(bytes(t['----:com.apple.iTunes:MOOD'][0])))",
                                      {path});
    EXPECT_EQ(m.exitCode, 0) << m.err.constData();
    EXPECT_EQ(m.out, "Album\nNew\nb'c\\xfflm'\n");
    EXPECT_EQ(DecodedAudioMd5(path), audio);
}

TEST(Mp4WriteUserData, AMetaAtomWithoutVersionAndFlagsIsReadAndItsItemsKept)
{
    // QuickTime-style files write "meta" as a plain container, its handler
    // right after its header. Its items are read like any others, and a save
    // writes them back (with the header other readers expect) instead of
    // dropping the old "meta" with every item the save did not change.
    QTemporaryDir dir;
    const QString path = dir.filePath("qt.m4a");
    ASSERT_EQ(RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=1",
                                    "-c:a", "aac", path})
                  .exitCode,
              0);
    const QByteArray hdlr = FullAtom("hdlr", 0, Be32(0) + "mdir" + "appl" + QByteArray(9, 0));
    const QByteArray items = Item("\xA9nam", 1, "Old") + Item("\xA9" "ART", 1, "Artist") + Item("zzzz", 1, "kept");
    WriteAll(path, WithUdta(ReadAll(path), Atom("udta", Atom("meta", hdlr + Atom("ilst", items)))));
    const QString audio = DecodedAudioMd5(path);
    auto tag = LoadMp4(path);
    EXPECT_EQ(tag->Tags.Values(C + "ART"), "Artist");
    EXPECT_EQ(tag->Tags.Values(C + "nam"), "Old");
    tag->Tags.SetValues(C + "nam", "New");
    tag->Save(nullptr, 1);
    WaitForMP4Writers(20000);
    const ProcessResult m = RunPython("import sys\nfrom mutagen.mp4 import MP4\nt = MP4(sys.argv[1]).tags\n"
                                      "print(t['\\xa9nam'][0], t['\\xa9ART'][0], t['zzzz'][0])",
                                      {path});
    EXPECT_EQ(m.exitCode, 0) << m.err.constData();
    EXPECT_EQ(m.out, "New Artist kept\n");
    EXPECT_EQ(DecodedAudioMd5(path), audio);
}

TEST(Mp4WriteUserData, SeveralValuesNobodyEditedGoBackAsTheirAtoms)
{
    // Two items of one name apart from each other, and one item holding two
    // values: each name reads as one joined line. Unchanged, the items are
    // written back as they were read, also when the save splits joined
    // values; an edited one is written from its line.
    QTemporaryDir dir;
    const QByteArray wrt1 = Item("\xA9wrt", 1, "W1"), wrt2 = Item("\xA9wrt", 1, "W2");
    const QByteArray title = Item("\xA9nam", 1, "T");
    TMovieSpec m;
    m.Udta = Udta(wrt1 + title + Atom("\xA9" "ART", DataAtom(1, "A1") + DataAtom(1, "A2")) + wrt2);
    const QByteArray file = Movie(m);
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split" : "joined");
        auto tag = LoadMp4Bytes(dir.filePath("t.m4a"), file, 1);
        tag->JoinMultiValues("\u23CE");
        EXPECT_EQ(tag->Tags.Values(C + "wrt"), "W1\u23CEW2");
        tag->SetValues(C + "ART", "Solo");
        if (split) tag->SplitMultiValues("\u23CE", nullptr);
        TMemoryStream old(file.mid(file.indexOf("moov") - 4)), out;
        TMP4FileWriteThread(tag.get()).BuildUserData(out, old);
        EXPECT_EQ(Items(out.Bytes()), wrt1 + wrt2 + title + Item("\xA9" "ART", 1, "Solo"));
    }
}

TEST(Mp4WriteUserData, ALoneCrStaysUntilItsTextChanges)
{
    // A lone CR reads as a line break (CR LF); a save that leaves the text
    // alone writes the bytes it was read from, one that changes it writes
    // every line break as CR LF.
    QTemporaryDir dir;
    const QString path = dir.filePath("cr.m4a");
    ASSERT_EQ(RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=1",
                                    "-c:a", "aac", path})
                  .exitCode,
              0);
    WriteAll(path, WithUdta(ReadAll(path), Udta(Item("\xA9lyr", 1, "one\rtwo\r\nthree\r") + Item("\xA9" "cmt", 1, "a\rb"))));
    auto tag = LoadMp4(path);
    EXPECT_EQ(tag->Tags.Values(C + "lyr"), "one\r\ntwo\r\nthree");
    tag->Tags.SetValues(C + "cmt", "c\rd");
    tag->Save(nullptr, 1);
    WaitForMP4Writers(20000);
    const ProcessResult m = RunPython("import sys\nfrom mutagen.mp4 import MP4\nt = MP4(sys.argv[1]).tags\n"
                                      "print(repr(t['\\xa9lyr'][0]), repr(t['\\xa9cmt'][0]))",
                                      {path});
    EXPECT_EQ(m.exitCode, 0) << m.err.constData();
    EXPECT_EQ(m.out, "'one\\rtwo\\r\\nthree\\r' 'c\\r\\nd'\n");
}

} // namespace
