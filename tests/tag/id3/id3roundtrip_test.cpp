// Every frame class written and read back in each version it exists in.
#include "support/testsupport.h"
#include "tag/id3/id3binaryframes.h"
#include "tag/id3/id3contentframes.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3counterframes.h"
#include "tag/id3/id3framefind.h"
#include "tag/id3/id3textframes.h"
#include "tag/id3/id3urlframes.h"
#include "tag/id3/id3v1.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// One row of the round-trip table: the frame kind to add and the versions it can be saved in. It
// also holds a setter that fills the new frame and a getter that renders what was read back as
// text, to compare with expected.
struct RoundTrip {
    const char* name;
    TVkID3FrameID kind;
    QVector<TVkID3Version> versions;
    std::function<void(TVkID3Frame*)> set;
    std::function<QString(TVkID3Frame*)> get;
    QString expected;
};

// Kinds that exist in all three versions, and kinds that start at 2.3.
const QVector<TVkID3Version> All{ive2_2, ive2_3, ive2_4};
const QVector<TVkID3Version> From23{ive2_3, ive2_4};

// Casts a frame to the class a row expects, so each setter and getter can reach its class's
// members.
template <class T>
T* As(TVkID3Frame* f) { return dynamic_cast<T*>(f); }

QString S(const char* s) { return QString::fromUtf8(s); }

} // namespace

