/*
 * Exercises TJvID3v1, the 128-byte record at the end of a file, through open, commit, refresh and
 * erase, and copies between it and TVkTagID3v2 in both directions. The tests that depend on 8-bit
 * text set the global ANSI code page and restore the locale's page when done. The last test also
 * has mutagen parse the written record, checking that the copy mirrors the ID3v2 frames that
 * remain.
 */
#include "platform/codepage.h"
#include "support/testsupport.h"
#include "tag/id3/id3contentframes.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3textframes.h"
#include "tag/id3/id3v1.h"

#include <QFileInfo>
#include <gtest/gtest.h>

TEST(ID3v1, ReadWriteRemove)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("plain.mp3", dir.path());
    const qint64 size = QFileInfo(path).size();
    TJvID3v1 v1;
    v1.SetFileName(path);
    // Commit before Open throws.
    EXPECT_THROW(v1.Commit(), EJVCLException);   // not open
    v1.Open();
    EXPECT_FALSE(v1.HasTag());
    // The 31-character title is cut to 30 on write; a 28-character comment leaves room for the
    // track number.
    v1.SongName = QByteArray(31, 's');
    v1.Comment = QByteArray(28, 'c');
    v1.AlbumTrack = 7;
    v1.SetGenreAsString("Hard Rock");
    EXPECT_TRUE(v1.Commit());
    // The file grows by exactly one 128-byte record, and a second Commit overwrites that record
    // instead of adding another.
    EXPECT_EQ(QFileInfo(path).size(), size + 128);
    EXPECT_TRUE(v1.Commit());   // replaces, does not append again
    EXPECT_EQ(QFileInfo(path).size(), size + 128);
    v1.Refresh();
    EXPECT_EQ(v1.SongName, QByteArray(30, 's'));
    EXPECT_EQ(v1.AlbumTrack, 7);
    EXPECT_EQ(v1.GenreAsString(), QString("Hard Rock"));
    // A 29-character comment uses the byte that otherwise holds the track, so the track reads back
    // as 0.
    v1.Comment = QByteArray(29, 'c');   // no room for the track
    v1.Commit();
    v1.Refresh();
    EXPECT_EQ(v1.AlbumTrack, 0);
    // Erase truncates the record away and clears the fields, but the object stays active.
    v1.Erase();
    EXPECT_TRUE(v1.Active());
    EXPECT_FALSE(v1.HasTag());
    EXPECT_EQ(QFileInfo(path).size(), size);
    EXPECT_TRUE(v1.SongName.isEmpty());

    TJvID3v1 missing;
    missing.SetFileName(dir.filePath("none.mp3"));
    // Opening a missing file does not create it, and Commit then returns false.
    missing.Open();
    EXPECT_FALSE(missing.Commit());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.mp3")));
    EXPECT_FALSE(FileHasID3v1Tag(dir.filePath("none.mp3")));
}

TEST(ID3v1, ShortFilesAndCase)
{
    QTemporaryDir dir;
    const QString p127 = dir.filePath("a"), p128 = dir.filePath("b"), lower = dir.filePath("c");
    // 127 bytes is too short to hold a record; exactly 128 bytes starting with "TAG" is detected,
    // and the marker is case-sensitive.
    WriteAll(p127, "TAG" + QByteArray(124, 'x'));
    WriteAll(p128, "TAG" + QByteArray(125, 'x'));
    WriteAll(lower, "tag" + QByteArray(125, 'x'));
    EXPECT_FALSE(FileHasID3v1Tag(p127));
    EXPECT_TRUE(FileHasID3v1Tag(p128));
    EXPECT_FALSE(FileHasID3v1Tag(lower));
}

