// A FLAC image renamed or moved with the cue sheet it was read with: the sheet
// goes along, and another sheet already standing under the image's new name
// refuses the save instead of being taken for the image's and rewritten.
#include "model/save/savetest.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QByteArray kSheet = "FILE \"a.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"First\"\r\n    INDEX 01 00:00:00\r\n"
                          "  TRACK 02 AUDIO\r\n    TITLE \"Second\"\r\n    INDEX 01 00:02:00\r\n";
const QByteArray kOtherSheet = "FILE \"b.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"Other One\"\r\n    INDEX 01 00:00:00\r\n"
                               "  TRACK 02 AUDIO\r\n    TITLE \"Other Two\"\r\n    INDEX 01 00:01:00\r\n";

// Fixture that answers every message box itself and records its text, so a refused save can be
// checked by what it showed without a dialog stopping the test.
class CueSheetRename : public SaveTags {
protected:
    QStringList shown;
    // The handler that was in place before SetUp; TearDown puts it back so later tests get it
    // unchanged.
    TMessageHandler old;
    void SetUp() override
    {
        SaveTags::SetUp();
        // Each request's text is appended to shown and answered with mrOk, so one refusal leaves
        // exactly one entry.
        old = SetMessageHandler([this](const TMessageRequest& r) {
            shown << r.text;
            return int(mrOk);
        });
    }
    void TearDown() override
    {
        SetMessageHandler(old);
        SaveTags::TearDown();
    }
    // The code is reset before SaveTags so that waitDone reports this save's completion; the tests
    // read 0 as refused and 1 as saved, and SaveTags' own return value is not used.
    int save(TTagList& m)
    {
        receiver.code = -1;
        m.SaveTags();
        return waitDone();
    }
};

// A FLAC image without a sheet of its own inside.
QString MakeImage(const QString& path)
{
    RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=22050:duration=4",
                          "-c:a", "flac", "-metadata", "album=Image Album", path});
    return path;
}

// Sorted file names of the folder joined with '|', so a whole listing compares as one string, e.g.
// "a.cue|a.flac".
QString Entries(const QString& folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.sort();
    return files.join('|');
}

} // namespace

TEST_F(CueSheetRename, AnotherSheetUnderTheNewNameRefusesTheRenameAndStaysAsItIs)
{
    // Both names the image's sheet may have are tried, each against a blocker under either name a
    // sheet of the renamed b.flac could have.
    const struct {
        const char* sheet;     // the image's own sheet
        const char* blocker;   // another sheet under the new name
    } cases[] = {
        {"a.cue", "b.cue"},
        {"a.cue", "b.flac.cue"},
        {"a.flac.cue", "b.flac.cue"},
        {"a.flac.cue", "b.cue"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString flac = MakeImage(dir.filePath("a.flac"));
        WriteAll(dir.filePath(c.sheet), kSheet);
        WriteAll(dir.filePath(c.blocker), kOtherSheet);
        // The image's bytes before the save, so the refused save can be shown to leave it
        // untouched.
        const QByteArray image = ReadAll(flac);
        TTagList m(flac, false, 0, 0);
        ASSERT_EQ(m.Values("TIT2"), "First\r\nSecond") << c.sheet;
        QString name = "b", album = "Typed Album";
        ASSERT_TRUE(m.SetTagValue("File_Name", name));
        ASSERT_TRUE(m.SetTagValue("TALB", album));
        shown.clear();

        // A refusal is code 0 with one message naming the blocker, and neither sheet, the image
        // nor the folder's listing changes.
        EXPECT_EQ(save(m), 0) << c.sheet << " " << c.blocker;
        ASSERT_EQ(shown.size(), 1) << c.sheet << " " << c.blocker;
        EXPECT_TRUE(shown[0].contains(c.blocker)) << shown[0].toStdString();
        EXPECT_EQ(ReadAll(dir.filePath(c.blocker)), kOtherSheet) << c.sheet << " " << c.blocker;
        EXPECT_EQ(ReadAll(dir.filePath(c.sheet)), kSheet) << c.sheet << " " << c.blocker;
        EXPECT_EQ(ReadAll(flac), image) << c.sheet << " " << c.blocker;
        QStringList files{"a.flac", c.sheet, c.blocker};
        files.sort();
        EXPECT_EQ(Entries(dir.path()), files.join('|')) << c.sheet << " " << c.blocker;
        // The model stays on the old path with both edits pending, so the same model can be saved
        // again below.
        EXPECT_EQ(m.FileName, flac);
        EXPECT_TRUE(m.EditFlags.load() & FileNameEdited);   // the edits stay pending
        EXPECT_TRUE(m.EditFlags.load() & TagEdited);

        // Under a free name the image and its sheet go together.
        name = "c";
        ASSERT_TRUE(m.SetTagValue("File_Name", name));
        EXPECT_EQ(save(m), 1) << c.sheet;
        // E.g. "a.flac.cue" becomes "c.flac.cue": the sheet was renamed along with the image, and
        // its FILE line now names c.flac.
        const QString sheetAfter = QString::fromLatin1(c.sheet).replace("a.", "c.");
        EXPECT_TRUE(ReadAll(dir.filePath(sheetAfter)).contains("FILE \"c.flac\" WAVE")) << c.sheet;
        EXPECT_EQ(ReadAll(dir.filePath(c.blocker)), kOtherSheet) << c.sheet;
        EXPECT_EQ(m.Values("TIT2"), "First\r\nSecond") << c.sheet;
        EXPECT_EQ(m.Values("TALB"), album) << c.sheet;
    }
}

// The target folder "to" already holds an a.cue that belongs to other audio, which is where the
// moved image's sheet would go.
TEST_F(CueSheetRename, AnotherSheetInTheNewFolderRefusesTheMove)
{
    QTemporaryDir dir;
    const QString flac = MakeImage(dir.filePath("a.flac"));
    WriteAll(dir.filePath("a.cue"), kSheet);
    QDir().mkpath(dir.filePath("to"));
    WriteAll(dir.filePath("to/a.cue"), kOtherSheet);
    TTagList m(flac, false, 0, 0);
    QString folder = dir.filePath("to");
    ASSERT_TRUE(m.SetTagValue("File_Dir", folder));

    EXPECT_EQ(save(m), 0);
    ASSERT_EQ(shown.size(), 1);
    // The message names the blocking sheet by its full path.
    EXPECT_TRUE(shown[0].contains(dir.filePath("to/a.cue"))) << shown[0].toStdString();
    EXPECT_EQ(Entries(dir.filePath("to")), "a.cue");
    EXPECT_EQ(ReadAll(dir.filePath("to/a.cue")), kOtherSheet);
    EXPECT_EQ(Entries(dir.path()), "a.cue|a.flac");
    // File_Dir still shows the old folder, with a trailing slash.
    EXPECT_EQ(m.Values("File_Dir"), dir.path() + "/");
}
