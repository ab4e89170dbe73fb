// A FLAC image whose tracks come from the cue sheet beside it: another
// program's edit of the sheet counts as a change of the image, so the re-read
// before a save takes the sheet as it is now instead of the save writing the
// old tracks back over that edit.
#include "model/save/savetest.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QByteArray kSheet = "FILE \"album.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"First\"\r\n    INDEX 01 00:00:00\r\n"
                          "  TRACK 02 AUDIO\r\n    TITLE \"Second\"\r\n    INDEX 01 00:02:00\r\n";

// "album.flac" with "album.cue" beside it; the image's path.
QString makeImage(const QString& folder)
{
    const QString flac = folder + "/album.flac";
    RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=22050:duration=4",
                          "-c:a", "flac", "-metadata", "album=Image Album", flac});
    WriteAll(folder + "/album.cue", kSheet);
    return flac;
}

// Another program's edit of the sheet, its time moved by `seconds`.
void editSheet(const QString& flac, const QByteArray& text, int seconds)
{
    const QString cue = QFileInfo(flac).path() + "/album.cue";
    const QDateTime before = QFileInfo(cue).lastModified();
    WriteAll(cue, text);
    SetModificationTime(cue, before.addSecs(seconds));
}

} // namespace

TEST_F(SaveTags, AnyChangeOfTheCueSheetAnImageWasReadWithCounts)
{
    QTemporaryDir dir;
    const QString flac = makeImage(dir.path());
    const QByteArray sameSize = QByteArray(kSheet).replace("Second", "Zecond");
    const struct {
        const char* what;
        std::function<void()> change;
        bool changed;
    } cases[] = {
        {"untouched", [] {}, false},
        {"same size, a second later", [&] { editSheet(flac, sameSize, 1); }, true},
        {"same time, another size", [&] { editSheet(flac, kSheet + "REM X\r\n", 0); }, true},
        {"removed", [&] { QFile::remove(dir.path() + "/album.cue"); }, true},
    };
    for (const auto& c : cases) {
        WriteAll(dir.path() + "/album.cue", kSheet);
        const TTagList m(flac, false, 0, 0);
        ASSERT_TRUE(m.CueSheetAtRead.Known()) << c.what;
        c.change();
        EXPECT_EQ(m.IsChangedOnDisk(), c.changed) << c.what;
    }
    // A sheet written beside an image read without one counts as well.
    QFile::remove(dir.path() + "/album.cue");
    const TTagList bare(flac, false, 0, 0);
    EXPECT_FALSE(bare.CueSheetAtRead.Known());
    EXPECT_FALSE(bare.IsChangedOnDisk());
    WriteAll(dir.path() + "/album.cue", kSheet);
    EXPECT_TRUE(bare.IsChangedOnDisk());
}

TEST_F(SaveTags, ASaveReadsTheCueSheetAgainWhenAnotherProgramEditedIt)
{
    QTemporaryDir dir;
    const QString flac = makeImage(dir.path());
    const QString audio = DecodedAudioMd5(flac);
    TTagList m(flac, false, 0, 0);
    ASSERT_EQ(m.Values("TIT2"), "First\r\nSecond");
    QString album = "Typed Album";
    ASSERT_TRUE(m.SetTagValue("TALB", album));
    // Same size, a second later: the image itself is untouched.
    editSheet(flac, QByteArray(kSheet).replace("Second", "Zecond"), 1);

    receiver.code = -1;
    ASSERT_TRUE(m.SaveTags());
    ASSERT_EQ(waitDone(), 1);
    const QByteArray sheet = ReadAll(dir.path() + "/album.cue");
    EXPECT_TRUE(sheet.contains("TITLE \"Zecond\"")) << sheet.constData();
    EXPECT_TRUE(sheet.contains("TITLE \"Typed Album\"")) << sheet.constData();
    EXPECT_EQ(m.Values("TIT2"), "First\r\nZecond");
    EXPECT_EQ(m.Values("TALB"), "Typed Album");
    EXPECT_FALSE(m.IsChangedOnDisk());
    EXPECT_EQ(DecodedAudioMd5(flac), audio);
}

TEST_F(SaveTags, ACacheRecordOfAnImageIsRefusedOnceItsCueSheetChanged)
{
    QTemporaryDir dir;
    const QString flac = makeImage(dir.path());
    const TTagList read(flac, false, 0, 0);
    TMemoryStream record;
    read.SaveToCacheStream(record);
    const auto fromRecord = [&] {
        record.SetPosition(0);
        return TTagList::CreateFromCache(flac, record, read.FileAgeAtRead, read.FileSize);
    };
    auto back = fromRecord();
    EXPECT_TRUE(back->FromCache);
    EXPECT_EQ(back->CueSheetAtRead, read.CueSheetAtRead);
    EXPECT_EQ(back->Values("TIT2"), "First\r\nSecond");

    editSheet(flac, QByteArray(kSheet).replace("Second", "Zecond"), 1);
    back = fromRecord();
    EXPECT_FALSE(back->FromCache);   // the image is read with the sheet as it is now
    EXPECT_EQ(back->Values("TIT2"), "First\r\nZecond");
    EXPECT_FALSE(back->IsChangedOnDisk());

    // A walk that found no sheet in the folder refuses a record read with one
    // without asking the file system.
    record.SetPosition(0);
    EXPECT_FALSE(TTagList::CreateFromCache(flac, record, read.FileAgeAtRead, read.FileSize, nullptr, nullptr, true)->FromCache);

    // Without a sheet beside it, the record's head is the plain FLAC head.
    QFile::remove(dir.path() + "/album.cue");
    const TTagList bare(flac, false, 0, 0);
    TMemoryStream plain;
    bare.SaveToCacheStream(plain);
    EXPECT_EQ(plain.Bytes().mid(12, 2), QByteArray("\x02\x00", 2));
    EXPECT_EQ(plain.Bytes().mid(20, 3), QByteArray("\xEF\xBB\xBF"));
    const auto fromPlain = [&] {
        plain.SetPosition(0);
        return TTagList::CreateFromCache(flac, plain, bare.FileAgeAtRead, bare.FileSize);
    };
    EXPECT_TRUE(fromPlain()->FromCache);
    // A sheet written beside the image since: its tracks are read.
    WriteAll(dir.path() + "/album.cue", kSheet);
    back = fromPlain();
    EXPECT_FALSE(back->FromCache);
    EXPECT_EQ(back->Values("TIT2"), "First\r\nSecond");
}
