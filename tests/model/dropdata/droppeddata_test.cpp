// The dropped-data reader fed what file managers and web browsers put into a
// drop, and hostile data: files and folders, picture links, picture data and
// drag images, with the limits on every block.
#include "model/dropdata/droppeddata.h"
#include "model/dropdata/droppedfiles.h"
#include "model/dropdata/droppedlinks.h"
#include "model/dropdata/pictureblocks.h"
#include "support/testsupport.h"
#include "model/dropdata/dropfixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A folder of files as a user drops them: audio files, a picture, a text file
// that calls itself an MP3, and a sub-folder.
struct DropFolder {
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
    DropFolder()
    {
        QFile::copy(FixturePath("id3v23.mp3"), Path("song.mp3"));
        QFile::copy(FixturePath("tagged.flac"), Path("other.flac"));
        QFile::copy(FixturePath("cover.jpg"), Path("cover.jpg"));
        WriteAll(Path("notes.txt"), "text");
        WriteAll(Path("fake.flac"), "no audio in here at all, just words");
        QDir().mkpath(Path("sub"));
    }
    // A text/uri-list as a file manager writes it: CR LF lines, escaped names.
    QByteArray UriList(const QStringList& names) const
    {
        QByteArray list;
        for (const QString& n : names) list += QUrl::fromLocalFile(Path(n)).toEncoded() + "\r\n";
        return list;
    }
    QStringList Paths(const QStringList& names) const
    {
        QStringList out;
        for (const QString& n : names) out << Path(n);
        return out;
    }
};

} // namespace

