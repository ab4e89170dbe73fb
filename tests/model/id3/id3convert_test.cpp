// ID3v2 tags and the tag model: mutagen-written tags read into model lines,
// edits saved back and checked with mutagen, version and encoding choices, the
// frames a save must leave alone, and the reader's edge cases.
#include "id3modelenv.h"
#include "model/frames/frametable.h"
#include "model/frames/id3framevalues.h"
#include "platform/memini.h"
#include "tag/id3/id3contentframes.h"
#include "tag/id3/id3counterframes.h"
#include "tag/id3/id3stream.h"
#include "tag/id3/id3textframes.h"
#include "tag/id3/id3urlframes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

namespace {

const QString D = QString(QChar(0x23CE));   // the default multi-value delimiter

// The frames the round-trip tests write with mutagen. Version 3 gets the
// ID3v2.3 date and people frames, version 4 their ID3v2.4 forms.
QString SampleFrames(int version)
{
    // Python statements that add frames to the mutagen tag t. Encoding 1 is UTF-16, so the model
    // reports UTF-16. There are two English comments, one of them with a description, beside a
    // Japanese one, and two POPM owners, so that reading has to choose.
    QString frames = R"(
t.add(TIT2(encoding=1, text=["Title"]))
t.add(TPE1(encoding=1, text=["A", "B"]))
t.add(TRCK(encoding=1, text=["3/12"]))
t.add(TALB(encoding=1, text=["Album"]))
t.add(COMM(encoding=1, lang="jpn", desc="", text=["x"]))
t.add(COMM(encoding=1, lang="eng", desc="", text=["y"]))
t.add(COMM(encoding=1, lang="eng", desc="iTunNORM", text=["norm"]))
t.add(USLT(encoding=1, lang="jpn", desc="", text="line1\nline2"))
t.add(TXXX(encoding=1, desc="PERFORMER", text=["Perf"]))
t.add(TXXX(encoding=1, desc="MOOD", text=["calm"]))
t.add(TXXX(encoding=1, desc="", text=["free"]))
t.add(WXXX(encoding=0, desc="", url="http://free.example/"))
t.add(PRIV(owner="org.example", data=b"\x00\x01\x02private"))
t.add(POPM(email="rating@winamp.com", rating=64, count=0))
t.add(POPM(email="no@email", rating=196, count=3))
)";
    if (version == 4)
        frames += R"(
t.add(TDRC(encoding=1, text=["2019-07-14T10:20:30"]))
t.add(TIPL(encoding=1, people=[["producer", "X"], ["engineer", "Y"]]))
)";
    else
        frames += R"(
from mutagen.id3 import TIME, IPLS
t.add(TYER(encoding=1, text=["2019"]))
t.add(TDAT(encoding=1, text=["1407"]))
t.add(TIME(encoding=1, text=["1020"]))
t.add(IPLS(encoding=1, people=[["producer", "X"], ["engineer", "Y"]]))
)";
    return frames;
}

// A mutagen frame's value in the form the model holds it.
QString MutagenValue(const QJsonObject& frame, bool v23List)
{
    // POPM is compared by rating and WXXX by URL.
    if (frame.contains("rating")) return QString::number(frame["rating"].toInt());
    if (frame.contains("url")) return frame["url"].toString();
    QStringList parts;
    // People pairs become role=name lines joined by CR LF, the form the model shows for TIPL and
    // IPLS.
    for (const QJsonValue& v : frame["people"].toArray())
        parts.append(v.toArray()[0].toString() + "=" + v.toArray()[1].toString());
    if (!parts.isEmpty()) return parts.join("\r\n");
    for (const QJsonValue& v : frame["text"].toArray()) parts.append(v.toString());
    // Several texts join with the model's delimiter.
    QString text = parts.join(D);
    if (v23List) text.replace("/", D);   // ID3v2.3 keeps a list in one text joined by "/"
    return text;
}

// A mutagen frame without its encoding byte (which a save may choose anew).
QJsonObject WithoutEncoding(QJsonObject frame)
{
    // "enc" is the dump's key for the encoding byte.
    frame.remove("enc");
    return frame;
}

class ID3Convert : public ID3ModelTest {
protected:
    QString Sample(int version)
    {
        const QString path = Copy();
        MutagenWrite(path, SampleFrames(version), version);
        return path;
    }
    std::unique_ptr<TTagList> Read(bool infoMode = false)
    {
        auto m = std::make_unique<TTagList>();
        m->Kind = C->GetVersion() == ive2_4 ? 0x0401 : 0x0301;
        // infoMode lists every frame in readable form, as InfoModeListsEveryFrameReadably shows.
        ID3v2ToTagList(*m, *C, infoMode);
        return m;
    }
};

} // namespace

