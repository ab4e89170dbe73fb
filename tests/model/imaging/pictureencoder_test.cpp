// Encoding of prepared pictures, read back by an independent reader, and the
// bounded decoding of untrusted picture bytes.
#include "model/imaging/pictureencoder.h"
#include "model/imaging/picturefiles.h"
#include "model/dropdata/pictureblocks.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Shows QString values in quotes when a check fails, so an empty text is easy to see.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A picture with detail, so that quality and compression level show in the size.
QImage sample(int w, int h, bool alpha = false)
{
    // Each channel has its own formula of x and y, so neighbouring pixels differ and the encoders
    // have detail to work on; with alpha the opacity grows across the width, e.g. column 639 of
    // 640 gives 254.
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba((x * 7 + y) & 255, (x ^ y) & 255, (x * y) & 255, alpha ? (x * 255 / w) : 255));
    return image;
}

// What ffprobe reads from encoded bytes: "codec WxH".
QString probe(const QByteArray& bytes, const QString& ext)
{
    // The folder and file last only until return, after ffprobe has read them; ffprobe prints one
    // CSV line of codec, width, height and pixel format, e.g. png,640,480,rgb24.
    QTemporaryDir dir;
    const QString path = dir.filePath("p" + ext);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    const ProcessResult r = RunProcess("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                   "stream=codec_name,width,height,pix_fmt", "-of", "csv=p=0", path});
    return QString::fromUtf8(r.out).trimmed();
}

// The zlib compression class (0 fastest .. 3 best) of a PNG's first IDAT chunk.
int pngLevelClass(const QByteArray& png)
{
    // Walks the chunks after the 8-byte PNG signature: each chunk is a 4-byte length, a 4-byte
    // type, the data and a 4-byte CRC, hence the step of 12 plus the length; the first IDAT's data
    // starts with the zlib header, whose second byte holds the level class in its top two bits.
    const ProcessResult r = RunPython(
        "import sys,struct\n"
        "d=open(sys.argv[1],'rb').read(); i=8\n"
        "while i<len(d):\n"
        "  n,t=struct.unpack('>I4s',d[i:i+8])\n"
        "  if t==b'IDAT': print(d[i+9]>>6); break\n"
        "  i+=12+n\n",
        {[&] {
            // The static folder outlives the lambda, so the file still exists when Python opens
            // it; each call overwrites the same l.png.
            static QTemporaryDir dir;
            const QString path = dir.filePath("l.png");
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(png);
            return path;
        }()});
    return QString::fromUtf8(r.out).trimmed().toInt();
}

TEST(PictureEncoder, JpegAndPngAreReadBackWithTheirSize)
{
    const QImage image = sample(640, 480);
    const QByteArray jpg = EncodePicture(image, {TPictureFormat::Jpeg, 50, 9});
    ASSERT_FALSE(jpg.isEmpty());
    EXPECT_TRUE(jpg.startsWith("\xFF\xD8\xFF"));
    // For JPEG only codec, width and height are compared, and the pixel format field is cut off.
    EXPECT_EQ(probe(jpg, ".jpg").section(',', 0, 2), "mjpeg,640,480");
    const QByteArray png = EncodePicture(image, {TPictureFormat::Png, 50, 9});
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(probe(png, ".png"), "png,640,480,rgb24");
    // PNG is lossless: the pixels come back as they were.
    EXPECT_EQ(DecodePictureBytes(png, {}).convertToFormat(QImage::Format_RGB32), image);
    EXPECT_EQ(PictureFormatExt(TPictureFormat::Png), ".png");
    EXPECT_EQ(PictureFormatExt(TPictureFormat::Jpeg), ".jpg");
}

TEST(PictureEncoder, QualityAndLevelChangeTheOutput)
{
    const QImage image = sample(320, 240);
    qsizetype previous = 0;
    for (int q : {1, 25, 50, 75, 100}) {
        // Each higher quality must give strictly more bytes than the one before; previous starts
        // at 0.
        const qsizetype size = EncodePicture(image, {TPictureFormat::Jpeg, q, 0}).size();
        EXPECT_GT(size, previous) << "quality " << q;
        previous = size;
    }
    // The zlib level reaches the file: level 0 stores, 9 compresses best.
    const QByteArray stored = EncodePicture(image, {TPictureFormat::Png, 0, 0});
    const QByteArray best = EncodePicture(image, {TPictureFormat::Png, 0, 9});
    EXPECT_EQ(pngLevelClass(stored), 0);
    EXPECT_EQ(pngLevelClass(best), 3);
    EXPECT_GT(stored.size(), best.size());
    // Stored blocks hold the raw rows, so a 320 x 240 RGB picture needs at least three bytes per
    // pixel.
    EXPECT_GE(stored.size(), 320 * 240 * 3);
}

TEST(PictureEncoder, TransparencyStaysInPngAndIsLaidOverWhiteInJpeg)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(QRect(20, 0, 20, 20), Qt::red);
    const QByteArray png = EncodePicture(image, {TPictureFormat::Png, 0, 6});
    EXPECT_EQ(probe(png, ".png"), "png,40,20,rgba");
    // Pixel (5, 5) lies in the transparent left half and (30, 10) in the red right half.
    EXPECT_EQ(qAlpha(DecodePictureBytes(png, {}).pixel(5, 5)), 0);
    const QImage jpg = DecodePictureBytes(EncodePicture(image, {TPictureFormat::Jpeg, 90, 0}), {});
    EXPECT_GT(qRed(jpg.pixel(5, 5)), 240);
    EXPECT_GT(qGreen(jpg.pixel(5, 5)), 240);
    EXPECT_LT(qGreen(jpg.pixel(30, 10)), 40);
}

TEST(PictureEncoder, NothingToEncodeGivesNoBytes)
{
    QString error;
    EXPECT_TRUE(EncodePicture(QImage(), {}, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(EncodedSize, TextAndColourClass)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(EncodedSizeText(123456), "123,456 bytes");
    EXPECT_EQ(EncodedSizeText(999), "999 bytes");
    // The C locale comes back so that later tests don't see US grouping.
    QLocale::setDefault(QLocale::c());
    struct Case {
        qint64 size;
        TSizeLevel level;
    } cases[] = {{120000, TSizeLevel::Normal},
                 {120001, TSizeLevel::Large},
                 {200000, TSizeLevel::Large},
                 {200001, TSizeLevel::TooLarge}};
    // The cases sit on both sides of each bound: 120000 is still Normal and 200000 still Large.
    for (const Case& c : cases) EXPECT_EQ(EncodedSizeLevel(c.size), c.level) << c.size;
}

TEST(PictureFiles, TheOpenFilterListsEveryKindInItsOrder)
{
    const QStringList entries = OpenPictureFilter().split(";;");
    // The first entry gathers every extension, and entries 3 and 5 must be identical.
    ASSERT_EQ(entries.size(), 8);
    EXPECT_EQ(entries[0], "すべてのファイル (*.dib *.tiff *.tif *.png *.cur *.pcx *.gif *.ani *.jpg *.jpeg *.bmp "
                          "*.ico *.emf *.wmf)");
    EXPECT_EQ(entries[6], "JPEG イメージファイル (*.jpg *.jpeg)");
    EXPECT_EQ(entries[3], entries[5]);
}

} // namespace
