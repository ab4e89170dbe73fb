// What a save does to the file as a file: who may write it, what a rewrite
// keeps, the leftovers of a stopped save, and moves to another file system.
#include "model/save/savetest.h"
#include "platform/dialogs.h"
#include "support/fileaccess.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

// Fixture whose tests run over one MP3, FLAC and M4A fixture each, keeping for every file the key
// mutagen reads its album under.
class SaveFiles : public SaveTags {
protected:
    struct Format {
        const char* file;
        const char* mutagenKey;
    };
    static constexpr Format formats[] = {{"id3v23.mp3", "TALB"}, {"tagged.flac", "album"}, {"tagged.m4a", "©alb"}};

    // Saves one new album value; returns the completion code.
    int saveAlbum(TTagList& m, QString album)
    {
        // -2 marks a value the model refused to take, kept apart from the completion codes 0 and
        // 1.
        if (!m.SetTagValue("TALB", album)) return -2;
        receiver.code = -1;
        // When SaveTags refuses at once, any code already posted is returned, otherwise 0, so a
        // refusal reads as 0 either way.
        if (!m.SaveTags()) return receiver.code < 0 ? 0 : receiver.code;
        return waitDone();
    }
    // A value too long for the room the fixtures leave: the file is written anew.
    static QString longAlbum() { return QString(40000, QChar('a')); }
};

// The chmod result is ignored; the mode is octal, e.g. 0444 is read-only for everyone.
void setMode(const QString& path, unsigned mode) { ::chmod(QFile::encodeName(path).constData(), mode); }

} // namespace

// Each format is saved once with a short value and once with longAlbum, which forces a rewrite,
// against a file with mode 0444; every message box is answered mrOk.
TEST_F(SaveFiles, AFileNobodyMayWriteKeepsItsBytesOnEitherRoad)
{
    auto old = SetMessageHandler([](const TMessageRequest&) { return int(mrOk); });
    for (const Format& f : formats) {
        for (const bool rewrite : {false, true}) {
            const std::string label = std::string(f.file) + (rewrite ? " rewritten" : " in place");
            QTemporaryDir dir;
            const QString path = CopyFixture(f.file, dir.path());
            const QByteArray bytes = ReadAll(path);
            setMode(path, 0444);
            TTagList m(path, false, 0, 0);
            EXPECT_EQ(saveAlbum(m, rewrite ? longAlbum() : QStringLiteral("Changed")), 0) << label;
            EXPECT_TRUE(ReadAll(path) == bytes) << label;   // not a byte changed
            EXPECT_EQ(OwnershipOf(path).mode, 0444u) << label;
            // Only the file itself is left in the folder, hidden entries included, so the rewrite
            // left no temporary file behind.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << label;
            EXPECT_FALSE(m.IsBeingWritten()) << label;
        }
    }
    SetMessageHandler(old);
}

TEST_F(SaveFiles, ARewriteKeepsOwnerGroupPermissionsAndAudio)
{
    for (const Format& f : formats) {
        QTemporaryDir dir;
        const QString path = CopyFixture(f.file, dir.path());
        const QString audio = DecodedAudioMd5(path);
        setMode(path, 0640);
        // Only root can hand the file to another user and group; otherwise the owner stays the
        // test's own and the mode is what gets checked.
        if (RunningAsRoot()) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), OtherUid, OtherGid), 0);
        }
        const TFileOwnership before = OwnershipOf(path);
        TTagList m(path, false, 0, 0);
        ASSERT_EQ(saveAlbum(m, longAlbum()), 1) << f.file;
        TFileOwnership after = OwnershipOf(path);
        // A new inode proves the file was replaced; copying the old inode over then lets owner,
        // group and mode compare equal in one step.
        EXPECT_NE(after.inode, before.inode) << f.file;   // the file was written anew
        after.inode = before.inode;
        EXPECT_EQ(after, before) << f.file;
        EXPECT_EQ(mutagenValue(path, QString::fromUtf8(f.mutagenKey)), longAlbum()) << f.file;
        EXPECT_EQ(DecodedAudioMd5(path), audio) << f.file;
    }
}

