// Saving never changes the audio: in place, through a rewrite, growing,
// shrinking, converting between versions and erasing.
#include "support/testsupport.h"
#include "tag/id3/id3binaryframes.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3framefind.h"
#include "tag/id3/id3stream.h"
#include "tag/id3/id3textframes.h"
#include "tag/id3/id3v1.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Hash of the bytes between the ID3v2 tag area and any ID3v1 tag.
QByteArray AudioHash(const QString& path)
{
    const QByteArray all = ReadAll(path);
    TMemoryStream m(all);
    const quint32 area = ReadTagSize(m);
    qint64 end = all.size();
    if (end - area >= 128 && all.mid(end - 128, 3) == "TAG") end -= 128;
    return QCryptographicHash::hash(all.mid(area, end - area), QCryptographicHash::Md5).toHex();
}

// The bytes behind the ID3v2 tag area.
QByteArray AfterTagOf(const QByteArray& file)
{
    TMemoryStream m(file);
    return file.mid(ReadTagSize(m));
}

void Edit(const QString& path, TVkID3ForceVersion version, int pictureBytes, const QString& title)
{
    TVkTagID3v2 tag;
    tag.SetFileName(path);
    tag.SetWriteVersionAs(version);
    tag.Open();
    TVkID3TextFrame::FindOrCreate(&tag, fiTitle)->SetText(title);
    auto* pic = TVkID3PictureFrame::FindOrCreate(&tag, ptCoverBack);
    pic->SetMIMEType("image/png");
    pic->SetData(QByteArray(pictureBytes, 'p'));
    tag.Commit();
}

} // namespace

TEST(ID3Save, AudioStaysByteIdenticalThroughEverySave)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("id3v24_v1.mp3", dir.path());
    const QByteArray audio = AudioHash(path);
    const QString decoded = DecodedAudioMd5(path);
    ASSERT_FALSE(decoded.isEmpty());

    struct Step { const char* what; TVkID3ForceVersion version; int picture; bool rewrite; };
    const Step steps[] = {
        {"grow (rewrite) as 2.2", ifv2_2, 6000, true},
        {"shrink in place as 2.2", ifv2_2, 100, false},
        {"2.2 to 2.3 in place", ifv2_3, 200, false},
        {"2.3 to 2.4 and grow", ifv2_4, 20000, true},
        {"shrink in place as 2.4", ifv2_4, 10, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const qint64 before = QFileInfo(path).size();
        Edit(path, s.version, s.picture, QString::fromUtf8(s.what));
        EXPECT_EQ(QFileInfo(path).size() != before, s.rewrite);
        EXPECT_EQ(AudioHash(path), audio);
        EXPECT_TRUE(FileHasID3v1Tag(path));
        bool has = false;
        TVkID3Version v = iveLowerThan2_2;
        GetID3v2Version(path, has, v);
        EXPECT_TRUE(has);
        EXPECT_EQ(v, ForceVersionToVersion(s.version));
        TVkTagID3v2 back;
        back.SetFileName(path);
        back.Open();
        EXPECT_EQ(TVkID3TextFrame::Find(&back, fiTitle)->Text(), QString::fromUtf8(s.what));
        // mutagen (which reads 2.2 as well) sees the same version, title and picture.
        const ProcessResult m = RunPython(
            "import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
            "p = [x for x in t.getall('APIC') + t.getall('PIC') if x.type == 4][0]\n"
            "print('2.%d|%s|%d' % (t.version[1], t['TIT2'].text[0], len(p.data)))",
            {path});
        EXPECT_EQ(QString::fromUtf8(m.out).trimmed(),
                  QStringLiteral("2.%1|%2|%3").arg(int(s.version) + 1).arg(QString::fromUtf8(s.what)).arg(s.picture))
            << m.err.constData();
    }
    EXPECT_EQ(DecodedAudioMd5(path), decoded);

    TVkTagID3v2 tag;
    tag.SetFileName(path);
    tag.Open();
    tag.Erase();
    EXPECT_TRUE(tag.Active());
    EXPECT_EQ(tag.GetFrameCount(), 0);
    EXPECT_EQ(ReadAll(path).left(3) != "ID3", true);
    EXPECT_EQ(AudioHash(path), audio);
    EXPECT_EQ(DecodedAudioMd5(path), decoded);
    const QByteArray afterErase = ReadAll(path);
    tag.Erase();   // nothing left to remove
    EXPECT_EQ(ReadAll(path), afterErase);
}