TEST_F(ID3Convert, MutagenTagsReadIntoModelLines)
{
    struct Row {
        const char* key;
        const char* mutagenKey;
        bool list;
    };
    // Each row pairs a model key with mutagen's dump key. Mutagen names COMM and USLT by
    // description and language, TXXX and WXXX by description, and POPM by owner. Only TPE1 is a
    // list.
    const Row common[] = {{"TIT2", "TIT2", false},       {"TPE1", "TPE1", true},
                          {"TRCK", "TRCK", false},       {"TALB", "TALB", false},
                          {"COMM", "COMM::eng", false},  {"USLT", "USLT::jpn", false},
                          {"TXXX;PERFORMER", "TXXX:PERFORMER", false}, {"TXXX", "TXXX:", false},
                          {"WXXX", "WXXX:", false},      {"POPM", "POPM:no@email", false}};
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        const QString path = Sample(version);
        const QJsonObject mutagen = MutagenDump(path);
        ASSERT_EQ(mutagen["version"].toInt(), version);
        const auto m = ReadModel(path);
        for (const Row& r : common)
            EXPECT_EQ(m->Values(r.key), MutagenValue(mutagen[r.mutagenKey].toObject(), version == 3 && r.list))
                << r.key;
        if (version == 4) {
            // Mutagen shows the 2.4 time stamp with a blank where the model keeps 'T'.
            EXPECT_EQ(m->Values("TDRC"), MutagenValue(mutagen["TDRC"].toObject(), false).replace(" ", "T"));
            EXPECT_EQ(m->Values("TIPL"), MutagenValue(mutagen["TIPL"].toObject(), false));
        } else {
            for (const char* key : {"TYER", "TDAT", "IPLS"})
                EXPECT_EQ(m->Values(key), MutagenValue(mutagen[key].toObject(), false)) << key;
        }
        EXPECT_EQ(m->Values("TPE1"), "A" + D + "B");
        EXPECT_EQ(m->Values("COMM"), "y");   // the preferred language, not the first frame
        EXPECT_EQ(m->IndexOfName("TXXX;MOOD"), -1);   // no frame-table row has that description
        EXPECT_EQ(m->Values("Tag_Style"), version == 4 ? "ID3v2.4" : "ID3v2.3");
        // Every sample frame uses encoding 1, so the model reports UTF-16.
        EXPECT_EQ(m->Values("ID3v2_Encoding"), "UTF-16");
        EXPECT_EQ(m->IndexOfName("ID3v2_Unsync"), -1);   // an empty text removes the preset
        EXPECT_EQ(m->Values("File_Sec"), "0:01");
        EXPECT_EQ(m->Values("File_Name"), "N/A");   // not the tag's business
    }
}

TEST_F(ID3Convert, EditsAreSavedAndReadBackByMutagen)
{
    const QString path = Sample(3);
    // MD5 of the decoded audio, compared after the save to show that rewriting the tag left the
    // audio unchanged.
    const QString audio = DecodedAudioMd5(path);
    ASSERT_FALSE(audio.isEmpty());
    const QJsonObject before = MutagenDump(path);
    auto m = ReadModel(path);
    m->SetValues("TIT2", "New Title");
    // A second value that holds '/': mutagen reads one text, "C/AC/DC", yet the model reads back
    // both values with the slash intact.
    m->SetValues("TPE1", "C" + D + "AC/DC");
    m->SetValues("COMM", "new comment");
    // An empty value removes the frame.
    m->SetValues("TRCK", "");
    m->SetValues("POPM", "255");
    m->SetValues("TXXX;PERFORMER", "P2");
    m->SetValues("TCON", "Jazz" + D + "Blues");
    SaveModel(*m);
    EXPECT_EQ(DecodedAudioMd5(path), audio);

    const QJsonObject after = MutagenDump(path);
    EXPECT_EQ(after["version"].toInt(), 3);
    EXPECT_EQ(after["TIT2"].toObject()["text"].toArray()[0].toString(), "New Title");
    EXPECT_EQ(after["TPE1"].toObject()["text"].toArray()[0].toString(), "C/AC/DC");
    // Genres are written to 2.3 joined by ';'.
    EXPECT_EQ(after["TCON"].toObject()["text"].toArray()[0].toString(), "Jazz;Blues");
    // The edit goes into the English comment the model showed.
    EXPECT_EQ(after["COMM::eng"].toObject()["text"].toArray()[0].toString(), "new comment");
    EXPECT_FALSE(after.contains("TRCK"));
    EXPECT_EQ(after["POPM:no@email"].toObject()["rating"].toInt(), 255);
    EXPECT_EQ(after["TXXX:PERFORMER"].toObject()["text"].toArray()[0].toString(), "P2");
    // Frames the model does not cover stay as they were.
    for (const char* key : {"COMM::jpn", "COMM:iTunNORM:eng", "USLT::jpn", "TXXX:MOOD", "TXXX:", "WXXX:",
                            "PRIV:org.example", "POPM:rating@winamp.com", "TYER", "TDAT", "IPLS"})
        EXPECT_EQ(WithoutEncoding(after[key].toObject()), WithoutEncoding(before[key].toObject())) << key;

    const auto back = ReadModel(path);
    for (const char* key : {"TIT2", "COMM", "POPM", "TXXX;PERFORMER", "TCON", "TXXX"})
        EXPECT_EQ(back->Values(key), m->Values(key)) << key;
    EXPECT_EQ(back->Values("TPE1"), "C" + D + "AC/DC");
    EXPECT_EQ(back->IndexOfName("TRCK"), -1);
}