TEST(ID3v1, CopyBetweenVersions)
{
    SetAnsiCodePage(TAnsiCodePage::CP1252);
    QTemporaryDir dir;
    const QString path = CopyFixture("id3v23.mp3", dir.path());
    TVkTagID3v2 tag;
    tag.SetFileName(path);
    tag.Open();
    // A second comment is added; only the fixture's first comment may be copied.
    auto* second = static_cast<TVkID3ContentFrame*>(tag.AddFrame(fiComment));
    second->SetLanguage("eng");
    second->SetDescription("x");
    second->SetText("second");
    EXPECT_TRUE(tag.CopyToID3v1(true));
    TJvID3v1 v1;
    v1.SetFileName(path);
    v1.Open();
    EXPECT_EQ(v1.SongName, QByteArray("Fixture Title"));
    EXPECT_EQ(v1.Comment, QByteArray("A comment"));   // only the first comment
    EXPECT_EQ(v1.AlbumTrack, 3);
    EXPECT_EQ(v1.Genre, 17);
    EXPECT_EQ(v1.Year, QByteArray("2004"));

    // Under CP1252 the byte E9 becomes é when copied back into the ID3v2 title.
    v1.SongName = "Caf\xE9";
    v1.Genre = 255;
    v1.AlbumTrack = 0;
    v1.Commit();
    EXPECT_TRUE(tag.CopyFromID3v1(true));
    EXPECT_EQ(TVkID3TextFrame::Find(&tag, fiTitle)->Text(), QString::fromUtf8("Café"));
    // Genre 255 leaves the content type empty, and track 0 keeps the existing "3/12".
    EXPECT_EQ(TVkID3SimpleListFrame::Find(&tag, fiContentType)->Text(), QString());
    EXPECT_EQ(TVkID3TextFrame::Find(&tag, fiTrackNum)->Text(), QString("3/12"));   // track 0 leaves it
    SetAnsiCodePage(AnsiCodePageFromLocale());
}

TEST(ID3v1, CopyMirrorsTheID3v2TagAsOtherReadersSeeIt)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("id3v24_v1.mp3", dir.path());
    // The fixture already ends in a record, so dropping the last 128 bytes leaves the audio.
    const QByteArray audio = ReadAll(path).chopped(128);
    struct Case { TAnsiCodePage cp; const char* title; QByteArray expected; };
    const Case cases[] = {
        {TAnsiCodePage::CP1252, "Tïtle 日本 ā", "T\xEFtle ?? ?"},
        {TAnsiCodePage::CP932, "Café 日本", "Caf? \x93\xFA\x96{"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.cp));
        SetAnsiCodePage(c.cp);
        TVkTagID3v2 tag;
        tag.SetFileName(path);
        tag.Open();
        TVkID3TextFrame::FindOrCreate(&tag, fiTitle)->SetText(QString::fromUtf8(c.title));
        // The album and the comment leave the ID3v2 tag.
        tag.FreeFrame(tag.Frames().FindFrame(fiAlbum));
        for (TVkID3Frame* f = nullptr; tag.FindFirstFrame(fiComment, f);) tag.FreeFrame(f);
        ASSERT_TRUE(tag.CopyToID3v1(true));

        const QByteArray record = ReadAll(path).right(128);
        // The title field starts at offset 3 and is 30 bytes long; characters the code page lacks
        // come out as '?'.
        EXPECT_EQ(record.mid(3, 30).left(c.expected.size()), c.expected);
        // Offsets 3 to 124 span the text fields; each byte there must be zero or printable.
        for (int i = 3; i < 125; ++i)   // the text fields
            EXPECT_TRUE(record[i] == 0 || quint8(record[i]) >= 0x20) << "control byte at " << i;
        const ProcessResult r = RunPython(
            "import sys\nfrom mutagen.id3 import ParseID3v1\n"
            "f = ParseID3v1(open(sys.argv[1], 'rb').read()[-128:])\n"
            "print(sorted(k for k in f), f['TPE1'].text[0])", {path});
        // mutagen must see exactly these five frames, with no album or comment, and the artist
        // kept.
        EXPECT_EQ(r.out.trimmed(), "['TCON', 'TDRC', 'TIT2', 'TPE1', 'TRCK'] Fixture Artist") << r.err.constData();
        EXPECT_EQ(ReadAll(path).chopped(128), audio);
    }
    SetAnsiCodePage(AnsiCodePageFromLocale());
}
