/*
 * Drives the ID3v2 controller against copies of MP3 fixtures: opening and committing tags, naming
 * and finding frames, checking and auto-correcting field values, and the typed helpers for text
 * lists, numbers, time stamps, pictures, ratings and counters. OpenPlain copies plain.mp3 into a
 * temporary directory, sets the write version and opens it, since Commit needs an active
 * controller. Cases that check what was saved open a second controller on the same path. The last
 * case also runs Python's mutagen on the result to confirm another reader sees the same frames.
 */
#include "support/testsupport.h"
#include "tag/id3/id3binaryframes.h"
#include "tag/id3/id3checks.h"
#include "tag/id3/id3contentframes.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3counterframes.h"
#include "tag/id3/id3helpers.h"
#include "tag/id3/id3textframes.h"
#include "tag/id3/id3urlframes.h"

#include <QDir>
#include <functional>
#include <QImage>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Returns the copy's path so a second controller can reopen what Commit wrote.
QString OpenPlain(QTemporaryDir& dir, TVkTagID3v2& tag, TVkID3ForceVersion version = ifv2_3)
{
    const QString path = CopyFixture("plain.mp3", dir.path());
    tag.SetFileName(path);
    tag.SetWriteVersionAs(version);
    tag.Open();
    return path;
}

} // namespace

TEST(ID3Controller, VersionsEncodingsAndErrors)
{
    TVkTagID3v2 tag;
    // ID3v2.3 has no UTF-8, so choosing that version moves the write encoding to UTF-16 and a
    // later UTF-8 request raises.
    tag.SetWriteEncodingAs(ifeUTF_8);
    tag.SetWriteVersionAs(ifv2_3);
    EXPECT_EQ(tag.WriteEncodingAs(), ifeUTF_16);
    EXPECT_THROW(tag.SetWriteEncodingAs(ifeUTF_8), EJvID3Error);
    // Commit before Open raises, with the message checked below.
    EXPECT_THROW(tag.Commit(), EJvID3Error);
    try {
        tag.Commit();
    } catch (const EJvID3Error& e) {
        EXPECT_EQ(e.Message, QString("Controller is not active"));
    }

    QTemporaryDir dir;
    const QString tiny = dir.filePath("tiny.mp3");
    // A header cut to seven bytes still opens as active, but yields no frames and an invalid
    // FileInfo.
    WriteAll(tiny, "ID3\x03\x00\x00\x00");
    TVkTagID3v2 small;
    small.SetFileName(tiny);
    small.Open();
    EXPECT_TRUE(small.Active());
    EXPECT_EQ(small.GetFrameCount(), 0);
    EXPECT_FALSE(small.FileInfo().GetIsValid());

    const QString v5 = dir.filePath("v5.mp3");
    // A major version of 5 is reported as newer than 2.4, with 2.3 kept as the write version.
    WriteAll(v5, QByteArray("ID3\x05\x00\x00\x00\x00\x00\x0A", 10) + QByteArray(10, 'z') + ReadAll(FixturePath("plain.mp3")));
    TVkTagID3v2 future;
    future.SetFileName(v5);
    future.Open();
    EXPECT_EQ(future.GetVersion(), iveHigherThan2_4);
    EXPECT_EQ(future.GetWriteVersion(), ive2_3);
    const QByteArray before = ReadAll(v5);
    EXPECT_THROW(future.Commit(), EJvID3Error);   // its frames could not be read: not written over
    EXPECT_EQ(ReadAll(v5), before);
}