TEST_F(ID3Convert, DescriptionlessUserFramesChangeOnlyWhenTheModelChangesThem)
{
    const QString path = Sample(4);
    auto m = ReadModel(path);
    ASSERT_EQ(m->Values("TXXX"), "free");
    // A save with nothing changed keeps the TXXX and WXXX frames that have no description.
    SaveModel(*m);
    QJsonObject tags = MutagenDump(path);
    EXPECT_EQ(tags["TXXX:"].toObject()["text"].toArray()[0].toString(), "free");
    EXPECT_EQ(tags["WXXX:"].toObject()["url"].toString(), "http://free.example/");

    m->SetValues("TXXX", "changed");
    // An empty WXXX removes the frame, while the described TXXX frames are left as they were.
    m->SetValues("WXXX", "");
    SaveModel(*m);
    tags = MutagenDump(path);
    EXPECT_FALSE(tags.contains("WXXX:"));
    EXPECT_EQ(tags["TXXX:"].toObject()["text"].toArray()[0].toString(), "changed");
    EXPECT_EQ(ReadModel(path)->Values("TXXX"), "changed");
    EXPECT_EQ(tags["TXXX:PERFORMER"].toObject()["text"].toArray()[0].toString(), "Perf");
}

TEST_F(ID3Convert, StyleChoosesVersionAndEncodingChoosesTextEncoding)
{
    // Mutagen's encoding byte follows ID3v2: 0 ISO-8859-1, 1 UTF-16, 2 UTF-16BE, 3 UTF-8. A 2.4
    // file asked for "ID3v2.3" with UTF-8 is written as 2.3 with UTF-16, since 2.3 defines no
    // UTF-8. "v2" keeps the file's version and an empty style writes 2.3. The sixth case's
    // encoding gives 0 for this plain title.
    struct Case {
        int from;
        const char* style;
        const char* encoding;
        int version;
        int titleEncoding;   // mutagen's encoding byte of TIT2
    } cases[] = {{3, "ID3v2.4", "UTF-8", 4, 3},     {4, "ID3v2.3", "UTF-8", 3, 1},    {3, "v2", "UTF-16", 3, 1},
                 {4, "v2", "UTF-16BE", 4, 2},       {4, "", "UTF-16", 3, 1},           {3, "ID3v2.3;v1", "自動", 3, 0},
                 {3, "ID3v2.4", "ISO-8859-1", 4, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.from << " " << k.style << " " << k.encoding);
        const QString path = Copy();
        MutagenWrite(path, "t.add(TIT2(encoding=1, text=['Plain title']))", k.from);
        auto m = ReadModel(path);
        m->SetValues("Tag_Style", QString::fromUtf8(k.style));
        m->SetValues("ID3v2_Encoding", QString::fromUtf8(k.encoding));
        m->SetValues("TIT2", "Plain title 2");
        SaveModel(*m);
        const QJsonObject tags = MutagenDump(path);
        EXPECT_EQ(tags["version"].toInt(), k.version);
        EXPECT_EQ(tags["TIT2"].toObject()["enc"].toInt(), k.titleEncoding);
        // A successful save sets the model's Kind to match the version written.
        EXPECT_EQ(m->Kind, k.version == 4 ? 0x0401 : 0x0301);
    }
}