// Each row is saved into a fresh copy of plain.mp3 once per listed version, then read back by a
// second tag object.
TEST(ID3RoundTrip, EveryFrameClassInEveryVersion)
{
    // Worked values: the play counter 0x01020304 reads back as 16909060. A GIF set in 2.2 returns
    // "GIF" as its MIME type, the three-letter image format of that version's PIC frame. IPLS is
    // tried in 2.2 and 2.3 and TMCL only in 2.4, the timestamp only in 2.4. Double lists come back
    // as lines ending in CR LF.
    const RoundTrip cases[] = {
        {"text", fiAlbum, All, [](TVkID3Frame* f) { As<TVkID3TextFrame>(f)->SetText(S("アルバム")); },
         [](TVkID3Frame* f) { return As<TVkID3TextFrame>(f)->Text(); }, S("アルバム")},
        {"list", fiComposer, All, [](TVkID3Frame* f) { As<TVkID3SimpleListFrame>(f)->SetList({"A", "B"}); },
         [](TVkID3Frame* f) { return As<TVkID3SimpleListFrame>(f)->List().join('|'); }, "A|B"},
        {"number", fiSongLen, All, [](TVkID3Frame* f) { As<TVkID3NumberFrame>(f)->SetValue(123456); },
         [](TVkID3Frame* f) { return QString::number(As<TVkID3NumberFrame>(f)->Value()); }, "123456"},
        {"timestamp", fiReleaseTime, {ive2_4}, [](TVkID3Frame* f) { As<TVkID3TimestampFrame>(f)->SetText("2012-05-03T10:20:30"); },
         [](TVkID3Frame* f) { return As<TVkID3TimestampFrame>(f)->Text(); }, "2012-05-03T10:20:30"},
        {"user text", fiUserText, All, [](TVkID3Frame* f) { As<TVkID3UserFrame>(f)->SetDescription("D"); As<TVkID3UserFrame>(f)->SetValue(S("値")); },
         [](TVkID3Frame* f) { return As<TVkID3UserFrame>(f)->Description() + "|" + As<TVkID3UserFrame>(f)->Value(); }, S("D|値")},
        {"url", fiWWWArtist, All, [](TVkID3Frame* f) { As<TVkID3URLFrame>(f)->SetURL("http://a.example/"); },
         [](TVkID3Frame* f) { return QString(As<TVkID3URLFrame>(f)->URL()); }, "http://a.example/"},
        {"user url", fiWWWUser, All, [](TVkID3Frame* f) { As<TVkID3URLUserFrame>(f)->SetDescription(S("説明")); As<TVkID3URLUserFrame>(f)->SetURL("http://b/"); },
         [](TVkID3Frame* f) { return As<TVkID3URLUserFrame>(f)->Description() + "|" + As<TVkID3URLUserFrame>(f)->URL(); }, S("説明|http://b/")},
        {"comment", fiComment, All, [](TVkID3Frame* f) { auto* c = As<TVkID3ContentFrame>(f); c->SetLanguage("eng"); c->SetDescription("d"); c->SetText("t"); },
         [](TVkID3Frame* f) { auto* c = As<TVkID3ContentFrame>(f); return c->Language() + "|" + c->Description() + "|" + c->Text(); }, "eng|d|t"},
        {"lyrics", fiUnsyncedLyrics, All, [](TVkID3Frame* f) { auto* c = As<TVkID3ContentFrame>(f); c->SetLanguage("jpn"); c->SetText(S("歌")); },
         [](TVkID3Frame* f) { auto* c = As<TVkID3ContentFrame>(f); return c->Language() + "|" + c->Text(); }, S("jpn|歌")},
        {"people 2.2/2.3", fiInvolvedPeople, {ive2_2, ive2_3}, [](TVkID3Frame* f) { TStringList l; l.Add("guitar=A"); l.Add("drums=B"); As<TVkID3DoubleListFrame>(f)->SetList(l); },
         [](TVkID3Frame* f) { return As<TVkID3DoubleListFrame>(f)->List().Text(); }, "guitar=A\r\ndrums=B\r\n"},
        {"people 2.4", fiMusicianCreditList, {ive2_4}, [](TVkID3Frame* f) { TStringList l; l.Add("bass=C"); As<TVkID3DoubleListFrame>(f)->SetList(l); },
         [](TVkID3Frame* f) { return As<TVkID3DoubleListFrame>(f)->List().Text(); }, "bass=C\r\n"},
        {"binary", fiCDID, All, [](TVkID3Frame* f) { As<TVkID3BinaryFrame>(f)->SetData(QByteArray("\x00\x01\xFF", 3)); },
         [](TVkID3Frame* f) { return QString(As<TVkID3BinaryFrame>(f)->Data().toHex()); }, "0001ff"},
        {"skip", fiPrivate, From23, [](TVkID3Frame* f) { As<TVkID3BinaryFrame>(f)->SetData(QByteArray("owner\0\xFF\x00", 8)); },
         [](TVkID3Frame* f) { return QString(As<TVkID3BinaryFrame>(f)->Data().toHex()); }, "6f776e657200ff00"},
        {"gif picture in 2.2", fiPicture, {ive2_2}, [](TVkID3Frame* f) { auto* p = As<TVkID3PictureFrame>(f); p->SetMIMEType("image/gif"); p->SetData(QByteArray("GIF89a")); },
         [](TVkID3Frame* f) { auto* p = As<TVkID3PictureFrame>(f); return QString(p->MIMEType() + "|" + p->Data()); }, "GIF|GIF89a"},
        {"picture", fiPicture, All, [](TVkID3Frame* f) { auto* p = As<TVkID3PictureFrame>(f); p->SetMIMEType("image/png"); p->SetPictureType(ptCoverFront); p->SetDescription("c"); p->SetData(QByteArray("PNGDATA")); },
         [](TVkID3Frame* f) { auto* p = As<TVkID3PictureFrame>(f); return QString("%1|%2|%3").arg(p->PictureType()).arg(p->Description(), QString(p->Data())); }, "3|c|PNGDATA"},
        {"object", fiGeneralObject, All, [](TVkID3Frame* f) { auto* o = As<TVkID3GeneralObjFrame>(f); o->SetMIMEType("a/b"); o->SetFileName("f.bin"); o->SetContentDescription("cd"); o->SetData(QByteArray("xyz")); },
         [](TVkID3Frame* f) { auto* o = As<TVkID3GeneralObjFrame>(f); return o->MIMEType() + "|" + o->FileName() + "|" + o->ContentDescription() + "|" + o->Data(); }, "a/b|f.bin|cd|xyz"},
        {"audio encryption", fiAudioCrypto, All, [](TVkID3Frame* f) { auto* a = As<TVkID3AudioEncryptionFrame>(f); a->SetOwnerID("me"); a->SetPreviewStart(1); a->SetPreviewLength(2); a->SetData(QByteArray("k")); },
         [](TVkID3Frame* f) { auto* a = As<TVkID3AudioEncryptionFrame>(f); return QString("%1|%2|%3|%4").arg(QString(a->OwnerID())).arg(a->PreviewStart()).arg(a->PreviewLength()).arg(QString(a->Data())); }, "me|1|2|k"},
        {"play counter", fiPlayCounter, All, [](TVkID3Frame* f) { As<TVkID3PlayCounterFrame>(f)->SetCounter(0x01020304); },
         [](TVkID3Frame* f) { return QString::number(As<TVkID3PlayCounterFrame>(f)->Counter()); }, "16909060"},
        {"popularimeter", fiPopularimeter, All, [](TVkID3Frame* f) { auto* p = As<TVkID3PopularimeterFrame>(f); p->SetEMailAddress("x@y"); p->SetRating(64); p->SetCounter(9); },
         [](TVkID3Frame* f) { auto* p = As<TVkID3PopularimeterFrame>(f); return QString("%1|%2|%3").arg(QString(p->EMailAddress())).arg(p->Rating()).arg(p->Counter()); }, "x@y|64|9"},
        {"ownership", fiOwnership, From23, [](TVkID3Frame* f) { auto* o = As<TVkID3OwnershipFrame>(f); o->SetPricePayed("USD1.00"); o->SetDateOfPurch(ID3EncodeDate(2020, 2, 29)); o->SetSeller("shop"); },
         [](TVkID3Frame* f) { auto* o = As<TVkID3OwnershipFrame>(f); return o->PricePayed() + "|" + QString::number(o->DateOfPurch()) + "|" + o->Seller(); },
         "USD1.00|" + QString::number(ID3EncodeDate(2020, 2, 29)) + "|shop"},
        {"terms of use", fiTermsOfUse, From23, [](TVkID3Frame* f) { auto* t = As<TVkID3TermsOfUseFrame>(f); t->SetLanguage("eng"); t->SetText("terms"); },
         [](TVkID3Frame* f) { auto* t = As<TVkID3TermsOfUseFrame>(f); return t->Language() + "|" + t->Text(); }, "eng|terms"},
    };
    QTemporaryDir dir;
    for (const RoundTrip& c : cases) {
        for (TVkID3Version v : c.versions) {
            // The trace shows the version as "2." followed by the enum value plus one.
            SCOPED_TRACE(QStringLiteral("%1 in 2.%2").arg(c.name).arg(int(v) + 1).toStdString());
            const QString path = CopyFixture("plain.mp3", dir.path());
            {
                TVkTagID3v2 tag;
                tag.SetFileName(path);
                // Casting the version to TVkID3ForceVersion relies on both enums numbering the
                // versions alike.
                tag.SetWriteVersionAs(TVkID3ForceVersion(int(v)));
                tag.Open();
                // AddFrame returns a new frame of the row's kind, which the setter fills before
                // the save.
                c.set(tag.AddFrame(c.kind));
                tag.Commit();
            }
            TVkTagID3v2 back;
            back.SetFileName(path);
            back.Open();
            // Reading back must find the version that was forced for writing.
            ASSERT_EQ(back.GetVersion(), v);
            // FindFrame gives the first frame of the row's kind.
            TVkID3Frame* f = back.Frames().FindFrame(c.kind);
            ASSERT_TRUE(f);
            EXPECT_EQ(c.get(f), c.expected);
        }
    }
}

