// Deleting or reordering one picture writes every other picture back as the
// file held it: the same bytes, MIME type and picture type, also for a picture
// that does not decode, whose type has no name, or that only links to an image.
#include "model/pictures.h"
#include "model/save/savetest.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Gives the file three pictures: a JPEG, bytes that are no picture, and a
// PNG. The odd one's type is above the named ones.
const char* const kMake =
    "import sys\n"
    "from mutagen.id3 import ID3, APIC\n"
    "from mutagen.flac import FLAC, Picture\n"
    "from mutagen.mp4 import MP4, MP4Cover\n"
    "p=sys.argv[1]; jpg=open(sys.argv[2],'rb').read(); png=open(sys.argv[3],'rb').read()\n"
    "junk=b'\\xff\\xd8\\xff\\xe0 not really a picture'\n"
    "pics=[(jpg,'image/jpeg',3,'front art'),(junk,'image/jpeg',25,'odd one'),(png,'image/png',4,'back')]\n"
    "if p.endswith('.mp3'):\n"
    "    t=ID3(p); t.delall('APIC')\n"
    "    for d,m,ty,de in pics: t.add(APIC(encoding=3,mime=m,type=ty,desc=de,data=d))\n"
    "    t.save(v2_version=3)\n"
    "elif p.endswith('.flac'):\n"
    "    f=FLAC(p); f.clear_pictures()\n"
    "    for d,m,ty,de in pics:\n"
    "        x=Picture(); x.data=d; x.mime=m; x.type=ty; x.desc=de; f.add_picture(x)\n"
    "    f.save()\n"
    "else:\n"
    "    f=MP4(p); f['covr']=[MP4Cover(jpg,13),MP4Cover(junk,13),MP4Cover(png,14)]; f.save()\n";

// One line per picture as mutagen reads it: MIME|type|description|md5 of the bytes.
const char* const kDump =
    "import sys, hashlib\n"
    "from mutagen.id3 import ID3\n"
    "from mutagen.flac import FLAC\n"
    "from mutagen.mp4 import MP4\n"
    "p=sys.argv[1]; h=lambda d: hashlib.md5(bytes(d)).hexdigest()\n"
    "if p.endswith('.mp3'): out=['%s|%d|%s|%s'%(x.mime,x.type,x.desc,h(x.data)) for x in ID3(p).getall('APIC')]\n"
    "elif p.endswith('.flac'): out=['%s|%d|%s|%s'%(x.mime,x.type,x.desc,h(x.data)) for x in FLAC(p).pictures]\n"
    "else: out=['%d|%s'%(c.imageformat,h(c)) for c in MP4(p).tags.get('covr',[])]\n"
    "print('\\n'.join(out))\n";

class KeepPictures : public SaveTags {
protected:
    // mutagen's lines, in its own order (for ID3 that is not the file's).
    static QStringList dump(const QString& path)
    {
        QStringList lines = QString::fromUtf8(RunPython(kDump, {path}).out).trimmed().split('\n');
        lines.sort();
        return lines;
    }
    // The line of the picture holding `data`.
    static QString lineOf(const QStringList& lines, const QByteArray& data)
    {
        const QString md5 = QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
        for (const QString& line : lines)
            if (line.endsWith('|' + md5)) return line;
        return QString();
    }
    // The pictures' bytes in the file's order, as this program reads them.
    static QList<QByteArray> order(TTagList& m)
    {
        QList<TPictureListItem> items;
        m.GetPictures(items);
        QList<QByteArray> data;
        for (const TPictureListItem& item : items) data << item.Data;
        return data;
    }
};

TEST_F(KeepPictures, DeletingAndMovingOnePictureKeepsTheOthersAsTheyWere)
{
    for (const char* file : {"id3v23.mp3", "tagged.flac", "tagged.m4a"}) {
        QTemporaryDir dir;
        const QString path = CopyFixture(file, dir.path());
        ASSERT_EQ(RunPython(kMake, {path, FixturePath("cover.jpg"), FixturePath("cover.png")}).exitCode, 0) << file;
        const QString audio = DecodedAudioMd5(path);
        const QStringList before = dump(path);
        ASSERT_EQ(before.size(), 3) << file;
        TTagList m(path, false, 0, 0);
        QList<TPictureListItem> items;
        m.GetPictures(items);
        ASSERT_EQ(items.size(), 3) << file;   // the one that does not decode is listed too
        const auto junk = std::find_if(items.begin(), items.end(), [](const TPictureListItem& i) { return i.Picture.isNull(); });
        ASSERT_NE(junk, items.end()) << file;

        // Delete a picture that decodes; the other two stay as they were.
        const qsizetype gone = junk == items.begin() ? 1 : 0;
        QStringList expected = before;
        expected.removeAll(lineOf(before, items[gone].Data));
        items.removeAt(gone);
        receiver.code = -1;
        ASSERT_TRUE(m.SetPictures(&items)) << file;
        ASSERT_EQ(waitDone(), 2) << file;
        EXPECT_EQ(dump(path), expected) << file;
        EXPECT_EQ(order(m), (QList<QByteArray>{items[0].Data, items[1].Data})) << file;

        // Move one: the order changes, nothing else.
        std::swap(items[0], items[1]);
        receiver.code = -1;
        ASSERT_TRUE(m.SetPictures(&items)) << file;
        ASSERT_EQ(waitDone(), 2) << file;
        EXPECT_EQ(dump(path), expected) << file;
        EXPECT_EQ(order(m), (QList<QByteArray>{items[0].Data, items[1].Data})) << file;
        EXPECT_EQ(DecodedAudioMd5(path), audio) << file;
        if (QString(file).endsWith(".flac")) {
            // metaflac reads the blocks as written: the odd picture whole, its type kept.
            const ProcessResult r = RunProcess("metaflac", {"--list", "--block-type=PICTURE", path});
            const QString listed = QString::fromUtf8(r.out);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(listed.count("type: 6 (PICTURE)"), 2) << listed.toStdString();
            EXPECT_TRUE(listed.contains("type: 25")) << listed.toStdString();
            EXPECT_TRUE(listed.contains(QString("data length: %1").arg(items[1].Data.size())) ||
                        listed.contains(QString("data length: %1").arg(items[0].Data.size())));
        }
    }
}