TEST(ID3Save, PaddingOfAGrowingTag)
{
    EXPECT_EQ(CalcTagPadding(0, 1000), 3096u);
    EXPECT_EQ(CalcTagPadding(4096, 5000), 3192u);
    EXPECT_EQ(CalcTagPadding(4096, 4096) + 4096 > 4096, true);

    QTemporaryDir dir;
    const QString path = CopyFixture("plain.mp3", dir.path());
    const qint64 plain = QFileInfo(path).size();
    Edit(path, ifv2_3, 500, "x");
    TMemoryStream m(ReadAll(path));
    const quint32 area = ReadTagSize(m);
    EXPECT_EQ(area % 2048, 0u);
    EXPECT_EQ(QFileInfo(path).size(), plain + area);
}

TEST(ID3Save, MalformedFileIsLeftUntouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("short.mp3");
    QByteArray bytes("ID3\x03\x00\x00\x00\x00\x7F\x7F", 10);   // claims far more than the file holds
    bytes += QByteArray(100, 'x');
    WriteAll(path, bytes);
    TVkTagID3v2 tag;
    tag.SetFileName(path);
    EXPECT_ANY_THROW(tag.Open());
    EXPECT_FALSE(tag.Active());
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_THROW(tag.Commit(), EJvID3Error);
}

TEST(ID3Save, OnlyFilesHoldingATagOrMpegAudioAreWritten)
{
    QTemporaryDir dir;
    const QByteArray plain = ReadAll(FixturePath("plain.mp3"));
    QByteArray v1Only = QByteArray(300, 'x') + "TAG" + QByteArray(125, ' ');
    const struct {
        const char* name;
        QByteArray bytes;
        bool written;
    } cases[] = {
        {"text", QByteArray("a text, no audio\n").repeated(50), false},
        {"tiny", "abc", false},
        {"empty", QByteArray(), true},
        {"audio", plain, true},
        {"v1 tag only", v1Only, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".mp3");
        WriteAll(path, c.bytes);
        TVkTagID3v2 tag;
        tag.SetFileName(path);
        tag.Open();
        EXPECT_EQ(tag.HoldsTagOrAudio(), c.written);
        tag.SetVersion(ive2_3);
        TVkID3TextFrame::FindOrCreate(&tag, fiTitle)->SetText("T");
        if (c.written) {
            tag.Commit();
            EXPECT_EQ(ReadAll(path).right(c.bytes.size()), c.bytes);
        } else {
            EXPECT_THROW(tag.Commit(), EJvID3Error);
            EXPECT_EQ(ReadAll(path), c.bytes);
        }
    }
}