// Saved as 2.3 with year, date, time and involved people, then converted in memory to 2.4 and back
// without another save.
TEST(ID3RoundTrip, DatesConvertBetweenVersions)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("plain.mp3", dir.path());
    {
        TVkTagID3v2 tag;
        tag.SetFileName(path);
        tag.SetWriteVersionAs(ifv2_3);
        tag.Open();
        // TDAT "0305" is day then month and TIME "1020" is hours then minutes, so with the year
        // 2012 they become 2012-05-03T10:20:00, with the seconds filled with zero.
        TVkID3NumberFrame::FindOrCreate(&tag, fiYear)->SetValue(2012);
        TVkID3TextFrame::FindOrCreate(&tag, fiDate)->SetText("0305");
        TVkID3TextFrame::FindOrCreate(&tag, fiTime)->SetText("1020");
        TStringList people;
        people.Add("guitar=A");
        TVkID3DoubleListFrame::FindOrCreate(&tag, fiInvolvedPeople)->SetList(people);
        tag.Commit();
    }
    TVkTagID3v2 tag;
    tag.SetFileName(path);
    tag.Open();
    // SetVersion converts the frames at once: the 2.3 date frames give way to one recording time,
    // and IPLS gives way to the 2.4 involved-people frame.
    tag.SetVersion(ive2_4);
    EXPECT_FALSE(tag.HasFrame(fiYear));
    EXPECT_FALSE(tag.HasFrame(fiDate));
    EXPECT_FALSE(tag.HasFrame(fiInvolvedPeople));
    EXPECT_EQ(TVkID3TimestampFrame::Find(&tag, fiRecordingTime)->Text(), QString("2012-05-03T10:20:00"));
    EXPECT_EQ(TVkID3DoubleListFrame::Find(&tag, fiInvolvedPeople2)->List().Text(), QString("guitar=A\r\n"));
    // Back in 2.3 the timestamp splits again into year, date and time, and the people list returns
    // to IPLS.
    tag.SetVersion(ive2_3);
    EXPECT_EQ(TVkID3NumberFrame::Find(&tag, fiYear)->Value(), 2012u);
    EXPECT_EQ(TVkID3TextFrame::Find(&tag, fiDate)->Text(), QString("0305"));
    EXPECT_EQ(TVkID3TextFrame::Find(&tag, fiTime)->Text(), QString("1020"));
    EXPECT_FALSE(tag.HasFrame(fiRecordingTime));
    EXPECT_TRUE(tag.HasFrame(fiInvolvedPeople));
}