TEST_F(ID3Convert, VersionUpgradeWritesTheDateThroughTheOlderFrames)
{
    const QString path = Sample(3);
    const QString audio = DecodedAudioMd5(path);
    auto m = ReadModel(path);
    ASSERT_EQ(m->Kind, 0x0301);
    m->SetValues("TDRC", "1999");   // an ID3v2.3 file's date is written from TYER, TDAT, TIME
    m->SetValues("Tag_Style", "ID3v2.4");
    SaveModel(*m);
    EXPECT_EQ(m->Kind, 0x0401);
    const QJsonObject tags = MutagenDump(path);
    EXPECT_EQ(tags["version"].toInt(), 4);
    // The date comes from the file's 2.3 date frames, not from the TDRC value set on the model.
    EXPECT_TRUE(tags["TDRC"].toObject()["text"].toArray()[0].toString().startsWith("2019-07-14"));
    // The 2.4 tag no longer holds TYER.
    EXPECT_FALSE(tags.contains("TYER"));
    // The TPE1 list is written as two separate 2.4 values.
    EXPECT_EQ(tags["TPE1"].toObject()["text"].toArray().size(), 2);
    EXPECT_EQ(DecodedAudioMd5(path), audio);
    const auto back = ReadModel(path);
    EXPECT_EQ(back->Values("Tag_Style"), "ID3v2.4");
    EXPECT_EQ(back->Values("TPE1"), "A" + D + "B");
}

TEST_F(ID3Convert, TimeStampsComeBackInTheFormTheFrameStores)
{
    const QString path = Sample(4);
    auto m = ReadModel(path);
    m->SetValues("TDRC", "2021/05/06 07:08");
    SaveModel(*m);
    EXPECT_EQ(m->Values("TDRC"), "2021-05-06T07:08");   // the precision given is kept
    // The save clears the model's edit flags.
    EXPECT_EQ(m->EditFlags.load(), 0);
    // Mutagen shows the stored stamp with a blank in place of the 'T'.
    EXPECT_EQ(MutagenDump(path)["TDRC"].toObject()["text"].toArray()[0].toString(), "2021-05-06 07:08");
}

TEST_F(ID3Convert, UnsynchronisationFollowsTheModel)
{
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        const QString path = Sample(version);
        const QString audio = DecodedAudioMd5(path);
        QJsonObject before = MutagenDump(path);
        auto m = ReadModel(path);
        m->SetValues("ID3v2_Unsync", kID3UnsyncText);
        SaveModel(*m);
        const QByteArray bytes = ReadAll(path);
        // Byte 5 of the tag header holds the tag flags, and 0x80 marks unsynchronisation.
        EXPECT_EQ(quint8(bytes[5]) & 0x80, 0x80);
        // 2.4 frames carry the flag themselves.
        if (version == 4) {
            // A frame header is the ID, the size and two flag bytes, so offset 9 from the ID is
            // the second flag byte, where 2.4 sets 0x02 on an unsynchronised frame.
            EXPECT_EQ(quint8(bytes[bytes.indexOf("TIT2") + 9]), 0x02);
        }
        EXPECT_EQ(ReadModel(path)->Values("ID3v2_Unsync"), kID3UnsyncText);
        QJsonObject after = MutagenDump(path);
        // Unsynchronisation changes only the stored bytes, not any frame's content or the number
        // of frames.
        for (const QString& key : before.keys())
            EXPECT_EQ(WithoutEncoding(after[key].toObject()), WithoutEncoding(before[key].toObject())) << key.toStdString();
        EXPECT_EQ(after.size(), before.size());

        m = ReadModel(path);
        m->SetValues("ID3v2_Unsync", "");
        SaveModel(*m);
        const QByteArray plain = ReadAll(path);
        EXPECT_EQ(quint8(plain[5]) & 0x80, 0);
        if (version == 4) {
            EXPECT_EQ(quint8(plain[plain.indexOf("TIT2") + 9]), 0);
        }
        EXPECT_EQ(MutagenDump(path).size(), before.size());
        EXPECT_EQ(DecodedAudioMd5(path), audio);
    }
}