TEST(ID3Controller, FramesFindAndErrorTexts)
{
    QTemporaryDir dir;
    TVkTagID3v2 tag;
    OpenPlain(dir, tag);
    // User text frames are named TXXX, then TXXX2, TXXX3 and so on.
    auto* t1 = static_cast<TVkID3UserFrame*>(tag.AddFrame(fiUserText));
    auto* t2 = static_cast<TVkID3UserFrame*>(tag.AddFrame(fiUserText));
    EXPECT_EQ(t1->Name(), QString("TXXX"));
    EXPECT_EQ(t2->Name(), QString("TXXX2"));
    {
        // A freed name is the first free one again.
        auto* t3 = tag.AddFrame(fiUserText);
        EXPECT_EQ(t3->Name(), QString("TXXX3"));
        tag.FreeFrame(t2);
        t2 = static_cast<TVkID3UserFrame*>(tag.AddFrame(fiUserText));
        EXPECT_EQ(t2->Name(), QString("TXXX2"));
        // With TXXX3 still taken, the next name is TXXX4; the two extra frames are then freed.
        EXPECT_EQ(tag.AddFrame(fiUserText)->Name(), QString("TXXX4"));
        tag.FreeFrame(t3);
        tag.FreeFrame(tag.Frames().GetFrame(tag.GetFrameCount() - 1));
        tag.Frames().SetFrameIndex(t2, 1);   // t1, t2 in this order again
    }
    TVkID3Frame* found = t2;
    // FindFirstFrame ignores what found held and starts at the first match; FindNextFrame goes on
    // from found and, past the last match, returns false and sets found to null.
    EXPECT_TRUE(tag.FindFirstFrame(fiUserText, found));
    EXPECT_EQ(found, t1);
    EXPECT_TRUE(tag.FindNextFrame(fiUserText, found));
    EXPECT_EQ(found, t2);
    EXPECT_FALSE(tag.FindNextFrame(fiUserText, found));
    EXPECT_EQ(found, nullptr);
    // Find counts user frames from zero, so index 1 is t2 and index 2 lies past the end.
    EXPECT_EQ(TVkID3UserFrame::Find(&tag, 1), t2);
    EXPECT_EQ(TVkID3UserFrame::Find(&tag, 2), nullptr);
    // Composer is not a Text-class frame (it is used as a simple list frame later), so the class
    // check raises.
    EXPECT_THROW(tag.CheckFrameClass(TVkID3FrameClass::Text, fiComposer), EJvID3Error);

    auto* comm = static_cast<TVkID3ContentFrame*>(tag.AddFrame(fiComment));
    comm->SetLanguage("xx");
    comm->SetText("t");
    try {
        // Under heRaise a two-letter language raises, with the frame name twice and the bad value
        // in the message.
        CheckLanguage(comm, const_cast<QByteArray&>(comm->Language()), heRaise);
        FAIL();
    } catch (const EJvID3Error& e) {
        EXPECT_EQ(e.Message, QString("Error in frame COMM (COMM), 'xx' is an invalid language value"));
    }
    tag.SetOptions({coRemoveEmptyFrames});   // no auto-correct: the two-letter code cannot be written
    EXPECT_THROW(tag.Commit(), EJvID3Error);
    tag.SetOptions({coAutoCorrect, coRemoveEmptyFrames});
    // With auto-correct on, Commit replaces the bad language with XXX instead of raising.
    tag.Commit();
    EXPECT_EQ(comm->Language(), QByteArray("XXX"));
}

// Frames read from a tag are named only when a name is asked for, yet get the
// names they would have got when read: in tag order, a freed name taken again.
TEST(ID3Controller, FramesReadAreNamedAsWhenAdded)
{
    QTemporaryDir dir;
    QString path;
    {
        TVkTagID3v2 tag;
        path = OpenPlain(dir, tag);
        for (const char* d : {"a", "b", "c"}) {
            auto* user = static_cast<TVkID3UserFrame*>(tag.AddFrame(fiUserText));
            user->SetDescription(d);
            user->SetValue("v");
        }
        static_cast<TVkID3TextFrame*>(tag.AddFrame(fiTitle))->SetText("t");
        tag.Commit();
    }
    const auto names = [](TVkTagID3v2& tag) {
        QStringList n;
        for (int i = 0; i < tag.GetFrameCount(); ++i) n << tag.Frames().GetFrame(i)->Name();
        return n;
    };
    TVkTagID3v2 read;
    read.SetFileName(path);
    read.Open();
    ASSERT_EQ(read.GetFrameCount(), 4);
    EXPECT_EQ(names(read), QStringList({"TIT2", "TXXX", "TXXX2", "TXXX3"}));   // saved with TXXX last
    // Freeing a frame before any name was asked for frees the name it had.
    read.Close();
    // Reopening gives frames whose names have not been asked for yet.
    read.Open();
    // Frame 1 is the first TXXX, so the new frame takes TXXX and goes to the end.
    read.FreeFrame(read.Frames().GetFrame(1));
    EXPECT_EQ(read.AddFrame(fiUserText)->Name(), QString("TXXX"));
    EXPECT_TRUE(read.IsComponentNameUsed("TXXX3"));
    EXPECT_EQ(names(read), QStringList({"TIT2", "TXXX2", "TXXX3", "TXXX"}));
}