TEST(ID3Save, ExtendedHeaderTellsThePaddingWrittenAndDropsAStaleCRC)
{
    QTemporaryDir dir;
    const QByteArray audio = ReadAll(FixturePath("plain.mp3"));
    // 2.3 with an extended header from another program: CRC flag, padding size
    // 1,000 and a CRC that match nothing here; one TIT2 "a"; 40 bytes padding.
    QByteArray body("\x00\x00\x00\x0A\x80\x00\x00\x00\x03\xE8\xDE\xAD\xBE\xEF", 14);
    body += QByteArray("TIT2\x00\x00\x00\x02\x00\x00\x00" "a", 12);
    body += QByteArray(40, '\0');
    const QByteArray original = QByteArray("ID3\x03\x00\x40\x00\x00\x00", 9) + char(body.size()) + body + audio;
    for (int titleLength : {14, 3000}) {   // in place, then grown through a rewrite
        SCOPED_TRACE(titleLength);
        const QString path = dir.filePath("x.mp3");
        WriteAll(path, original);
        const QString title(titleLength, QChar('t'));
        {
            TVkTagID3v2 tag;
            tag.SetFileName(path);
            tag.Open();
            TVkID3TextFrame::FindOrCreate(&tag, fiTitle)->SetText(title);
            tag.Commit();
        }
        const QByteArray written = ReadAll(path);
        TMemoryStream m(written);
        const qint64 area = ReadTagSize(m);
        EXPECT_EQ(written.mid(int(area)), audio);
        EXPECT_EQ(quint8(written[5]), 0x40);
        // Size 6, no flags (no CRC), then the padding size.
        EXPECT_EQ(written.mid(10, 6), QByteArray("\x00\x00\x00\x06\x00\x00", 6));
        const auto* p = reinterpret_cast<const quint8*>(written.constData()) + 16;
        const qint64 padding = qint64(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        EXPECT_EQ(padding, area - 20 - (10 + 1 + titleLength));
        EXPECT_EQ(written.mid(int(area - padding), int(padding)), QByteArray(int(padding), '\0'));
        const ProcessResult r = RunPython("import sys\nfrom mutagen.id3 import ID3\nprint(len(ID3(sys.argv[1])['TIT2'].text[0]))", {path});
        EXPECT_EQ(r.out.trimmed(), QByteArray::number(titleLength)) << r.err.constData();
    }
}

TEST(ID3Save, FooterIsCountedInTheAreaAndNotWrittenAgain)
{
    QTemporaryDir dir;
    const QByteArray audio = ReadAll(FixturePath("plain.mp3"));
    // 2.4 tag of one TIT2 "a" with a footer ("3DI"), no padding.
    const QByteArray frame("TIT2\x00\x00\x00\x02\x00\x00\x00" "a", 12);
    const QByteArray original = QByteArray("ID3\x04\x00\x10\x00\x00\x00\x0C", 10) + frame
                              + QByteArray("3DI\x04\x00\x10\x00\x00\x00\x0C", 10) + audio;
    for (int titleLength : {1, 5000}) {   // the same size in place, then grown
        SCOPED_TRACE(titleLength);
        const QString path = dir.filePath("f.mp3");
        WriteAll(path, original);
        {
            TVkTagID3v2 tag;
            tag.SetFileName(path);
            tag.Open();
            TVkID3TextFrame::FindOrCreate(&tag, fiTitle)->SetText(QString(titleLength, QChar('b')));
            tag.Commit();
        }
        const QByteArray written = ReadAll(path);
        TMemoryStream m(written);
        const qint64 area = ReadTagSize(m);
        if (titleLength == 1) {
            EXPECT_EQ(area, 32);   // the old footer became padding
        }
        EXPECT_EQ(quint8(written[5]) & 0x10, 0);
        EXPECT_EQ(written.mid(int(area)), audio);
        EXPECT_FALSE(written.left(int(area)).contains("3DI"));
        const ProcessResult r = RunPython("import sys\nfrom mutagen.id3 import ID3\nprint(ID3(sys.argv[1])['TIT2'].text[0])", {path});
        EXPECT_EQ(r.out.trimmed(), QByteArray(titleLength, 'b')) << r.err.constData();
    }
}

TEST(ID3Save, PictureTypeByteAboveTheNamedOnesSurvivesASave)
{
    // Pictures of the type bytes 0 and 48: the unnamed type reads as "Other",
    // yet its byte outlives a title change in every version.
    QTemporaryDir dir;
    const QString path = CopyFixture("plain.mp3", dir.path());
    const ProcessResult made = RunPython(
        "import sys\nfrom mutagen.id3 import ID3, APIC, TIT2\nt = ID3()\nt.add(TIT2(encoding=3, text='old'))\n"
        "for k in (0, 48):\n    t.add(APIC(encoding=0, mime='image/png', type=k, desc='d%d' % k, data=b'\\x89PNG'))\n"
        "t.save(sys.argv[1], v2_version=3)",
        {path});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QByteArray audio = AudioHash(path);
    for (const TVkID3ForceVersion version : {ifv2_3, ifv2_4, ifv2_2, ifv2_3}) {
        SCOPED_TRACE(int(version));
        TVkTagID3v2 tag;
        tag.SetFileName(path);
        tag.SetWriteVersionAs(version);
        tag.Open();
        QList<int> named, bytes;
        for (TVkID3PictureFrame* f : FramesOf<TVkID3PictureFrame>(&tag, fiPicture)) {
            named << int(f->PictureType());
            bytes << f->PictureTypeByte();
        }
        EXPECT_EQ(named, QList<int>({0, 0}));
        EXPECT_EQ(bytes, QList<int>({0, 48}));
        TVkID3TextFrame::FindOrCreate(&tag, fiTitle)->SetText(QStringLiteral("new %1").arg(int(version)));
        tag.Commit();
        EXPECT_EQ(AudioHash(path), audio);
        const ProcessResult m = RunPython(
            "import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
            "print(sorted(int(p.type) for p in t.getall('APIC') + t.getall('PIC')), t['TIT2'].text[0])",
            {path});
        EXPECT_EQ(QString::fromUtf8(m.out).trimmed(), QStringLiteral("[0, 48] new %1").arg(int(version)));
    }
    // A picture alike to another but for its unnamed type byte is no duplicate.
    {
        TVkTagID3v2 tag;
        tag.SetFileName(path);
        tag.Open();
        const QVector<TVkID3PictureFrame*> pictures = FramesOf<TVkID3PictureFrame>(&tag, fiPicture);
        auto* twin = static_cast<TVkID3PictureFrame*>(tag.AddFrame(fiPicture));
        twin->Assign(pictures[1]);
        twin->SetDescription(pictures[0]->Description());
        tag.Commit();
    }
    TVkTagID3v2 back;
    back.SetFileName(path);
    back.Open();
    QList<int> bytes;
    for (TVkID3PictureFrame* f : FramesOf<TVkID3PictureFrame>(&back, fiPicture)) bytes << f->PictureTypeByte();
    EXPECT_EQ(bytes, QList<int>({0, 48, 48}));
}

// A tag written in front of an older one leaves two tags in a row. Removing the
// tag removes both, or the old one would be what every reader shows next; a
// mere "ID3" in bytes that are no tag header stays.
TEST(ID3Save, EraseAlsoRemovesAStaleTagRightBehindTheFirst)
{
    QTemporaryDir dir;
    const QString plain = CopyFixture("plain.mp3", dir.path());
    const QByteArray audio = ReadAll(plain);
    const auto tagWithTitle = [&](const QString& title) {
        const QString p = dir.filePath("one.mp3");
        WriteAll(p, audio);
        TVkTagID3v2 tag;
        tag.SetFileName(p);
        tag.Open();
        tag.SetVersion(ive2_3);
        TVkID3TextFrame::FindOrCreate(&tag, fiTitle)->SetText(title);
        tag.Commit();
        const QByteArray all = ReadAll(p);
        TMemoryStream m(all);
        return all.left(ReadTagSize(m));
    };
    const QByteArray first = tagWithTitle("Shown"), stale = tagWithTitle("Stale");
    // Junk that starts like a header but whose size bytes no tag can have.
    const QByteArray junk = QByteArray("ID3\x03\x00\x00\xFF\xFF\xFF\xFF", 10) + QByteArray(30, 'j');
    const struct {
        const char* what;
        QByteArray behind;   // what follows the first tag, then the audio
        QByteArray left;     // what the erase leaves
    } cases[] = {
        {"stale tag", stale, audio},
        {"two stale tags", stale + stale, audio},
        {"no tag header", junk, junk + audio},
    };
    const QString path = dir.filePath("two.mp3");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(path, first + c.behind + audio);
        TVkTagID3v2 tag;
        tag.SetFileName(path);
        tag.Open();
        ASSERT_EQ(TVkID3TextFrame::Find(&tag, fiTitle)->Text(), "Shown");
        tag.Close();   // the junk would not read as a tag again
        tag.Erase();
        EXPECT_EQ(ReadAll(path), c.left);
    }
}

