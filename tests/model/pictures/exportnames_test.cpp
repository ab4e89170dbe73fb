/*
 * Checks how picture export names come from the audio file's name and each picture's MIME text,
 * which extension a picture gets from its MIME text or its bytes, and that writing a picture file
 * replaces an existing one only on request.
 */
#include "model/pictures/qtprint.h"
#include "model/pictures.h"
#include "model/pictures/exportnames.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Only the MIME text and the bytes are set; the export name functions under test read no other
// field in these cases.
TPictureListItem picture(const QString& mime, const QByteArray& data = QByteArray())
{
    TPictureListItem item;
    item.MimeText = mime;
    item.Data = data;
    return item;
}

TEST(PictureExport, NamesFollowTheAudioFile)
{
    // A single picture takes the audio name with no number, while several get _1, _2 and so on,
    // each with its own extension.
    EXPECT_EQ(PictureExportNames("/m/Song.mp3", {picture("image/jpeg")}), QStringList{"/m/Song.jpg"});
    EXPECT_EQ(PictureExportNames("/m/Song.flac", {picture("image/jpeg"), picture("image/png")}),
              QStringList({"/m/Song_1.jpg", "/m/Song_2.png"}));
    EXPECT_EQ(PictureExportNames("/m/Song", {picture("image/png")}), QStringList{"/m/Song.png"});
    // The dot in the folder name is not taken as an extension, and a name that starts with a dot
    // is kept whole.
    EXPECT_EQ(PictureExportNames("/m.d/.hidden", {picture("image/png")}), QStringList{"/m.d/.hidden.png"});
    EXPECT_TRUE(PictureExportNames("/m/Song.mp3", {}).isEmpty());
}

TEST(PictureExport, MimeTextCannotLeaveTheFolder)
{
    const QByteArray png = ReadAll(FixturePath("cover.png"));
    const QByteArray jpg = ReadAll(FixturePath("cover.jpg"));
    // An extension that is not a short plain word gives way to the data's format.
    EXPECT_EQ(PictureExportExt("image/../../../etc/x", png), ".png");
    EXPECT_EQ(PictureExportExt("image/a/b", jpg), ".jpg");
    EXPECT_EQ(PictureExportExt("", jpg), ".jpg");
    // Neither the MIME text nor the bytes give a format here, so the fallback is .bin.
    EXPECT_EQ(PictureExportExt("image/png\n", QByteArray("junk")), ".bin");
    EXPECT_EQ(PictureExportExt("image/x-png", png), ".png");
    // Each resulting name must stay directly in /m, whatever the MIME text holds.
    for (const QString& name : PictureExportNames("/m/Song.mp3", {picture("image/../../x", png)}))
        EXPECT_EQ(QFileInfo(name).absolutePath(), "/m");
}

TEST(PictureExport, SingleSaveTakesThePictureExtension)
{
    EXPECT_EQ(ReplaceExtension("/tmp/out/front.jpg", ".png"), "/tmp/out/front.png");
    EXPECT_EQ(ReplaceExtension("/tmp/out/front", ".png"), "/tmp/out/front.png");
    EXPECT_EQ(ReplaceExtension("/tmp/a.b/front", ".jpg"), "/tmp/a.b/front.jpg");
}

TEST(PictureExport, WriteNeverReplacesUnlessAsked)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("x.png");
    WriteAll(name, "old");
    // The refusal throws and leaves the old content in place.
    EXPECT_ANY_THROW(WritePictureFile(name, "new", false));
    EXPECT_EQ(ReadAll(name), "old");
    WritePictureFile(name, "new", true);
    EXPECT_EQ(ReadAll(name), "new");
    // Afterwards only x.png is in the folder, hidden files included, so no extra file is left
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"x.png"});
}

} // namespace