TEST(ID3RoundTrip, VersionChangeConvertsOnlyTheDateFieldsPresent)
{
    // Frames as "ID=text" in tag order, for the date frames.
    const auto dates = [](TVkTagID3v2& tag) {
        // Collects only custom text frames, so each expectation covers date text and nothing else.
        QStringList out;
        for (int i = 0; i < tag.GetFrameCount(); ++i) {
            auto* t = dynamic_cast<TVkID3CustomTextFrame*>(tag.Frames().GetFrame(i));
            if (t) out << QString::fromLatin1(tag.Frames().GetFrame(i)->GetFrameName()) + "=" + t->GetText();
        }
        return out.join(',');
    };
    // from is the version the frames are added in and to is the version converted to; expected is
    // the dates string after conversion, empty when nothing survives.
    struct Case { TVkID3Version from, to; QVector<QPair<TVkID3FrameID, QString>> frames; QString expected; };
    // Traced: "2012-05" has no day, so the whole text goes to TYER. "2012-05-03" splits into TYER
    // 2012 and TDAT 0305, day then month, and a time adds TIME 1020. TORY takes only the year of
    // 1999-07. TDAT 3102 reads as day 31 of month 02, so only 2012-02 reaches TDRC.
    const Case cases[] = {
        {ive2_4, ive2_3, {{fiRecordingTime, "2012"}}, "TYER=2012"},
        {ive2_4, ive2_3, {{fiRecordingTime, "2012-05"}}, "TYER=2012-05"},
        {ive2_4, ive2_3, {{fiRecordingTime, "2012-05-03"}}, "TYER=2012,TDAT=0305"},
        {ive2_4, ive2_3, {{fiRecordingTime, "2012-05-03T10:20"}}, "TYER=2012,TDAT=0305,TIME=1020"},
        {ive2_4, ive2_3, {{fiRecordingTime, "around 2012"}}, ""},   // no 1899 from text that is no date
        {ive2_4, ive2_3, {{fiOrigReleaseTime, "1999-07"}}, "TORY=1999"},
        {ive2_3, ive2_4, {{fiYear, "2012"}}, "TDRC=2012"},
        {ive2_3, ive2_4, {{fiYear, "2012"}, {fiDate, "0305"}}, "TDRC=2012-05-03"},
        {ive2_3, ive2_4, {{fiYear, "2012"}, {fiDate, "3102"}}, "TDRC=2012-02"},   // 31 February is no day
        {ive2_3, ive2_4, {{fiDate, "0305"}, {fiTime, "1020"}}, ""},   // no year is made up
        {ive2_3, ive2_4, {{fiOrigYear, "1999"}}, "TDOR=1999"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        TVkTagID3v2 tag;
        // A fresh copy per case, so the frames of one case never meet another's.
        tag.SetFileName(CopyFixture("plain.mp3", dir.path()));
        tag.Open();
        // The from version is set before the frames are added, so they are added in that version.
        tag.SetVersion(c.from);
        for (const auto& [id, text] : c.frames) dynamic_cast<TVkID3CustomTextFrame*>(tag.AddFrame(id))->SetText(text);
        // A single conversion, whose result is all that is compared.
        tag.SetVersion(c.to);
        EXPECT_EQ(dates(tag), c.expected);
    }
    // Nor does such text give an ID3v1 year.
    TVkTagID3v2 tag;
    const QString path = CopyFixture("plain.mp3", dir.path());
    tag.SetFileName(path);
    tag.Open();
    tag.SetVersion(ive2_4);
    TVkID3TimestampFrame::FindOrCreate(&tag, fiRecordingTime)->SetText("around 2012");
    TVkID3TextFrame::FindOrCreate(&tag, fiTitle)->SetText("t");
    // CopyToID3v1 must report success; the title read back below shows the copy ran, so an empty
    // year means the text gave no year.
    ASSERT_TRUE(tag.CopyToID3v1(true));
    TJvID3v1 v1;
    v1.SetFileName(path);
    v1.Open();
    EXPECT_EQ(v1.SongName.trimmed(), QByteArray("t"));
    EXPECT_TRUE(v1.Year.trimmed().isEmpty()) << v1.Year.constData();
}

// Frames are added as picture, title, comment eng/d, comment eng without description, user text,
// and then a twin of the first comment with the same language and description.
TEST(ID3RoundTrip, WriteOrderAndDuplicates)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("plain.mp3", dir.path());
    TVkTagID3v2 tag;
    tag.SetFileName(path);
    tag.Open();
    auto* pic = static_cast<TVkID3PictureFrame*>(tag.AddFrame(fiPicture));
    pic->SetData(QByteArray("x"));
    TVkID3TextFrame::FindOrCreate(&tag, fiTitle)->SetText("t");
    auto* c1 = static_cast<TVkID3ContentFrame*>(tag.AddFrame(fiComment));
    c1->SetLanguage("eng");
    c1->SetDescription("d");
    c1->SetText("1");
    auto* c2 = static_cast<TVkID3ContentFrame*>(tag.AddFrame(fiComment));
    c2->SetLanguage("eng");
    c2->SetText("2");
    static_cast<TVkID3UserFrame*>(tag.AddFrame(fiUserText))->SetValue("u");
    auto* dup = static_cast<TVkID3ContentFrame*>(tag.AddFrame(fiComment));
    dup->SetLanguage("eng");
    dup->SetDescription("d");
    dup->SetText("3");
    // heBoolean only reports the twin and the count stays at three comments, while heRaise throws
    // EJvID3Error.
    EXPECT_FALSE(tag.Frames().CheckFrames(heBoolean));
    EXPECT_EQ(tag.GetFrameCountFor(fiComment), 3);
    EXPECT_THROW(tag.Frames().CheckFrames(heRaise), EJvID3Error);
    tag.Commit();   // auto-correct frees the later duplicate
    TVkTagID3v2 back;
    back.SetFileName(path);
    back.Open();
    TStringList names;
    back.Frames().GetFrameNames(names);
    // The saved order puts the title first and the picture last. Only two comments remain, because
    // the one added after its twin is gone.
    EXPECT_EQ(names.CommaText(), QString("TIT2,COMM,TXXX,COMM,APIC"));
    EXPECT_THROW(back.AddFrame(fiTitle), EJvID3Error);   // only one title per tag
}