// Some programs wrote ID3v2.4 tags with frame sizes as plain integers, as in
// ID3v2.3. Read as sync-safe, a frame of 128 bytes or more ends in the wrong
// place and the frames after it are lost: such a tag is read with plain sizes
// (only when those walk the frames to the end and sync-safe ones do not), and
// a save writes it with sync-safe sizes, every frame whole.
TEST(ID3Save, PlainFrameSizesOfAnId3v24TagAreReadAndRepaired)
{
    const auto frame = [](const char* id, const QByteArray& body) {
        QByteArray size(4, '\0');
        for (int i = 0; i < 4; ++i) size[i] = char((body.size() >> (24 - 8 * i)) & 0xFF);
        return QByteArray(id) + size + QByteArray(2, '\0') + body;
    };
    QByteArray picture("\x89PNG");
    while (picture.size() < 3000) picture += char(picture.size() % 251);
    const QByteArray frames = frame("TIT2", QByteArray("\x03Title", 6)) +
                              frame("APIC", QByteArray("\0image/png\0\x03\0", 13) + picture) +
                              frame("TPE1", QByteArray("\x03" "After the picture", 18));
    quint8 size[4];
    EncodeSyncSafe(quint32(frames.size() + 100), size, 4);
    const QByteArray audio = ReadAll(FixturePath("plain.mp3"));
    QTemporaryDir dir;
    const QString path = dir.filePath("plain-sizes.mp3");
    WriteAll(path, QByteArray("ID3\x04\0\0", 6) + QByteArray(reinterpret_cast<char*>(size), 4) + frames +
                       QByteArray(100, '\0') + audio);
    {
        TVkTagID3v2 tag;
        tag.SetFileName(path);
        tag.Open();
        ASSERT_EQ(tag.GetFrameCount(), 3);
        auto* pic = TVkID3PictureFrame::Find(&tag, ptCoverFront);
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->Data(), picture);
        EXPECT_EQ(TVkID3SimpleListFrame::Find(&tag, fiLeadArtist)->Text(), "After the picture");
        TVkID3TextFrame::FindOrCreate(&tag, fiTitle)->SetText("New title");
        tag.Commit();
    }
    const ProcessResult r = RunPython("import sys\nfrom mutagen.id3 import ID3\nt=ID3(sys.argv[1])\n"
                                      "print(t['TIT2'].text[0], t['TPE1'].text[0], len(t.getall('APIC')[0].data))",
                                      {path});
    EXPECT_EQ(r.out.trimmed(), QByteArray("New title After the picture ") + QByteArray::number(picture.size()))
        << r.err.constData();
    const QByteArray written = ReadAll(path);
    EXPECT_TRUE(written.endsWith(audio));
    // The picture's size is sync-safe now.
    EncodeSyncSafe(quint32(13 + picture.size()), size, 4);
    EXPECT_TRUE(written.contains("APIC" + QByteArray(reinterpret_cast<char*>(size), 4)));
}