TEST(ID3Controller, Checks)
{
    // Each check returns validity; heBoolean leaves the value alone, while heAutoCorrect replaces
    // an invalid one with a default such as 0000, 0101 or an empty part.
    struct Case { bool (*check)(TVkID3Frame*, QString&, TVkID3HandleError); const char* value; bool valid; const char* corrected; };
    const Case cases[] = {
        {CheckTimeHHMM, "2359", true, "2359"}, {CheckTimeHHMM, "2400", false, "0000"}, {CheckTimeHHMM, "123", false, "0000"},
        {CheckDateDDMM, "3112", true, "3112"}, {CheckDateDDMM, "0013", false, "0101"},
        {CheckPartInSet, "3/12", true, "3/12"}, {CheckPartInSet, "7", true, "7"}, {CheckPartInSet, "", true, ""},
        {CheckPartInSet, "/5", false, ""}, {CheckPartInSet, "3/", false, ""}, {CheckPartInSet, "a/2", false, ""},
    };
    for (const Case& c : cases) {
        QString v = c.value;
        EXPECT_EQ(c.check(nullptr, v, heBoolean), c.valid) << c.value;
        EXPECT_EQ(v, QString(c.value));
        EXPECT_EQ(c.check(nullptr, v, heAutoCorrect), c.valid) << c.value;
        EXPECT_EQ(v, QString(c.corrected));
    }
    // A valid language is lowercased; one of the wrong length becomes XXX and still reports false.
    QByteArray lang = "ENG";
    EXPECT_TRUE(CheckLanguage(nullptr, lang, heAutoCorrect));
    EXPECT_EQ(lang, QByteArray("eng"));
    lang = "qqq1";
    EXPECT_FALSE(CheckLanguage(nullptr, lang, heAutoCorrect));
    EXPECT_EQ(lang, QByteArray("XXX"));
    QStringList parts;
    // A trailing piece shorter than the width is dropped, while a separator at the end yields an
    // empty last part.
    SplitFixedWidth("engjpnx", 3, parts);
    EXPECT_EQ(parts, QStringList({"eng", "jpn"}));
    parts.clear();
    SplitAtChar('/', "a/b/", parts);
    EXPECT_EQ(parts, QStringList({"a", "b", ""}));
    // 31 February does not exist, so the conversion gives 0.
    EXPECT_EQ(DDMMToDate("3102", 2001), 0);
}

TEST(ID3Controller, TextFrameForms)
{
    QTemporaryDir dir;
    TVkTagID3v2 tag;
    OpenPlain(dir, tag, ifv2_3);
    auto* tcon = TVkID3SimpleListFrame::FindOrCreate(&tag, fiContentType);
    // Content types split at ';'; languages split into three-letter codes, with the leftover j
    // dropped.
    tcon->SetText("Rock;Pop");
    EXPECT_EQ(tcon->List(), QStringList({"Rock", "Pop"}));
    auto* tlan = TVkID3SimpleListFrame::FindOrCreate(&tag, fiLanguage);
    tlan->SetText("engj");
    EXPECT_EQ(tlan->List(), QStringList({"eng"}));
    auto* year = TVkID3NumberFrame::FindOrCreate(&tag, fiYear);
    // Year text follows the digit count: eight digits give yyyy-mm-dd, six yyyy-mm, four yyyy, and
    // 0 gives 0000; SetText parses the dashed form back to 20120503.
    const struct { quint32 value; const char* text; } years[] = {{20120503, "2012-05-03"}, {201205, "2012-05"}, {2012, "2012"}, {0, "0000"}};
    for (const auto& y : years) {
        year->SetValue(y.value);
        EXPECT_EQ(year->Text(), QString(y.text));
    }
    year->SetText("2012-05-03");
    EXPECT_EQ(year->Value(), 20120503u);
    auto* orig = TVkID3NumberFrame::FindOrCreate(&tag, fiOrigYear);
    // Five digits make no valid year: the check fails, and auto-correct resets the value to 0.
    orig->SetValue(12345);
    EXPECT_FALSE(orig->CheckFrame(heBoolean));
    EXPECT_TRUE(orig->CheckFrame(heAutoCorrect));
    EXPECT_EQ(orig->Value(), 0u);

    TVkTagID3v2 v4;
    OpenPlain(dir, v4, ifv2_4);
    auto* ts = TVkID3TimestampFrame::FindOrCreate(&v4, fiRecordingTime);
    // A one-digit month is no valid precision, so 2012-5 keeps only the year, and a midnight time
    // is cut back to the date.
    const struct { const char* in; const char* out; } stamps[] = {
        // A time stamp keeps its precision; text that is none stays as it was.
        {"2012-05-03", "2012-05-03"}, {"2012", "2012"}, {"2012-05", "2012-05"}, {"2012-5", "2012"},
        {"someday", "someday"},
        {"2012-05-03T10:20:30", "2012-05-03T10:20:30"}, {"2012-05-03T00:00:00", "2012-05-03"},
    };
    for (const auto& s : stamps) {
        ts->SetText(s.in);
        EXPECT_EQ(ts->Text(), QString(s.out)) << s.in;
    }
    auto* tcom = TVkID3SimpleListFrame::FindOrCreate(&v4, fiComposer);
    tcom->SetList({"A", "B"});
    EXPECT_EQ(tcom->Text(), QString("AB"));
    EXPECT_EQ(tcom->GetFrameSize(ienISO_8859_1), 4u);
}