TEST(ID3RoundTrip, DuplicatesOfEveryKindOfIdentity)
{
    // Each pair of twins loses its later frame; frames that differ in what
    // makes them unique, and user texts, all stay.
    const auto frame = [](const char* id, const QByteArray& body) {
        // Builds a 2.3 frame from the ID, a four-byte big-endian size, two zero flag bytes and the
        // body. The size is the body length printed as eight hex digits and read back as bytes, so
        // a two-byte body gives 00 00 00 02.
        const QByteArray size = QByteArray::fromHex(QByteArray::number(qulonglong(body.size()), 16).rightJustified(8, '0'));
        return id + size + QByteArray(2, '\0') + body;
    };
    const QByteArray z(1, '\0');
    // What makes frames twins here: TIT2 by its ID alone, WOAR by URL, POPM by e-mail, GEOB by
    // description, APIC by picture type and description, COMM by language and description, PCNT by
    // ID. Differing data (rating, GEOB or picture bytes, comment text) does not keep a twin.
    const struct { const char* id; QByteArray body; bool kept; } frames[] = {
        {"TIT2", z + "a", true},
        {"WOAR", "http://x", true},
        {"TIT2", z + "b", false},
        {"WOAR", "http://y", true},
        {"WOAR", "http://x", false},
        {"POPM", "e@x" + z + "\x80", true},
        {"POPM", "f@x" + z + "\x80", true},
        {"POPM", "e@x" + z + "\x40", false},
        {"GEOB", z + z + z + "d" + z + "1", true},
        {"GEOB", z + z + z + "e" + z + "1", true},
        {"GEOB", z + z + z + "d" + z + "2", false},
        {"APIC", z + "image/png" + z + "\x03" + "a" + z + "xx", true},
        {"APIC", z + "image/png" + z + "\x03" + "b" + z + "xx", true},
        {"APIC", z + "image/png" + z + "\x04" + "a" + z + "xx", true},
        {"APIC", z + "image/png" + z + "\x03" + "a" + z + "yy", false},
        {"TXXX", z + "k" + z + "v", true},
        {"TXXX", z + "k" + z + "v", true},
        {"COMM", z + "eng" + "d" + z + "t", true},
        {"COMM", z + "jpn" + "d" + z + "t", true},
        {"COMM", z + "eng" + "d" + z + "u", false},
        {"PCNT", QByteArray("\0\0\0\x01", 4), true},
        {"PCNT", QByteArray("\0\0\0\x02", 4), false},
    };
    QByteArray bytes;
    QStringList kept;
    for (const auto& f : frames) {
        bytes += frame(f.id, f.body);
        if (f.kept) kept.append(f.id);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("d.mp3");
    // The tag size in the 2.3 header is sync-safe, and no audio follows the tag.
    quint8 size[4];
    EncodeSyncSafe(quint32(bytes.size()), size, 4);
    WriteAll(path, QByteArray("ID3\x03\0\0", 6) + QByteArray(reinterpret_cast<char*>(size), 4) + bytes);
    TVkTagID3v2 tag;
    tag.SetFileName(path);
    tag.Open();
    // Reading keeps every frame, twins included.
    ASSERT_EQ(tag.GetFrameCount(), int(std::size(frames)));
    // heBoolean reports the twins and removes none; heAutoCorrect then removes the later ones and
    // returns true.
    EXPECT_FALSE(tag.Frames().CheckFrames(heBoolean));
    EXPECT_EQ(tag.GetFrameCount(), int(std::size(frames)));
    EXPECT_TRUE(tag.Frames().CheckFrames(heAutoCorrect));
    TStringList names;
    tag.Frames().GetFrameNames(names);
    // The remaining IDs, in file order, must match the kept column.
    EXPECT_EQ(names.CommaText(), kept.join(','));
}

TEST(ID3RoundTrip, FrameFlagsGroupingAndUnsynchronisation)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.mp3");
    // 2.4 TIT2 with unsynchronisation and a data length indicator; body FF E0 as
    // ISO text "\xFF\xE0" stored as FF 00 E0. Then a 2.4 TALB with a group byte.
    QByteArray frames;
    // In 2.4, flag byte 03 sets unsynchronisation (02) and the data length indicator (01). Size 8
    // is the four indicator bytes plus the four stored body bytes. The indicator 3 counts the body
    // once FF 00 is turned back into FF.
    frames += QByteArray("TIT2\x00\x00\x00\x08\x00\x03\x00\x00\x00\x03\x00\xFF\x00\xE0", 18);
    // Flag 40 in the second flag byte marks grouping: the group byte 07 comes before the body 00
    // 'a', so the size is 3.
    frames += QByteArray("TALB\x00\x00\x00\x03\x00\x40\x07\x00" "a", 13);
    QByteArray header("ID3\x04\x00\x00\x00\x00\x00", 9);
    // One byte is enough for the sync-safe size, since the frames total 18 + 13 = 31, under 128.
    header.append(char(frames.size()));
    WriteAll(path, header + frames + ReadAll(FixturePath("plain.mp3")));
    {
        TVkTagID3v2 tag;
        tag.SetFileName(path);
        tag.Open();
        TVkID3TextFrame* title = TVkID3TextFrame::Find(&tag, fiTitle);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->Text(), QString::fromLatin1("\xFF\xE0"));
        TVkID3TextFrame* album = TVkID3TextFrame::Find(&tag, fiAlbum);
        ASSERT_TRUE(album);
        // The group byte survives reading as the frame's GroupID.
        EXPECT_EQ(album->GroupID(), 7);
        EXPECT_EQ(album->Text(), QString("a"));
        // With ifeDontCare set, the expectations below require both frames back byte for byte,
        // their ISO encoding byte 00 included.
        tag.SetWriteEncodingAs(ifeDontCare);
        tag.Commit();
    }
    const QByteArray written = ReadAll(path);
    // size = 4 (indicator) + 4 (unsynchronised body), flags 00 03, indicator 3.
    EXPECT_TRUE(written.contains(QByteArray("TIT2\x00\x00\x00\x08\x00\x03\x00\x00\x00\x03\x00\xFF\x00\xE0", 18)));
    EXPECT_TRUE(written.contains(QByteArray("TALB\x00\x00\x00\x03\x00\x40\x07\x00" "a", 13)));
}