// A picture may hold the address of an image instead of its bytes (MIME type
// "-->"): deleting another picture keeps that address.
TEST_F(KeepPictures, ALinkedPictureKeepsItsAddressWhenAnotherGoes)
{
    const char* const make =
        "import sys\n"
        "from mutagen.id3 import ID3, APIC\n"
        "from mutagen.flac import FLAC, Picture\n"
        "p=sys.argv[1]; png=open(sys.argv[2],'rb').read(); url=b'http://example.com/cover.jpg'\n"
        "if p.endswith('.mp3'):\n"
        "    t=ID3(p); t.delall('APIC')\n"
        "    t.add(APIC(encoding=0,mime='-->',type=3,desc='link',data=url))\n"
        "    t.add(APIC(encoding=0,mime='image/png',type=4,desc='back',data=png))\n"
        "    t.save(v2_version=int(sys.argv[3]))\n"
        "else:\n"
        "    f=FLAC(p); f.clear_pictures()\n"
        "    for d,m,ty,de in [(url,'-->',3,'link'),(png,'image/png',4,'back')]:\n"
        "        x=Picture(); x.data=d; x.mime=m; x.type=ty; x.desc=de; f.add_picture(x)\n"
        "    f.save()\n";
    const QString link = "-->|3|link|" + QCryptographicHash::hash("http://example.com/cover.jpg", QCryptographicHash::Md5).toHex();
    for (const auto& [file, version] : {std::pair{"id3v23.mp3", "3"}, std::pair{"id3v23.mp3", "4"}, std::pair{"tagged.flac", ""}}) {
        SCOPED_TRACE(std::string(file) + " " + version);
        QTemporaryDir dir;
        const QString path = CopyFixture(file, dir.path());
        ASSERT_EQ(RunPython(make, {path, FixturePath("cover.png"), version}).exitCode, 0);
        ASSERT_EQ(dump(path), (QStringList{link, lineOf(dump(path), ReadAll(FixturePath("cover.png")))}));
        const QString audio = DecodedAudioMd5(path);
        TTagList m(path, false, 0, 0);
        QList<TPictureListItem> items;
        m.GetPictures(items);
        ASSERT_EQ(items.size(), 2);
        items.removeAt(1);
        receiver.code = -1;
        ASSERT_TRUE(m.SetPictures(&items));
        ASSERT_EQ(waitDone(), 2);
        EXPECT_EQ(dump(path), QStringList{link});
        EXPECT_EQ(DecodedAudioMd5(path), audio);
    }
}

// A compressed picture is kept as the file holds it and lists without bytes:
// deleting another picture writes it back whole, not as an empty one.
TEST_F(KeepPictures, ACompressedPictureStaysWholeWhenAnotherGoes)
{
    // An ID3v2.3 tag with a zlib-compressed PNG picture, then a plain JPEG one.
    const char* const make =
        "import sys, struct, zlib\n"
        "png=open(sys.argv[2],'rb').read(); jpg=open(sys.argv[3],'rb').read()\n"
        "body=b'\\0image/png\\0\\x03packed\\0'+png; z=zlib.compress(body)\n"
        "packed=b'APIC'+struct.pack('>IH',len(z)+4,0x80)+struct.pack('>I',len(body))+z\n"
        "body=b'\\0image/jpeg\\0\\x04plain\\0'+jpg\n"
        "plain=b'APIC'+struct.pack('>IH',len(body),0)+body\n"
        "frames=packed+plain; n=len(frames)\n"
        "size=bytes([(n>>21)&127,(n>>14)&127,(n>>7)&127,n&127])\n"
        "audio=open(sys.argv[1],'rb').read()\n"
        "open(sys.argv[1],'wb').write(b'ID3\\x03\\0\\0'+size+frames+audio)\n";
    QTemporaryDir dir;
    const QString path = CopyFixture("plain.mp3", dir.path());
    ASSERT_EQ(RunPython(make, {path, FixturePath("cover.png"), FixturePath("cover.jpg")}).exitCode, 0);
    const QStringList before = dump(path);
    const QString packed = lineOf(before, ReadAll(FixturePath("cover.png")));
    ASSERT_EQ(packed, "image/png|3|packed|" + QCryptographicHash::hash(ReadAll(FixturePath("cover.png")), QCryptographicHash::Md5).toHex());
    const QString audio = DecodedAudioMd5(path);
    TTagList m(path, false, 0, 0);
    QList<TPictureListItem> items;
    m.GetPictures(items);
    ASSERT_EQ(items.size(), 2);
    items.removeAt(1);
    receiver.code = -1;
    ASSERT_TRUE(m.SetPictures(&items));
    ASSERT_EQ(waitDone(), 2);
    EXPECT_EQ(dump(path), QStringList{packed});
    EXPECT_EQ(DecodedAudioMd5(path), audio);
}

} // namespace
