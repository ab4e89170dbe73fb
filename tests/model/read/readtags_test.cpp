/*
 * Reads each fixture kind into the model and checks the lines it gets: the tag values, the kind,
 * that no edit flags are set and that a modification time is there. Cache records are saved and
 * read back, including how line breaks and comma text come back from the record's UTF-8 text.
 * Every cache record checked here is a 23-byte head followed by its comma text; the tests build or
 * cut records at that offset. A reload keeps pending edits, and media information is read only
 * while its library is loaded.
 */
#include "model/support/modelenv.h"
#include "model/taglist.h"
#include "platform/streams.h"
#include "support/testsupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

class ReadTags : public ModelTest {};

TEST_F(ReadTags, EveryFixtureKindReadsIntoTheModel)
{
    // Each line is "KEY=value"; the kind is compared as a whole number.
    struct Case { const char* file; quint16 kind; QStringList lines; };
    const Case cases[] = {
        {"id3v23.mp3", 0x0301, {"TIT2=Fixture Title", "TPE1=Fixture Artist", "TALB=Fixture Album", "TRCK=3/12",
                                "COMM=A comment", "Tag_Style=ID3v2.3", "TDRC=2004", "TYER=2004"}},
        {"id3v24_v1.mp3", 0x0401, {"TALB=Fixture Album", "TDRC=2004", "TYER=2004", "Tag_Style=ID3v2.4;v1"}},
        {"tagged.flac", 2, {"TIT2=Fixture Title", "TPE1=Fixture Artist", "TRCK=1", "TDRC=2004", "Codec_Info=FLAC",
                            "SamplingRate=8000Hz", "ChannelMode=mono",
                            "Tag_Style=FLAC(VorbisComment)+CueSheet(internal)"}},
        {"tagged.m4a", 4, {"TIT2=Fixture Title", "TPE1=Fixture Artist", "TCON=Rock", "TDRC=2004",
                           "Tag_Style=MPEG-4(iTunes-style)"}},
        {"plain.mp3", 0x0301, {"Tag_Style=N/A", "File_Name=plain", "File_Ext=.mp3"}},
    };
    for (const auto& c : cases) {
        TTagList m(FixturePath(c.file), false, 0, 0);
        EXPECT_EQ(m.Kind, c.kind) << c.file;
        for (const QString& line : c.lines) {
            // The split is at the first '=', so a value holding '=' stays whole: "TRCK=3/12" gives
            // key "TRCK" and value "3/12".
            const qsizetype eq = line.indexOf('=');
            EXPECT_EQ(m.Values(line.left(eq)), line.mid(eq + 1)) << c.file << " " << line.toStdString();
        }
        // Reading alone leaves no edit flags set.
        EXPECT_EQ(m.EditFlags.load(), 0);
        EXPECT_FALSE(m.Values("STAT_MTIME").isEmpty()) << c.file;
    }
    TTagList flac(FixturePath("tagged.flac"), false, 0, 0);
    // The play length is only checked for the FLAC fixture.
    EXPECT_EQ(flac.PlayLength, 1);
}