TEST(ID3RoundTrip, PeopleListsMergeAndKeepLinesWithoutEquals)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("plain.mp3", dir.path());
    {
        TVkTagID3v2 tag;
        tag.SetFileName(path);
        tag.Open();
        // The lists are made as 2.4 frames, TIPL and TMCL, and merged only by the switch to 2.3.
        tag.SetVersion(ive2_4);
        TStringList roles, musicians;
        roles.Add("producer=X");
        musicians.Add("solo");   // no "=": all name
        musicians.Add("bass=Y");
        TVkID3DoubleListFrame::FindOrCreate(&tag, fiInvolvedPeople2)->SetList(roles);
        TVkID3DoubleListFrame::FindOrCreate(&tag, fiMusicianCreditList)->SetList(musicians);
        tag.SetVersion(ive2_3);   // both lists go into the one IPLS
        tag.Commit();
    }
    TVkTagID3v2 back;
    back.SetFileName(path);
    back.Open();
    // The line without "=" comes back as "solo=", with an empty second field, between the two
    // other entries.
    EXPECT_EQ(TVkID3DoubleListFrame::Find(&back, fiInvolvedPeople)->List().Text(),
              QString("producer=X\r\nsolo=\r\nbass=Y\r\n"));
    // translate=False keeps mutagen from converting IPLS into a 2.4 frame on load, so the pairs
    // are read from the saved IPLS itself.
    const ProcessResult r = RunPython("import sys\nfrom mutagen.id3 import ID3\nprint(ID3(sys.argv[1], translate=False)['IPLS'].people)", {path});
    EXPECT_EQ(r.out.trimmed(), QByteArray("[['producer', 'X'], ['solo', ''], ['bass', 'Y']]")) << r.err.constData();
}