TEST_F(SaveFiles, TheSaveOfAFileRemovesWhatAStoppedSaveOfItLeft)
{
    for (const Format& f : formats) {
        QTemporaryDir dir;
        const QString path = CopyFixture(f.file, dir.path());
        const QString name = QFileInfo(path).fileName();
        // A stopped save's leftover is a hidden file named after the audio file with a ".tmp"
        // ending; the foreign file shares the prefix but not the ending and must survive the save.
        const QString stale = dir.filePath("." + name + ".k1LLed00.tmp");
        const QString foreign = dir.filePath("." + name + ".notes");
        WriteAll(stale, "half a file");
        WriteAll(foreign, "the user's");
        TTagList m(path, false, 0, 0);
        ASSERT_EQ(saveAlbum(m, "Changed"), 1) << f.file;
        EXPECT_FALSE(QFileInfo::exists(stale)) << f.file;
        EXPECT_EQ(ReadAll(foreign), QByteArray("the user's")) << f.file;
        EXPECT_EQ(mutagenValue(path, QString::fromUtf8(f.mutagenKey)), "Changed") << f.file;
    }
}

TEST_F(SaveFiles, AMoveToAnotherFileSystemTakesTheWholeFileAlong)
{
    QTemporaryDir dir;
    const auto other = TempDirOnOtherFileSystem(dir.path());
    // Without a second file system, the cross-device move cannot be tested.
    if (!other) GTEST_SKIP() << "no second file system";
    for (const Format& f : formats) {
        QDir(dir.path()).mkpath("old");
        const QString path = CopyFixture(f.file, dir.filePath("old"));
        const QString audio = DecodedAudioMd5(path);
        TTagList m(path, false, 0, 0);
        // The folder ends in '/', so the target is the folder plus the old file name.
        QString folder = other->filePath(QString("new/%1/").arg(f.file));
        ASSERT_TRUE(m.SetTagValue("File_Dir", folder)) << f.file;
        ASSERT_EQ(saveAlbum(m, "Moved"), 1) << f.file;
        const QString target = folder + QFileInfo(path).fileName();
        EXPECT_EQ(m.FileName, target) << f.file;
        // The old path is gone, so the file was moved rather than copied.
        EXPECT_FALSE(QFileInfo::exists(path)) << f.file;
        EXPECT_EQ(mutagenValue(target, QString::fromUtf8(f.mutagenKey)), "Moved") << f.file;
        EXPECT_EQ(DecodedAudioMd5(target), audio) << f.file;
    }
}

TEST_F(SaveFiles, ACueSheetNobodyMayWriteKeepsItsBytes)
{
    QTemporaryDir dir;
    CopyFixture("tagged.flac", dir.path());
    const QString cue = dir.filePath("album.cue");
    const QByteArray text = "PERFORMER \"Band\"\r\nTITLE \"Album\"\r\nFILE \"tagged.flac\" WAVE\r\n"
                            "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n";
    WriteAll(cue, text);
    setMode(cue, 0444);
    auto old = SetMessageHandler([](const TMessageRequest&) { return int(mrOk); });
    TTagList m(cue, false, 0, 0);
    ASSERT_EQ(m.Kind & 0xFF, 8);
    EXPECT_EQ(saveAlbum(m, "Changed"), 0);
    EXPECT_EQ(ReadAll(cue), text);
    // Only the FLAC and the sheet remain, with no leftover from the refused save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // With write permission restored, the same model still holds the pending edit and now saves
    // it.
    setMode(cue, 0644);   // the edit is still there to save
    receiver.code = -1;
    ASSERT_TRUE(m.SaveTags());
    EXPECT_EQ(waitDone(), 1);
    EXPECT_TRUE(ReadAll(cue).contains("TITLE \"Changed\""));
    SetMessageHandler(old);
}