TEST(ID3Controller, PictureAndRatingHelpers)
{
    QLocale::setDefault(QLocale(QLocale::English));
    QTemporaryDir dir;
    TVkTagID3v2 tag;
    const QString path = OpenPlain(dir, tag);
    // The first call creates the picture at that index; later calls return the same frame.
    TVkID3PictureFrame* p0 = GetID3v2Picture(&tag, 0);
    ASSERT_TRUE(p0);
    EXPECT_EQ(GetID3v2Picture(&tag, 0), p0);
    p0->SetMIMEType("image/png");
    p0->SetData(QByteArray(1234, 'a'));
    TVkID3PictureFrame* p1 = GetID3v2Picture(&tag, 1);
    p1->SetMIMEType("image/jpeg");
    p1->SetPictureType(ptCoverBack);
    p1->SetData(QByteArray(5, 'b'));
    // Sizes use the default locale, hence the grouping in 1,234.
    EXPECT_EQ(GetID3v2PictureInfo(&tag), QString("(image/png) 1,234 bytes\n(image/jpeg) 5 bytes"));
    RemoveID3v2Pictures(&tag);
    TVkID3Frame* f = nullptr;
    EXPECT_FALSE(tag.FindFirstFrame(fiPicture, f));
    tag.Commit();
    TVkTagID3v2 back;
    back.SetFileName(path);
    back.Open();
    EXPECT_EQ(back.GetFrameCountFor(fiPicture), 0);
    // Free padding must equal the whole size in the header, so the reopened tag carries only
    // padding.
    EXPECT_EQ(Id3FreePadding(&back), qint32(back.Header().Size()));

    const struct { const char* text; int rating; } stars[] = {
        {"★★★★★", 255}, {"★★★☆☆", 128}, {"☆☆", 0}, {"★★★★☆", 196}, {"★☆☆☆☆", 1}};
    for (const auto& s : stars) EXPECT_EQ(StarsToPopmRating(QString::fromUtf8(s.text)), s.rating) << s.text;
    // Star counts change between 31 and 32 (one to two) and between 223 and 224 (four to five);
    // each count's own rating maps back to it.
    EXPECT_EQ(PopmRatingToStars(223), 4);
    EXPECT_EQ(PopmRatingToStars(224), 5);
    EXPECT_EQ(PopmRatingToStars(31), 1);
    EXPECT_EQ(PopmRatingToStars(32), 2);
    for (int n = 0; n <= 5; ++n) EXPECT_EQ(PopmRatingToStars(StarCountToPopmRating(n)), n);
}

TEST(ID3Controller, CountersAndWMPRating)
{
    QTemporaryDir dir;
    TVkTagID3v2 tag;
    const QString path = OpenPlain(dir, tag);
    auto* wmp = TVkID3PopularimeterFrame::FindOrCreate(&tag, "Windows Media Player 9 Series");
    wmp->SetRating(255);
    // 31 bytes: the 29-character email, its terminating zero and the rating byte, with no counter
    // bytes while the count is 0.
    EXPECT_EQ(wmp->GetFrameSize(ienISO_8859_1), 31u);
    // Lookup by email is case-sensitive.
    EXPECT_EQ(TVkID3PopularimeterFrame::Find(&tag, "windows media player 9 series"), nullptr);
    TVkID3PlayCounterFrame::FindOrCreate(&tag);   // kept at 0
    tag.Commit();
    TVkTagID3v2 back;
    back.SetFileName(path);
    back.Open();
    // Find without an email returns the popularimeter written above, and the zero play counter was
    // saved too.
    EXPECT_EQ(TVkID3PopularimeterFrame::Find(&back)->Rating(), 255);
    ASSERT_TRUE(TVkID3PlayCounterFrame::Find(&back));
    EXPECT_EQ(TVkID3PlayCounterFrame::Find(&back)->Counter(), 0u);
}