// A damaged header whose tag size runs into the audio (here 1000 bytes past
// the frames and their padding) makes a save keep that audio: in place,
// through a rewrite and when the tag is removed, the audio from its first
// frame header on stays instead of being written over with padding or cut.
// A tag unsynchronised as a whole (2.2, 2.3) holds more bytes in the file than
// its frames once read: the audio is found behind those bytes all the same.
TEST(ID3Save, ATagSizeRunningIntoTheAudioLeavesTheAudio)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.mp3");
    // A tag whose picture is full of FF bytes that unsynchronisation doubles.
    const auto tagged = [&](TVkID3ForceVersion version, bool unsync) {
        WriteAll(path, ReadAll(FixturePath("plain.mp3")));
        TVkTagID3v2 tag;
        tag.SetFileName(path);
        tag.SetWriteVersionAs(version);
        tag.Open();
        if (unsync) tag.Header().SetFlags({hfUnsynchronisation});
        TVkID3TextFrame::FindOrCreate(&tag, fiTitle)->SetText("Title");
        auto* pic = TVkID3PictureFrame::FindOrCreate(&tag, ptCoverFront);
        pic->SetMIMEType("image/png");
        QByteArray data;
        while (data.size() < 600) data += QByteArray("\xFF\xE0\xFF\x00\xFF", 5);
        pic->SetData(data);
        tag.Commit();
        return ReadAll(path);
    };
    const struct {
        const char* what;
        QByteArray original;
    } kinds[] = {
        {"fixture 2.3", ReadAll(FixturePath("id3v23.mp3"))},
        {"unsynchronised 2.3", tagged(ifv2_3, true)},
        {"unsynchronised 2.2", tagged(ifv2_2, true)},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const QByteArray audio = AfterTagOf(kind.original);
        ASSERT_EQ(quint8(audio[0]), 0xFF);
        WriteAll(path, kind.original);
        const QString decoded = DecodedAudioMd5(path);
        QByteArray damaged = kind.original;
        {
            TMemoryStream m(kind.original);
            const quint32 area = ReadTagSize(m) - 10 + 1000;
            for (int i = 0; i < 4; ++i) damaged[6 + i] = char((area >> (7 * (3 - i))) & 0x7F);
        }
        const std::pair<const char*, std::function<void()>> saves[] = {
            {"in place", [&] { Edit(path, ifvDontCare, 0, "Kept"); }},
            {"rewrite", [&] { Edit(path, ifvDontCare, 4000, "Kept"); }},
            {"erase", [&] {
                 TVkTagID3v2 tag;
                 tag.SetFileName(path);
                 tag.Erase();
             }},
        };
        for (const auto& [name, save] : saves) {
            SCOPED_TRACE(name);
            WriteAll(path, damaged);
            save();
            EXPECT_EQ(AfterTagOf(ReadAll(path)), audio);
            EXPECT_EQ(DecodedAudioMd5(path), decoded);
        }
    }
}