TEST_F(ID3Convert, SeveralValuesOfTextFramesOf24AreAllKept)
{
    const QString path = Copy();
    // TIT3 uses UTF-8 and MOOD uses Latin-1, so the saves must cope with mixed encodings in one
    // tag.
    MutagenWrite(path, R"(
from mutagen.id3 import TPE2, TIT3
t.add(TIT2(encoding=1, text=["Title"]))
t.add(TPE2(encoding=1, text=["Band A", "Band B"]))
t.add(TIT3(encoding=3, text=["sub 1", "sub 2", "sub 3"]))
t.add(TXXX(encoding=1, desc="PERFORMER", text=["P1", "P2"]))
t.add(TXXX(encoding=0, desc="MOOD", text=["calm", "slow"]))
)", 4);
    const QString audio = DecodedAudioMd5(path);
    // Joins a frame's texts with '|' as mutagen lists them.
    const auto texts = [&](const char* key) {
        QStringList out;
        for (const QJsonValue& v : MutagenDump(path)[key].toObject()["text"].toArray()) out.append(v.toString());
        return out.join("|");
    };
    auto m = ReadModel(path);
    EXPECT_EQ(m->Values("TPE2"), "Band A" + D + "Band B");
    EXPECT_EQ(m->Values("TIT3"), "sub 1" + D + "sub 2" + D + "sub 3");
    EXPECT_EQ(m->Values("TXXX;PERFORMER"), "P1" + D + "P2");
    // A save of another value keeps every value of the others, also of a
    // frame the model has no row for.
    m->SetValues("TIT2", "New");
    SaveModel(*m);
    EXPECT_EQ(texts("TPE2"), "Band A|Band B");
    EXPECT_EQ(texts("TIT3"), "sub 1|sub 2|sub 3");
    EXPECT_EQ(texts("TXXX:PERFORMER"), "P1|P2");
    EXPECT_EQ(texts("TXXX:MOOD"), "calm|slow");
    // Edited values are written as separate values again.
    m = ReadModel(path);
    m->SetValues("TPE2", "X" + D + "Y" + D + "Z");
    m->SetValues("TXXX;PERFORMER", "Q1" + D + "Q2");
    SaveModel(*m);
    EXPECT_EQ(texts("TPE2"), "X|Y|Z");
    EXPECT_EQ(texts("TXXX:PERFORMER"), "Q1|Q2");
    EXPECT_EQ(texts("TIT3"), "sub 1|sub 2|sub 3");
    EXPECT_EQ(DecodedAudioMd5(path), audio);
    // Written as 2.3 the values become one text.
    m = ReadModel(path);
    m->SetValues("Tag_Style", "ID3v2.3");
    SaveModel(*m);
    // Written as 2.3, each list becomes one text joined by '/'.
    EXPECT_EQ(texts("TPE2"), "X/Y/Z");
    EXPECT_EQ(texts("TXXX:MOOD"), "calm/slow");
}

// ---- reading, edge cases (tags built in memory) ----

TEST_F(ID3Convert, SeveralFramesOfOneKeyAreJoined)
{
    // Two TPE1 frames, which mutagen will not write: the tag is put together by hand.
    const QString path = Copy();
    // Each frame is its ID, a four-byte big-endian size, two zero flag bytes and a body that
    // starts with encoding 0. The header size is syncsafe, seven bits per byte, and counts the
    // frames plus the 64 bytes of padding written after them.
    const ProcessResult r = RunPython(R"(
import sys, struct
audio = open(sys.argv[1], "rb").read()
def frame(fid, text):
    body = b"\x00" + text.encode("latin1")
    return fid.encode() + struct.pack(">I", len(body)) + b"\x00\x00" + body
frames = frame("TPE1", "A") + frame("TPE1", "B") + frame("TIT2", "T")
size = len(frames) + 64
syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
open(sys.argv[1], "wb").write(b"ID3\x03\x00\x00" + syncsafe + frames + bytes(64) + audio)
)",
                                      {path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Without info mode the two TPE1 frames join with CR LF, and info mode joins them with ';'.
    EXPECT_EQ(ReadModel(path)->Values("TPE1"), "A\r\nB");
    EXPECT_EQ(ReadModel(path, true)->Values("TPE1"), "A;B");
}

TEST_F(ID3Convert, YearFramesHoldingAWholeDate)
{
    // A TYER number longer than four digits holds a date, and TDAT is day then month. 20190714
    // gives 2019 and TDAT 1407, and 201907 gives 0107, day 01 of month 07. A TDAT frame already in
    // the file wins. Five digits give the year and no TDAT.
    struct Case {
        quint32 year;
        const char* tdat;   // a TDAT frame of the file, or none
        const char* expectYear;
        const char* expectTdat;
    } cases[] = {{20190714, nullptr, "2019", "1407"}, {201907, nullptr, "2019", "0107"},
                 {20190714, "0101", "2019", "0101"}, {20191, nullptr, "2019", ""}, {2019, nullptr, "2019", ""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.year);
        OpenEmpty(ive2_3);
        Add<TVkID3NumberFrame>(fiYear)->SetValue(k.year);
        if (k.tdat) Add<TVkID3TextFrame>(fiDate)->SetText(k.tdat);
        const auto m = Read();
        EXPECT_EQ(m->Values("TYER"), k.expectYear);
        EXPECT_EQ(m->Values("TDAT"), k.expectTdat);
    }
}

TEST_F(ID3Convert, CommentLanguageChoicePerFrameId)
{
    // The file holds jpn "x", eng "y", and eng "z" with a description. With the preferred language
    // present, every read option gives "y", whatever the case of the option. When "fra" is
    // preferred, read 0 falls back to "x", read 1 to "y", and read 2 gives no line.
    struct Case {
        const char* preferred;
        int read;
        const char* expect;   // nullptr: no COMM line
    } cases[] = {{"eng", 0, "y"}, {"eng", 1, "y"}, {"ENG", 2, "y"},
                 {"fra", 0, "x"}, {"fra", 1, "y"}, {"fra", 2, nullptr}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.preferred << " " << k.read);
        SetOptions([&](TOptions& o) {
            o.COMMlangSt = k.preferred;
            o.COMMlangR = k.read;
        });
        OpenEmpty(ive2_3);
        AddContent(fiComment, "jpn", "", "x");
        AddContent(fiComment, "eng", "", "y");
        AddContent(fiComment, "eng", "note", "z");
        const auto m = Read();
        if (k.expect) EXPECT_EQ(m->Values("COMM"), k.expect);
        else EXPECT_EQ(m->IndexOfName("COMM"), -1);
    }
    // Comments and lyrics are chosen separately.
    SetOptions([](TOptions& o) {
        o.COMMlangSt = "eng";
        o.COMMlangR = 0;
    });
    OpenEmpty(ive2_3);
    AddContent(fiComment, "jpn", "", "c");
    AddContent(fiUnsyncedLyrics, "jpn", "", "l");
    const auto m = Read();
    EXPECT_EQ(m->Values("COMM"), "c");
    EXPECT_EQ(m->Values("USLT"), "l");
}