TEST_F(ReadTags, CueSheetFileAndInfoMode)
{
    QTemporaryDir dir;
    const QString cue = dir.filePath("album.cue");
    // A UTF-8 byte order mark and CR LF line ends; the mark shows up below as the "UTF-8(BOM)"
    // encoding.
    WriteAll(cue, QByteArray("\xEF\xBB\xBF") + "PERFORMER \"X\"\r\nFILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                                               "    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n");
    TTagList m(cue, false, 0, 0);
    EXPECT_EQ(m.Kind, 8);
    EXPECT_EQ(m.Values("Tag_Style"), "CueSheet(external)");
    EXPECT_EQ(m.Values("ID3v2_Encoding"), "UTF-8(BOM)");
    EXPECT_EQ(m.Values("TIT2"), "One");
    // Info mode: the first line is the section header, and File_Name is not listed as a name while
    // "path" holds the sheet's path.
    TTagList info(cue, true, 8, 0);
    EXPECT_EQ(info[0], "[CueSheet(external)]");
    EXPECT_GE(info.IndexOf("[File_Infomation]"), 0);
    EXPECT_EQ(info.IndexOfName("File_Name"), -1);
    EXPECT_EQ(info.Values("path"), cue);
}

TEST_F(ReadTags, CacheRecordRoundTrip)
{
    for (const char* file : {"id3v23.mp3", "id3v24_v1.mp3", "tagged.flac", "tagged.m4a"}) {
        TTagList m(FixturePath(file), false, 0, 0);
        m.SetValues("TXXX;PERFORMER", "a \"quoted\", value");
        TMemoryStream record;
        m.SaveToCacheStream(record);
        // Bytes 20 to 22 of a record are the UTF-8 mark; the comma text starts at 23.
        EXPECT_EQ(record.Bytes().mid(20, 3), QByteArray("\xEF\xBB\xBF")) << file;
        EXPECT_FALSE(record.Bytes().endsWith("\r\n")) << file;
        record.SetPosition(0);
        auto back = TTagList::CreateFromCache(m.FileName, record, m.FileAgeAtRead, m.FileSize);
        EXPECT_TRUE(back->FromCache) << file;
        EXPECT_EQ(back->Kind, m.Kind) << file;
        EXPECT_EQ(back->PlayLength, m.PlayLength) << file;
        // Line breaks come back as CR LF, as the model holds them.
        QStringList a = m.ToQStringList().replaceInStrings(QRegularExpression("\r?\n"), "\r\n");
        QStringList b = back->ToQStringList();
        a.sort();
        b.sort();
        EXPECT_EQ(a.join('|').toStdString(), b.join('|').toStdString()) << file;
    }
    // Ten bytes are shorter than the 23-byte head.
    TMemoryStream tooShort(QByteArray(10, '\0'));
    auto fallback = TTagList::CreateFromCache(FixturePath("tagged.flac"), tooShort, 0, 0);
    EXPECT_FALSE(fallback->FromCache);   // unusable record: the file is read instead
    EXPECT_EQ(fallback->Values("TIT2"), "Fixture Title");
}

TEST_F(ReadTags, CacheRecordsHoldLineBreaksAsCrLf)
{
    // Written: a lone LF or CR inside a value is stored as CR LF.
    TTagList m;
    m.Kind = 2;
    m.Add("COMM=one\ntwo\rthree\r\nfour");
    TMemoryStream record;
    m.SaveToCacheStream(record);
    // Everything after the head is one quoted item holding the whole line.
    EXPECT_EQ(record.Bytes().mid(23), QByteArray("\"COMM=one\r\ntwo\r\nthree\r\nfour\""));
    // Read: a record from elsewhere with lone line breaks gives CR LF too.
    QByteArray bytes = record.Bytes().left(23) + "\"COMM=a\nb\rc\",\"USLT=d\r\ne\"";
    TMemoryStream stream(bytes);
    auto back = TTagList::CreateFromCache(FixturePath("tagged.flac"), stream, 0, 0);
    ASSERT_TRUE(back->FromCache);
    EXPECT_EQ(back->Values("COMM"), "a\r\nb\r\nc");
    EXPECT_EQ(back->Values("USLT"), "d\r\ne");
}

TEST_F(ReadTags, CacheRecordTextReadsAsCommaText)
{
    // The record's text is read as comma text straight from its UTF-8 bytes;
    // each case gives the lines comma text gives for the decoded text.
    struct Case { QByteArray text; QStringList lines; };
    const Case cases[] = {
        {"A=1,B=2", {"A=1", "B=2"}},
        {"  A=1 ,  B=2  ", {"A=1", "B=2"}},                                  // blanks around items
        {"A=x y", {"A=x", "y"}},                                             // a blank ends an unquoted item
        {"\"A=x y\",\"B=say \"\"hi\"\"\"", {"A=x y", "B=say \"hi\""}},   // quotes, doubled quotes
        {"\"A=\"\"\",B", {"A=\"", "B"}},
        {"\"A=ab\"cd,E", {"A=ab", "cd", "E"}},                                 // text after a closing quote
        {"A=1,,B=2,", {"A=1", "", "B=2", ""}},                               // empty items, trailing comma
        {"\"\",A", {"", "A"}},
        {"\"A=open", {"A=open"}},                                             // unclosed quote
        {QByteArray("A=1\0,B=2", 8), {"A=1"}},                                              // the text ends at a NUL
        {"\"A=a\nb\rc\r\nd\"", {"A=a\r\nb\r\nc\r\nd"}},                     // line breaks as CR LF
        {"\"A=x\r\"\"\ny\"", {"A=x\r\n\"\r\ny"}},
        {"A=\xC3\xA9t\xC3\xA9,\"B=\xE6\x97\xA5 \xE6\x9C\xAC\"", {"A=\u00E9t\u00E9", "B=\u65E5 \u672C"}},
        {"A=1,\"\xEF\xBB\xBF" "B\",\xEF\xBB\xBF" "C", {"A=1", QChar(0xFEFF) + QString("B"), QChar(0xFEFF) + QString("C")}},  // a mark inside stays
        {"\xEF\xBB\xBF" "A=1", {"A=1"}},                                      // a second mark at the start goes
    };
    // The head comes from saving an empty model of kind 2, so each case's text is read after a
    // head that was actually written.
    const QByteArray head = [] {
        TTagList m;
        m.Kind = 2;
        TMemoryStream s;
        m.SaveToCacheStream(s);
        return s.Bytes().left(23);
    }();
    for (const auto& c : cases) {
        TMemoryStream stream(head + c.text);
        auto back = TTagList::CreateFromCache(FixturePath("tagged.flac"), stream, 0, 0);
        ASSERT_TRUE(back->FromCache) << c.text.toStdString();
        // The model may hold more lines than the record gives, so only the leading c.lines.size()
        // lines are compared.
        ASSERT_GE(back->Count(), c.lines.size()) << c.text.toStdString();
        EXPECT_EQ(back->ToQStringList().mid(0, c.lines.size()), c.lines) << c.text.toStdString();
        // The same lines as the string list's own comma text reader gives.
        TStringList reference;
        QString decoded = QString::fromUtf8(c.text);
        // Line breaks are normalised as the cache reader does: CR LF to LF first, then lone CR to
        // LF, then every LF to CR LF. For example "a\rb\r\nc" becomes "a\nb\nc" and then
        // "a\r\nb\r\nc", so no CR is doubled.
        decoded.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
        reference.SetCommaText(decoded);
        // Checking the reference against the same table keeps the expected lines tied to
        // SetCommaText's own parsing.
        EXPECT_EQ(reference.ToQStringList(), c.lines) << c.text.toStdString();
    }
}

TEST_F(ReadTags, ReloadKeepsPendingEditsIncludingEmptiedValues)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("id3v23.mp3", dir.path());
    TTagList m(path, false, 0, 0);
    QString title = "Edited";
    // SetTagValue takes a non-const QString reference, hence the named locals.
    ASSERT_TRUE(m.SetTagValue("TIT2", title));
    QString none;
    ASSERT_TRUE(m.SetTagValue("TALB", none));
    // The file is read again while TIT2 and the emptied TALB are still pending.
    ASSERT_TRUE(m.ReloadKeepingEdits(false));
    EXPECT_EQ(m.Values("TIT2"), "Edited");
    EXPECT_EQ(m.IndexOfName("TALB"), -1);      // the emptied album is not brought back
    EXPECT_EQ(m.Values("TPE1"), "Fixture Artist");
    EXPECT_EQ(m.EditFlags.load(), int(TagEdited));
}

#include "model/mediainfo.h"

TEST_F(ReadTags, MediaInformationWhenTheLibraryIsThereAndNotWhenItIsOff)
{
    // When the library cannot be loaded, the test is skipped instead of failing.
    StartMediaInfo();
    if (!MediaInfoLoaded()) GTEST_SKIP() << "no media-information library";
    TTagList m;
    ASSERT_TRUE(ReadMediaInfo(m, FixturePath("tagged.m4a")));
    EXPECT_TRUE(m.Values("Codec_Info").startsWith("AAC"));   // audio only: no video part
    TTagList withOptionOff(FixturePath("tagged.m4a"), false, 0, 0);   // "UseMediaInfo" is off by default
    EXPECT_FALSE(withOptionOff.Values("Codec_Info").startsWith("AAC"));
    // After shutdown the library is unloaded, so the same read now fails.
    ShutdownTagIO();
    EXPECT_FALSE(MediaInfoLoaded());
    EXPECT_FALSE(ReadMediaInfo(m, FixturePath("tagged.m4a")));
}