TEST(ID3Controller, WideCountersAreReadNotLost)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.mp3");
    // PCNT of 5 bytes (2^32 + 5) and POPM with a 5-byte counter of 7.
    QByteArray frames("PCNT\x00\x00\x00\x05\x00\x00\x01\x00\x00\x00\x05", 15);
    frames += QByteArray("POPM\x00\x00\x00\x08\x00\x00" "a\x00\x80\x00\x00\x00\x00\x07", 18);
    // frames.size() is 33, under 128, so a single byte serves as the sync-safe size.
    WriteAll(path, QByteArray("ID3\x03\x00\x00\x00\x00\x00", 9) + char(frames.size()) + frames + ReadAll(FixturePath("plain.mp3")));
    TVkTagID3v2 tag;
    tag.SetFileName(path);
    tag.Open();
    EXPECT_EQ(TVkID3PlayCounterFrame::Find(&tag)->Counter(), 0xFFFFFFFFu);   // held at the largest 32-bit count
    EXPECT_EQ(TVkID3PopularimeterFrame::Find(&tag)->Counter(), 7u);
    EXPECT_EQ(TVkID3PopularimeterFrame::Find(&tag)->Rating(), 0x80);
}

TEST(ID3Controller, PicturesDecodeFromMemoryWhateverTheirMimeType)
{
    QTemporaryDir dir;
    TVkTagID3v2 tag;
    OpenPlain(dir, tag);
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    auto* pic = TVkID3PictureFrame::FindOrCreate(&tag, ptCoverFront);
    pic->SetMIMEType("image/../../" + QFile::encodeName(dir.path()) + "/evil");   // text from a file, never a path
    pic->SetData(ReadAll(FixturePath("cover.png")));
    QImage image;
    // AssignTo decodes the bytes in memory and returns false for data that is no image; the later
    // directory listing shows no file was created.
    ASSERT_TRUE(pic->AssignTo(image));
    EXPECT_FALSE(image.isNull());
    pic->SetData("not a picture");
    EXPECT_FALSE(pic->AssignTo(image));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST(ID3Controller, TagsOfThousandsOfFramesOfOneKind)
{
    // Thousands of identical titles collapse into one; thousands of user texts,
    // each a frame of its own, all stay. Other readers agree.
    QTemporaryDir dir;
    const QByteArray audio = ReadAll(FixturePath("plain.mp3"));
    struct Case { const char* name; std::function<QByteArray(int)> body; const char* mutagen; };
    // Each body yields one of 4000 frames: identical TIT2 frames, or TXXX frames with distinct
    // KEYn descriptions; mutagen should see one title after the commit but 4000 user texts.
    const Case cases[] = {
        {"titles", [](int) { return QByteArray("TIT2\0\0\0\x06\0\0\0Title", 16); }, "1 Title"},
        {"user texts", [](int i) {
             const QByteArray body = QByteArray(1, '\0') + "KEY" + QByteArray::number(i) + '\0' + "v";
             return "TXXX" + QByteArray(3, '\0') + char(body.size()) + QByteArray(2, '\0') + body;
         }, "4000 v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray frames;
        for (int i = 0; i < 4000; ++i) frames += c.body(i);
        quint8 size[4];
        // The frame list is far larger than one byte can hold, so its size is written sync-safe
        // over four bytes.
        EncodeSyncSafe(quint32(frames.size()), size, 4);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".mp3");
        WriteAll(path, QByteArray("ID3\x03\0\0", 6) + QByteArray(reinterpret_cast<char*>(size), 4) + frames + audio);
        TVkTagID3v2 tag;
        tag.SetFileName(path);
        tag.Open();
        // All 4000 frames are read, the repeated titles included.
        ASSERT_EQ(tag.GetFrameCount(), 4000);
        TVkID3TextFrame::FindOrCreate(&tag, fiAlbum)->SetText("Album");
        tag.Commit();
        // The script prints the number of frames other than TALB, the first one's text and the
        // album, for comparison with the expected string.
        const ProcessResult r = RunPython(
            "import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
            "fs = [f for k, f in t.items() if k != 'TALB']\nprint(len(fs), fs[0].text[0], t['TALB'].text[0])", {path});
        EXPECT_EQ(r.out.trimmed(), QByteArray(c.mutagen) + " Album") << r.err.constData();
        // The audio must follow the rewritten tag unchanged.
        EXPECT_TRUE(ReadAll(path).endsWith(audio));
    }
}