TEST(ID3RoundTrip, ListsAreReadInTheTagsOwnVersion)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("plain.mp3", dir.path());
    {
        TVkTagID3v2 tag;
        tag.SetFileName(path);
        tag.SetWriteVersionAs(ifv2_4);
        tag.Open();
        // Two artists saved as a 2.4 list.
        TVkID3SimpleListFrame::FindOrCreate(&tag, fiLeadArtist)->SetList({"AB", "C"});
        tag.Commit();
    }
    TVkTagID3v2 back;
    back.SetFileName(path);
    back.SetWriteVersionAs(ifv2_3);   // saving as 2.3 later does not change how 2.4 is read
    back.Open();
    // Both names come back apart, read by 2.4 rules, although the write version is 2.3.
    EXPECT_EQ(TVkID3SimpleListFrame::Find(&back, fiLeadArtist)->List(), QStringList({"AB", "C"}));
}

TEST(ID3RoundTrip, DataLengthIndicatorFollowsTheBody)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.mp3");
    // 2.4 TALB "a" with a data length indicator (2) and no unsynchronisation.
    const QByteArray frame("TALB\x00\x00\x00\x06\x00\x01\x00\x00\x00\x02\x00" "a", 16);
    // Header size 0x10 is the frame's 16 bytes.
    WriteAll(path, QByteArray("ID3\x04\x00\x00\x00\x00\x00\x10", 10) + frame + ReadAll(FixturePath("plain.mp3")));
    {
        TVkTagID3v2 tag;
        tag.SetFileName(path);
        tag.Open();
        TVkID3TextFrame::Find(&tag, fiAlbum)->SetText("abc");
        tag.Commit();
    }
    // Once the text grows to "abc" the body is 4 bytes, so the indicator becomes 4 and the size 8.
    EXPECT_TRUE(ReadAll(path).contains(QByteArray("TALB\x00\x00\x00\x08\x00\x01\x00\x00\x00\x04\x00" "abc", 18)));
}