TEST_F(ID3Convert, PreferredRatingOwnerWins)
{
    SetOptions([](TOptions& o) { o.POPM_R = poWinamp; });
    // The Winamp owner's rating is taken whether its frame comes before or after another owner's.
    for (bool ownerFirst : {false, true}) {
        OpenEmpty(ive2_3);
        auto add = [&](const char* owner, quint8 rating) {
            auto* f = Add<TVkID3PopularimeterFrame>(fiPopularimeter);
            f->SetEMailAddress(owner);
            f->SetRating(rating);
        };
        if (ownerFirst) add("rating@winamp.com", 50);
        add("other@x", 200);
        if (!ownerFirst) add("rating@winamp.com", 50);
        EXPECT_EQ(Read()->Values("POPM"), "50") << ownerFirst;
    }
}

TEST_F(ID3Convert, UserFramesNeedARowWithTheirDescription)
{
    OpenEmpty(ive2_3);
    auto* x = Add<TVkID3UserFrame>(fiUserText);
    x->SetDescription("x");
    x->SetValue("v");
    // No default row carries the description "x", so the frame gets no line.
    EXPECT_EQ(Read()->IndexOfName("TXXX;x"), -1);
    // The seventh user text row described as "x" in the settings.
    TMemIniFile ini{QString()};
    ini.WriteString("FrameList", "TXXX06", "x,,,");
    auto table = std::make_shared<TFrameTable>();
    table->LoadFrameTable(ini);
    SetCurrentFrameTable(table);
    EXPECT_EQ(Read()->Values("TXXX;x"), "v");
}

TEST_F(ID3Convert, InfoModeListsEveryFrameReadably)
{
    OpenEmpty(ive2_3);
    Add<TVkID3SimpleListFrame>(fiContentType)->SetText("Rock;Pop");
    auto* people = Add<TVkID3DoubleListFrame>(fiInvolvedPeople2);
    TStringList pairs;
    pairs.Add("producer=X");
    pairs.Add("engineer=Y");
    people->SetList(pairs);
    Add<TVkID3NumberFrame>(fiYear)->SetValue(201907);
    auto* popm = Add<TVkID3PopularimeterFrame>(fiPopularimeter);
    popm->SetEMailAddress("no@email");
    popm->SetRating(128);
    AddContent(fiComment, "eng", "x", "described");
    auto* mood = Add<TVkID3UserFrame>(fiUserText);
    mood->SetDescription("MOOD");
    mood->SetValue("calm");
    const auto m = Read(true);
    // The section heading sits directly above the first frame line.
    EXPECT_EQ(m->IndexOf("[ID3v2_Tags]"), m->IndexOfName("TCON") - 1);
    // In info mode lists are shown with '/', people as role:name pairs joined by ';', POPM keyed
    // by owner and COMM by language and description.
    EXPECT_EQ(m->Values("TCON"), "Rock/Pop");
    EXPECT_EQ(m->Values("TIPL"), "producer:X;engineer:Y");
    EXPECT_EQ(m->Values("TYER"), "2019-07");
    EXPECT_EQ(m->Values("POPM;no@email"), "128");
    EXPECT_EQ(m->Values("COMM(eng);x"), "described");
    EXPECT_EQ(m->Values("TXXX;MOOD"), "calm");
    // The six-digit year gives the TYER line "2019-07" and no TDAT line.
    EXPECT_EQ(m->IndexOfName("TDAT"), -1);
}

