/*
 * Tests the FLAC PICTURE block model. It covers decoding a payload into fields, Encode writing the
 * fields back into Payload, SetGraphic and LoadFromFile taking image bytes or files, AssignTo
 * producing a QImage, and the info text. Every picture hangs on a parent metadata block built with
 * a null argument. Payloads come from PicturePayload and are read through ReadInto.
 */
#include "flactestutil.h"
#include "platform/exceptions.h"
#include "support/testsupport.h"
#include "tag/flac/flacpicture.h"

#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads through a memory stream, with the whole payload's size given as the block length.
void ReadInto(flacMETADATA_BLOCK_PICTURE& pic, const QByteArray& payload)
{
    TMemoryStream s(payload);
    pic.Read(s, payload.size());
}

} // namespace

TEST(FlacPicture, DecodesFieldsAndEncodesTheSamePayload)
{
    // PicturePayload always writes a colour depth of 24 and a colour count of 0, which is why
    // ColorDepth reads back as 24.
    const QByteArray payload = PicturePayload(3, "image/jpeg", "Cover", 600, 600, QByteArray(1000, 'd'));
    flacMETADATA_BLOCK item(nullptr);
    flacMETADATA_BLOCK_PICTURE pic(&item);
    ReadInto(pic, payload);
    EXPECT_EQ(pic.PictureType, 3u);
    EXPECT_EQ(pic.MIMEType, QString("image/jpeg"));
    EXPECT_EQ(pic.Description, QString("Cover"));
    EXPECT_EQ(pic.Width, 600u);
    EXPECT_EQ(pic.ColorDepth, 24u);
    EXPECT_EQ(pic.DataLength, 1000u);
    // Worked: 4 (type) + 4 + 10 ("image/jpeg") + 4 + 5 ("Cover") + 20 (width, height, depth,
    // colours, data length) = 47.
    EXPECT_EQ(pic.DataOffset, 47u);
    // Encoding from the decoded fields must give back the payload byte for byte.
    pic.Encode();
    EXPECT_EQ(pic.Payload.Bytes(), payload);
}

TEST(FlacPicture, NonAsciiDescriptionRoundTripsAsUtf8)
{
    flacMETADATA_BLOCK item(nullptr);
    flacMETADATA_BLOCK_PICTURE pic(&item);
    pic.Description = QString::fromUtf8("ジャケット表");
    pic.Encode();
    EXPECT_TRUE(pic.Payload.Bytes().contains(QString::fromUtf8("ジャケット表").toUtf8()));
    flacMETADATA_BLOCK_PICTURE back(&item);
    ReadInto(back, pic.Payload.Bytes());
    EXPECT_EQ(back.Description, pic.Description);
}

TEST(FlacPicture, SetGraphicTakesImageBytesAndSizes)
{
    const QByteArray png = ReadAll(FixturePath("cover.png"));
    const QByteArray jpg = ReadAll(FixturePath("cover.jpg"));
    flacMETADATA_BLOCK item(nullptr);
    flacMETADATA_BLOCK_PICTURE pic(&item);
    pic.MIMEType = "image/jpeg";
    pic.Description = "abc";
    // MIME type and pixel size are taken from the PNG bytes themselves, replacing the preset JPEG
    // type.
    pic.SetGraphic(png);
    EXPECT_EQ(pic.MIMEType, QString("image/png"));
    EXPECT_EQ(pic.Width, 16u);
    EXPECT_EQ(pic.Height, 16u);
    EXPECT_EQ(pic.DataLength, quint32(png.size()));
    pic.Encode();
    // Eight 4-byte fields make 32 bytes, plus 9 for "image/png" and 3 for "abc", so the data
    // starts at 44.
    EXPECT_EQ(pic.DataOffset, quint32(32 + 9 + 3));
    EXPECT_EQ(pic.PictureData(), png);
    // Replacing keeps the fields the caller set and swaps the bytes.
    pic.SetGraphic(jpg);
    pic.Encode();
    EXPECT_EQ(pic.MIMEType, QString("image/jpeg"));
    EXPECT_EQ(pic.Description, QString("abc"));
    EXPECT_EQ(pic.PictureData(), jpg);
    // Bytes that are no image change nothing; a bitmap keeps the MIME type.
    pic.SetGraphic("not an image");
    EXPECT_EQ(pic.PictureData(), jpg);
    QImage bmpImage(4, 3, QImage::Format_RGB32);
    bmpImage.fill(Qt::green);
    QTemporaryDir dir;
    bmpImage.save(dir.filePath("x.bmp"));
    // The bitmap's width is read (4), yet, as the next line checks, the MIME type stays as the
    // JPEG one.
    pic.LoadFromFile(dir.filePath("x.bmp"));
    EXPECT_EQ(pic.MIMEType, QString("image/jpeg"));
    EXPECT_EQ(pic.Width, 4u);
    // A missing file throws Exception, and a file that is no image throws EFormatError.
    EXPECT_THROW(pic.LoadFromFile(dir.filePath("missing.png")), Exception);
    WriteAll(dir.filePath("notes.txt"), "text");
    EXPECT_THROW(pic.LoadFromFile(dir.filePath("notes.txt")), EFormatError);
}

TEST(FlacPicture, AssignToDecodesAndLeavesTargetForLinksAndGarbage)
{
    flacMETADATA_BLOCK item(nullptr);
    flacMETADATA_BLOCK_PICTURE pic(&item);
    QImage img;
    // With no picture data, the target image stays null.
    pic.AssignTo(img);
    EXPECT_TRUE(img.isNull());
    pic.SetGraphic(ReadAll(FixturePath("cover.jpg")));
    pic.AssignTo(img);
    EXPECT_EQ(img.size(), QSize(16, 16));
    // "-->" is the FLAC MIME type for picture data that is a link, not image bytes, so AssignTo
    // leaves the target alone.
    pic.MIMEType = "-->";
    QImage untouched;
    pic.AssignTo(untouched);
    EXPECT_TRUE(untouched.isNull());
    flacMETADATA_BLOCK_PICTURE bad(&item);
    // An odd MIME type and undecodable data leave img holding its earlier 16x16 picture: a failed
    // decode does not clear the target.
    ReadInto(bad, PicturePayload(3, "image/../../x", "", 1, 1, "garbage"));
    bad.AssignTo(img);
    EXPECT_EQ(img.size(), QSize(16, 16));
}

TEST(FlacPicture, InfoStringGroupsDigits)
{
    // English grouping uses a comma. This default locale stays set for the rest of the process.
    QLocale::setDefault(QLocale(QLocale::English));
    flacMETADATA_BLOCK item(nullptr);
    flacMETADATA_BLOCK_PICTURE pic(&item);
    ReadInto(pic, PicturePayload(3, "image/png", "", 1, 1, QByteArray(2048, 'x')));
    EXPECT_EQ(pic.GetInfoString(), QString("(image/png) 2,048 bytes"));
}