TEST(DroppedFiles, OnlyLocalFileUrlsBecomePaths)
{
    const struct {
        const char* url;
        const char* path;
    } cases[] = {
        {"file:///home/u/Music/a%20b.mp3", "/home/u/Music/a b.mp3"},
        {"file://localhost/home/u/x.flac", "/home/u/x.flac"},
        {"file:///home/u/%E6%9B%B2.mp3", "/home/u/曲.mp3"},
        {"file:///home/u/../u/x.mp3", "/home/u/x.mp3"},
        {"file://server/share/x.mp3", ""},   // a file on another host is no local path
        {"file:x.mp3", ""},                  // relative
        {"file:///home/u/a%00.mp3", ""},     // a NUL would cut the name short
        {"http://example.com/x.mp3", ""},
        {"sftp://host/home/u/x.mp3", ""},
        {"trash:/x.mp3", ""},
        {"smb://nas/music/x.mp3", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalPathOfUrl(QUrl::fromEncoded(c.url)), QString::fromUtf8(c.path)) << c.url;
}

TEST(DroppedFiles, AFileManagersListGivesItsPathsInOrderAndBoundsAreKept)
{
    const QByteArray list = "# dragged from the file manager\r\n"
                            "file:///home/u/Music/Album/01%20One.mp3\r\n"
                            "sftp://host/remote.mp3\r\n"
                            "\r\n"
                            "file:///home/u/Music/Album\n";   // a last line without CR, as some programs send
    auto data = Mime({{"text/uri-list", list}});
    EXPECT_EQ(DroppedFileNames(*data, {}),
              QStringList({"/home/u/Music/Album/01 One.mp3", "/home/u/Music/Album"}));

    TDropLimits small;
    small.MaxNames = 1;
    EXPECT_EQ(DroppedFileNames(*data, small).size(), 1);
    small = {};
    small.MaxListBytes = list.size() - 1;   // an oversized list gives nothing rather than a part
    EXPECT_TRUE(DroppedFileNames(*data, small).isEmpty());

    // Qt's own URL list (a drag inside the program) reads the same way.
    QMimeData own;
    own.setUrls({QUrl::fromLocalFile("/a/b c.mp3"), QUrl("https://example.com/x.jpg")});
    EXPECT_EQ(DroppedFileNames(own, {}), QStringList({"/a/b c.mp3"}));
}

TEST(DroppedData, PathsModeKeepsAudioFilesUpToTheLastFolder)
{
    DropFolder f;
    const struct {
        QStringList dropped;
        QStringList kept;
    } cases[] = {
        // no audio at all: nothing is left
        {{"cover.jpg", "notes.txt"}, {}},
        // files after the last folder are filtered, the folder and what stands before it stay
        {{"notes.txt", "sub", "song.mp3", "notes.txt", "other.flac"}, {"notes.txt", "sub", "song.mp3", "other.flac"}},
        // a folder last keeps every name
        {{"notes.txt", "cover.jpg", "sub"}, {"notes.txt", "cover.jpg", "sub"}},
        // a name that does not exist cannot be examined and counts as a folder
        {{"notes.txt", "gone.mp3", "notes.txt"}, {"notes.txt", "gone.mp3"}},
        // the read looks into the files: a text file named .flac is no audio file
        {{"fake.flac", "song.mp3"}, {"song.mp3"}},
    };
    for (const auto& c : cases) {
        auto data = Mime({{"text/uri-list", f.UriList(c.dropped)}});
        QStringList names;
        TDroppedPicture picture;
        EXPECT_FALSE(ReadDroppedData(*data, names, &picture, DropPaths));
        EXPECT_EQ(names, f.Paths(c.kept)) << c.dropped.join(',').toStdString();
        EXPECT_TRUE(picture.Image.isNull());
    }
    // The query, run while the drag enters, goes by the extension alone.
    auto data = Mime({{"text/uri-list", f.UriList({"fake.flac", "notes.txt"})}});
    QStringList names;
    EXPECT_FALSE(ReadDroppedData(*data, names, nullptr, DropPaths));
    EXPECT_EQ(names, f.Paths({"fake.flac"}));
    // Without the paths bit, files give nothing.
    names.clear();
    EXPECT_FALSE(ReadDroppedData(*data, names, nullptr, DropPicture));
}

TEST(DroppedData, APictureFileAmongTheDroppedFilesIsTakenAndTheNamesStay)
{
    DropFolder f;
    WriteAll(f.Path("broken.png"), "not a picture");
    auto data = Mime({{"text/uri-list", f.UriList({"song.mp3", "broken.png", "cover.jpg", "notes.txt"})}});
    QStringList names;
    EXPECT_TRUE(ReadDroppedData(*data, names, nullptr, DropPicture | DropPaths));   // query: no picture loaded
    EXPECT_EQ(names.size(), 4);

    names.clear();
    TDroppedPicture picture;
    // The broken picture does not load; the next picture file does.
    EXPECT_TRUE(ReadDroppedData(*data, names, &picture, DropPicture | DropPaths));
    EXPECT_EQ(picture.Image.size(), QImage(FixturePath("cover.jpg")).size());
    EXPECT_EQ(names, f.Paths({"song.mp3", "broken.png", "cover.jpg", "notes.txt"}));   // not filtered

    // Only broken pictures: the drop falls back to its paths.
    data = Mime({{"text/uri-list", f.UriList({"broken.png", "song.mp3"})}});
    names.clear();
    picture = {};
    EXPECT_FALSE(ReadDroppedData(*data, names, &picture, DropPicture | DropPaths));
    EXPECT_EQ(names, f.Paths({"song.mp3"}));
}

TEST(DroppedLinks, MozUrlBlocksAreReadByTheirFirstLineAndBounded)
{
    const struct {
        QString text;
        const char* link;
    } cases[] = {
        {"https://example.com/img/cover.jpg\nCover art", "https://example.com/img/cover.jpg"},
        {"http://example.com/a.png\r\ntitle", "http://example.com/a.png"},
        {"http://example.com/a.png", "http://example.com/a.png"},   // no line feed: the whole text
        {QString(100, QLatin1Char('x')) + "\n", ""},                 // 202 bytes: read, not a link
        {"http://example.com/" + QString(120, QLatin1Char('a')) + ".jpg", ""},   // 256 bytes or more: ignored
    };
    for (const auto& c : cases) {
        const QString link = MozUrlLink(MozUrlBlock(c.text));
        if (*c.link) EXPECT_EQ(link, QString::fromLatin1(c.link));
        else EXPECT_FALSE(IsWebLink(link)) << link.toStdString();
    }
}

TEST(DroppedLinks, HtmlGivesItsFirstImage)
{
    EXPECT_EQ(HtmlImageLink(R"(<meta charset="utf-8"><a href="https://e.com/page"><IMG alt="x" SRC="https://e.com/a.jpg?x=1&amp;y=2"></a>)"),
              "https://e.com/a.jpg?x=1&y=2");
    EXPECT_EQ(HtmlImageLink("<img src='http://e.com/b.png' width=3><img src=\"http://e.com/c.png\">"),
              "http://e.com/b.png");
    EXPECT_EQ(HtmlImageLink("<img src=http://e.com/d.gif>"), "http://e.com/d.gif");
    EXPECT_EQ(HtmlImageLink("<imgx src=\"http://e.com/e.png\"><p>no image</p>"), "");
}

TEST(DroppedData, BrowserDropsGiveTheLinkAndThePictureThatStandsIn)
{
    const QByteArray png = EncodedPicture(30, 20, "PNG");
    // A picture dragged out of one browser: link block, HTML, URL list and the picture's pixels.
    auto firefox = Mime({{"text/x-moz-url", MozUrlBlock("https://example.com/covers/front.jpg\nFront")},
                         {"text/uri-list", "https://example.com/covers/front.jpg\r\n"},
                         {"text/html", "<img src=\"https://example.com/covers/front.jpg\" alt=\"Front\">"},
                         {"image/png", png}});
    QStringList names;
    EXPECT_TRUE(ReadDroppedData(*firefox, names, nullptr, DropPicture | DropPaths));
    TDroppedPicture picture;
    EXPECT_TRUE(ReadDroppedData(*firefox, names, &picture, DropPicture | DropPaths));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(picture.Link, "https://example.com/covers/front.jpg");
    EXPECT_EQ(picture.Image.size(), QSize(30, 20));

    // Another browser: a link to a page around the image, and the image in the HTML.
    auto chrome = Mime({{"text/uri-list", "https://example.com/album/42\r\n"},
                        {"text/html", "<html><body><!--StartFragment--><a href=\"https://example.com/album/42\">"
                                      "<img src=\"http://img.example.com/42/cover.png\"></a></body></html>"}});
    picture = {};
    EXPECT_TRUE(ReadDroppedData(*chrome, names, nullptr, DropPicture));
    EXPECT_TRUE(ReadDroppedData(*chrome, names, &picture, DropPicture));
    EXPECT_EQ(picture.Link, "http://img.example.com/42/cover.png");
    EXPECT_TRUE(picture.Image.isNull());

    // Links that name no picture, or that are no web links, are never fetched.
    for (const char* link : {"https://example.com/page", "https://example.com/a.jpg?size=large", "ftp://e.com/a.jpg",
                             "file:///etc/a.png", "javascript:alert(1)//.png"}) {
        auto data = Mime({{"text/uri-list", QByteArray(link) + "\r\n"}, {"text/html", QByteArray("<img src=\"") + link + "\">"}});
        picture = {};
        names.clear();
        EXPECT_FALSE(ReadDroppedData(*data, names, &picture, DropPicture)) << link;
        EXPECT_TRUE(picture.Link.isEmpty()) << link;
    }
    // A link block of 256 bytes is ignored; the picture data stands in.
    auto longLink = Mime({{"text/x-moz-url", MozUrlBlock("http://e.com/" + QString(130, QLatin1Char('a')) + ".jpg")},
                          {"image/png", png}});
    picture = {};
    EXPECT_TRUE(ReadDroppedData(*longLink, names, &picture, DropPicture));
    EXPECT_TRUE(picture.Link.isEmpty());
    EXPECT_FALSE(picture.Image.isNull());
    // A link block answers a query even when its link is no picture (as the drag enters it is not read).
    auto page = Mime({{"text/x-moz-url", MozUrlBlock("https://example.com/page\nPage")}});
    EXPECT_TRUE(ReadDroppedData(*page, names, nullptr, DropPicture));
    picture = {};
    EXPECT_FALSE(ReadDroppedData(*page, names, &picture, DropPicture));
}

TEST(DroppedData, PictureDataIsDecodedOnlyWhenItsContentIsAPictureWithinTheLimits)
{
    QStringList names;
    auto read = [&](const std::unique_ptr<QMimeData>& data, const TDropLimits& limits = {}) {
        TDroppedPicture picture;
        ReadDroppedData(*data, names, &picture, DropPicture, limits);
        return picture.Image;
    };
    EXPECT_EQ(read(Mime({{"image/png", EncodedPicture(16, 8, "PNG")}})).size(), QSize(16, 8));
    EXPECT_EQ(read(Mime({{"image/bmp", EncodedPicture(5, 7, "BMP")}})).size(), QSize(5, 7));
    // The format comes from the bytes: JPEG data offered as PNG still reads as what it is.
    EXPECT_EQ(read(Mime({{"image/png", EncodedPicture(9, 9, "JPEG")}})).size(), QSize(9, 9));
    // Garbage, an empty block and a header that claims a giant picture give nothing.
    EXPECT_TRUE(read(Mime({{"image/png", QByteArray("\x89PNG\r\n\x1a\ngarbage", 15)}})).isNull());
    EXPECT_TRUE(read(Mime({{"image/jpeg", QByteArray()}})).isNull());
    EXPECT_TRUE(read(Mime({{"image/png", PngClaiming(100000, 100000)}})).isNull());
    EXPECT_TRUE(read(Mime({{"image/png", PngClaiming(20000, 1)}})).isNull());   // one side too long
    TDropLimits small;
    small.MaxPictureBytes = 64;   // the block is measured before it is decoded
    EXPECT_TRUE(read(Mime({{"image/png", EncodedPicture(64, 64, "PNG", qRgb(1, 2, 3)) + QByteArray(100, 'x')}}), small).isNull());
    // A broken first format does not hide a good second one.
    EXPECT_EQ(read(Mime({{"image/png", "broken"}, {"image/bmp", EncodedPicture(3, 3, "BMP")}})).size(), QSize(3, 3));

    // A picture this program put into the drop is taken as it is; a drop that
    // also holds encoded data is never handed to Qt's own decoding.
    auto own = std::make_unique<QMimeData>();
    own->setImageData(QImage(12, 10, QImage::Format_RGB32));
    EXPECT_TRUE(ReadDroppedData(*own, names, nullptr, DropPicture));
    EXPECT_EQ(read(own).size(), QSize(12, 10));
    own->setData("image/x-unknown", "bytes");
    EXPECT_TRUE(read(own).isNull());
}

TEST(DroppedData, DragImagesAreReadBottomUpWithTheirColoursUnpremultiplied)
{
    // 2 × 2: bottom row first. Pixels (b, g, r, a).
    const QByteArray pixels = QByteArray::fromHex("00008080"      // bottom left: red 128 at alpha 128
                                                  "ff000000"      // bottom right: alpha 0 keeps its colour
                                                  "000000ff"      // top left: opaque black
                                                  "40404040");    // top right: grey 64 at alpha 64
    bool found = false;
    const QImage image = DecodeDragImageBits(DragImageBlock(2, 2, pixels), {}, &found);
    ASSERT_TRUE(found);
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 255);   // the picture is opaque
    // A colour above its alpha is no premultiplied value: it stays at 255.
    EXPECT_EQ(DecodeDragImageBits(DragImageBlock(1, 1, QByteArray::fromHex("ff101010")), {}).pixel(0, 0),
              qRgb(255, 255, 255));

    // No rows: found, empty. A block shorter than its header promises, or one
    // claiming a giant picture, is refused before a pixel is read.
    EXPECT_TRUE(DecodeDragImageBits(DragImageBlock(5, 0, {}), {}, &found).isNull());
    EXPECT_TRUE(found);
    for (const QByteArray& block : {DragImageBlock(2, 2, pixels.left(15)), DragImageBlock(0xFFFFFFFF, 0xFFFFFFFF, pixels),
                                    DragImageBlock(65536, 65536, pixels), QByteArray(10, '\1')}) {
        EXPECT_TRUE(DecodeDragImageBits(block, {}, &found).isNull());
        EXPECT_FALSE(found);
    }

    // Through the reader: offered under its format name, taken when nothing else is.
    auto data = Mime({{"DragImageBits", DragImageBlock(2, 2, pixels)}});
    QStringList names;
    EXPECT_TRUE(ReadDroppedData(*data, names, nullptr, DropPicture));
    TDroppedPicture picture;
    EXPECT_TRUE(ReadDroppedData(*data, names, &picture, DropPicture));
    EXPECT_EQ(picture.Image.size(), QSize(2, 2));
    auto empty = Mime({{"DragImageBits", DragImageBlock(3, 0, {})}});
    picture = {};
    EXPECT_TRUE(ReadDroppedData(*empty, names, &picture, DropPicture));
    EXPECT_TRUE(picture.Image.isNull());
    // Only the paths bit: nothing of it is looked at.
    EXPECT_FALSE(ReadDroppedData(*data, names, &picture, DropPaths));
}