TEST_F(ID3Convert, FailedCommitLeavesTheKind)
{
    const QString path = Sample(3);
    auto m = ReadModel(path);
    m->SetValues("Tag_Style", "ID3v2.4");
    // A second tag object, opened on the file before the file is replaced.
    TVkTagID3v2 c;
    c.SetFileName(path);
    c.Open();
    // The file is replaced by a folder of its name: the commit cannot write.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    // A commit that throws leaves Kind at the version that was read.
    EXPECT_ANY_THROW(TagListToID3v2(*m, c, m->Values("Tag_Style")));
    EXPECT_EQ(m->Kind, 0x0301);
}

// Compressed and encrypted frames are kept as the file holds them, and the
// model shows no value for them: a save of other values leaves them in the
// tag, while a value typed for such a frame replaces it.
TEST_F(ID3Convert, FramesTheModelCannotReadSurviveASaveOfOtherValues)
{
    // A big-endian 32-bit size built from a zero-padded hex string, so 6 becomes 00 00 00 06.
    const auto be32 = [](qsizetype v) { return QByteArray::fromHex(QByteArray::number(qulonglong(v), 16).rightJustified(8, '0')); };
    const auto compressed = [&](const char* id, const QByteArray& body) {
        // qCompress puts a four-byte length in front of the data. Dropping it leaves the plain
        // zlib stream.
        const QByteArray zlib = qCompress(body).mid(4);
        // In ID3v2.3 the compression flag 0x80 adds the uncompressed size after the header, so the
        // frame size counts the zlib data plus 4.
        return QByteArray(id) + be32(zlib.size() + 4) + QByteArray("\x00\x80", 2) + be32(body.size()) + zlib;
    };
    // In ID3v2.3, 0x40 in the second flag byte marks an encrypted frame, whose data follows a
    // method byte.
    const QByteArray encrypted = QByteArray("TALB") + be32(6) + QByteArray("\x00\x40\x01" "\xF1\xF2\xF3\xF4\xF5", 8);
    const QByteArray frames = QByteArray("TIT2") + be32(6) + QByteArray("\x00\x00\x00" "Title", 8) +
                              compressed("TPE1", QByteArray("\0Packed artist", 14)) +
                              compressed("COMM", QByteArray("\0eng\0Packed comment", 19)) +
                              compressed("TPE2", QByteArray("\0Packed band", 12)) + encrypted;
    quint8 size[4];
    // There is no padding, so the header size is exactly the size of the frames.
    EncodeSyncSafe(quint32(frames.size()), size, 4);
    const QString path = Dir.filePath("packed.mp3");
    WriteAll(path, QByteArray("ID3\x03\x00\x00", 6) + QByteArray(reinterpret_cast<char*>(size), 4) + frames +
                       ReadAll(FixturePath("plain.mp3")));
    const QString audio = DecodedAudioMd5(path);

    auto m = ReadModel(path);
    // Compressed and encrypted frames give no model line.
    for (const char* key : {"TPE1", "COMM", "TPE2", "TALB"}) EXPECT_EQ(m->IndexOfName(key), -1) << key;
    m->SetValues("TIT2", "New title");
    m->SetValues("TPE2", "Typed band");
    SaveModel(*m);

    const QJsonObject tags = MutagenDump(path);
    const auto text = [&](const char* key) { return tags[key].toObject()["text"].toArray().first().toString(); };
    EXPECT_EQ(text("TIT2"), "New title");
    EXPECT_EQ(text("TPE1"), "Packed artist");
    EXPECT_EQ(text("COMM::eng"), "Packed comment");
    EXPECT_EQ(text("TPE2"), "Typed band");
    // The encrypted frame survives byte for byte.
    EXPECT_TRUE(ReadAll(path).contains(encrypted));
    EXPECT_EQ(DecodedAudioMd5(path), audio);
}

