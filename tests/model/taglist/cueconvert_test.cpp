/*
 * Tests moving cue sheet text into a tag model and back, and saving the sheet to disk.
 * CueToTagList puts disc fields in single frames and per-track fields in one frame joined by CR
 * LF, one line per track. TagListToCue writes the model back into the same sheet, and reading it
 * again checks the round trip. SaveCueText writes in an encoding picked by its number argument and
 * returns false when it cannot.
 */
#include "model/convert/cueconvert.h"
#include "model/support/modelenv.h"
#include "model/taglist.h"
#include "platform/codepage.h"
#include "support/testsupport.h"
#include "tag/flac/cuelist.h"

#include <QTemporaryDir>

namespace {

class CueConvert : public ModelTest {
protected:
    TVkCueList sheet(const char* text)
    {
        TVkCueList s;
        s.SetText(QString::fromUtf8(text));
        return s;
    }
};

const char* twoTracks = "PERFORMER \"Various\"\r\nTITLE \"Album\"\r\nFILE \"a.flac\" WAVE\r\n"
                        "  TRACK 01 AUDIO\r\n    TITLE \"T1\"\r\n    PERFORMER \"A\"\r\n    INDEX 01 00:00:00\r\n"
                        "  TRACK 02 AUDIO\r\n    PERFORMER \"B\"\r\n    INDEX 01 01:00:00\r\n";

} // namespace

TEST_F(CueConvert, ReadsDiscAndTrackValues)
{
    TVkCueList s = sheet(twoTracks);
    TTagList m;
    CueToTagList(m, s);
    EXPECT_EQ(m.Values("TPE2"), "Various");
    EXPECT_EQ(m.Values("TALB"), "Album");
    // The disc PERFORMER lands in TPE2, and the track performers in TPE1, one line per track.
    EXPECT_EQ(m.Values("TPE1"), "A\r\nB");
    EXPECT_EQ(m.Values("TIT2"), "T1\r\nAlbum");   // a track without a title takes the disc's
    EXPECT_EQ(m.TrackCount, 2);
    // Track numbers are written without padding.
    EXPECT_EQ(m.Values("TRCK"), "1\r\n2");
    TVkCueList noDiscTitle = sheet("FILE \"a.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"T1\"\r\n"
                                   "  TRACK 02 AUDIO\r\n    INDEX 01 00:00:00\r\n");
    TTagList n;
    CueToTagList(n, noDiscTitle);
    EXPECT_EQ(n.Values("TIT2"), "T1\r\n");   // only the final break goes, not the empty line
}

TEST_F(CueConvert, WritesTrackPerformersOnlyWithoutAnAlbumPerformer)
{
    TVkCueList s = sheet(twoTracks);
    TTagList m;
    CueToTagList(m, s);
    m.SetValues("TPE1", "X");
    // A single TPE1 line for a two-track sheet writes no track performers, so TPE1 reads back as
    // the disc performer. One line per track writes them again.
    TagListToCue(m, s);
    TTagList back;
    CueToTagList(back, s);
    EXPECT_EQ(back.Values("TPE2"), "Various");
    EXPECT_EQ(back.Values("TPE1"), "Various");   // per-track performers were removed
    EXPECT_FALSE(s.Text().contains("PERFORMER \"X\""));
    m.SetValues("TPE1", "A\r\nB");
    TagListToCue(m, s);
    CueToTagList(back, s);
    EXPECT_EQ(back.Values("TPE1"), "A\r\nB");
}

TEST_F(CueConvert, SavesInTheChosenEncoding)
{
    QTemporaryDir dir;
    TVkCueList s = sheet("TITLE \"日本\"\r\n");
    const QString path = dir.filePath("a.cue");
    ASSERT_TRUE(SaveCueText(s, path, 3));
    EXPECT_TRUE(ReadAll(path).startsWith("\xFF\xFE"));
    s.Encoding = TTextEncoding::UTF8;
    s.HadBom = true;
    // With Encoding and HadBom set, choice 0 writes a UTF-8 byte-order mark before UTF-8 text.
    ASSERT_TRUE(SaveCueText(s, path, 0));
    EXPECT_EQ(ReadAll(path), QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("TITLE \"日本\"\r\n").toUtf8());
    // A path whose folder does not exist cannot be saved.
    EXPECT_FALSE(SaveCueText(s, dir.filePath("missing/a.cue"), 2));
}

TEST_F(CueConvert, ACodePageThatCannotHoldTheTextLeavesTheSheetAsItIs)
{
    const TAnsiCodePage old = AnsiCodePage();
    // The code page is process-wide and is put back at the end. Only EXPECT checks follow, so that
    // restore always runs.
    SetAnsiCodePage(TAnsiCodePage::CP1252);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cue");
    WriteAll(path, "TITLE \"Old\"\r\n");
    TVkCueList japanese = sheet("TITLE \"日本\"\r\n");
    EXPECT_FALSE(SaveCueText(japanese, path, 1));
    QString reason;
    // With a reason pointer, the failure message names the code page and quotes the text it cannot
    // hold. The old file keeps its bytes.
    EXPECT_FALSE(SaveCueText(japanese, path, 0, &reason));
    EXPECT_EQ(reason, QString::fromUtf8("The cue sheet's code page (windows-1252) cannot hold \"日本\"."));
    EXPECT_EQ(ReadAll(path), QByteArray("TITLE \"Old\"\r\n"));
    TVkCueList latin = sheet("TITLE \"Café\"\r\n");
    EXPECT_TRUE(SaveCueText(latin, path, 1));
    // Text the code page can hold is written in it, one byte for each character here.
    EXPECT_EQ(ReadAll(path), QByteArray("TITLE \"Caf\xE9\"\r\n"));
    SetAnsiCodePage(old);
}