// Taggers differ in the case of a user frame's description: the reader joins
// the frames a description names whatever their case, and a save leaves them
// as they are while the model's value is what they hold. A changed value goes
// into the first of them and the others go.
TEST_F(ID3Convert, UserFramesWhoseDescriptionsDifferInCaseKeepTheirValues)
{
    const QString path = Copy();
    MutagenWrite(path, R"(
t.add(TIT2(encoding=3, text=["Title"]))
t.add(TXXX(encoding=3, desc="REPLAYGAIN_TRACK_GAIN", text=["-6.00 dB"]))
t.add(TXXX(encoding=3, desc="replaygain_track_gain", text=["-5.00 dB"]))
t.add(TXXX(encoding=3, desc="PERFORMER", text=["P1"]))
t.add(TXXX(encoding=3, desc="Performer", text=["P2"]))
)", 3);
    auto m = ReadModel(path);
    // The two PERFORMER frames, whose descriptions differ in case, join into one value with CR LF.
    EXPECT_EQ(m->Values("TXXX;PERFORMER"), "P1\r\nP2");
    m->SetValues("TIT2", "New title");
    SaveModel(*m);
    QJsonObject tags = MutagenDump(path);
    const auto text = [&](const char* key) { return tags[key].toObject()["text"].toArray().first().toString(); };
    EXPECT_EQ(text("TIT2"), "New title");
    // Both case forms of the replay-gain description keep their own values.
    EXPECT_EQ(text("TXXX:REPLAYGAIN_TRACK_GAIN"), "-6.00 dB");
    EXPECT_EQ(text("TXXX:replaygain_track_gain"), "-5.00 dB");
    EXPECT_EQ(text("TXXX:PERFORMER"), "P1");
    EXPECT_EQ(text("TXXX:Performer"), "P2");

    m->SetValues("TXXX;PERFORMER", "Solo");
    SaveModel(*m);
    tags = MutagenDump(path);
    EXPECT_EQ(text("TXXX:PERFORMER"), "Solo");
    // The new value went into the first frame, and the differently cased frame was removed.
    EXPECT_FALSE(tags.contains("TXXX:Performer"));
    EXPECT_EQ(text("TXXX:REPLAYGAIN_TRACK_GAIN"), "-6.00 dB");
    EXPECT_EQ(ReadModel(path)->Values("TXXX;PERFORMER"), "Solo");
}

// Taggers differ in the case of a comment's language too: "ENG" and "eng" with
// one description are two frames to every reader. A save keeps both, whether
// the model's value is unchanged or edited (the edit goes into the frame the
// model shows) and whatever the language option asks of the written frame.
TEST_F(ID3Convert, CommentsWhoseLanguagesDifferInCaseBothSurviveASave)
{
    // The language option for writing is tried at 0 and at 1, and both must give the same saved
    // frames.
    for (int write : {0, 1}) {
        SCOPED_TRACE(write);
        SetOptions([&](TOptions& o) {
            o.COMMlangSt = "eng";
            o.COMMlangW = write;
        });
        const QString path = Copy();
        MutagenWrite(path, R"(
t.add(TIT2(encoding=3, text=["Title"]))
t.add(COMM(encoding=3, lang="ENG", desc="", text=["upper"]))
t.add(COMM(encoding=3, lang="eng", desc="", text=["lower"]))
t.add(USLT(encoding=3, lang="eng", desc="", text="lyrics lower"))
t.add(USLT(encoding=3, lang="ENG", desc="", text="lyrics upper"))
)", 3);
        const QString audio = DecodedAudioMd5(path);
        auto m = ReadModel(path);
        // Which of the two frames the model shows is taken as read. The later checks work from it.
        const QString comment = m->Values("COMM"), lyrics = m->Values("USLT");
        m->SetValues("TIT2", "New title");
        SaveModel(*m);
        QJsonObject tags = MutagenDump(path);
        const auto text = [&](const char* key) { return tags[key].toObject()["text"].toArray().first().toString(); };
        EXPECT_EQ(text("TIT2"), "New title");
        EXPECT_EQ(text("COMM::ENG"), "upper");
        EXPECT_EQ(text("COMM::eng"), "lower");
        EXPECT_EQ(text("USLT::eng"), "lyrics lower");
        EXPECT_EQ(text("USLT::ENG"), "lyrics upper");
        EXPECT_EQ(ReadModel(path)->Values("COMM"), comment);
        EXPECT_EQ(ReadModel(path)->Values("USLT"), lyrics);

        // An edit changes the text the model showed and leaves the other frame.
        m->SetValues("COMM", "edited");
        SaveModel(*m);
        tags = MutagenDump(path);
        EXPECT_EQ(ReadModel(path)->Values("COMM"), "edited");
        QStringList comments;
        for (const char* key : {"COMM::ENG", "COMM::eng"}) comments.append(text(key));
        comments.sort();
        // The frame the model did not show keeps its old text.
        EXPECT_EQ(comments, QStringList({"edited", comment == "upper" ? "lower" : "upper"}));
        EXPECT_EQ(DecodedAudioMd5(path), audio);
    }
}
