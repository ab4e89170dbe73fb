#include "model/filekind.h"
#include "model/support/modelenv.h"
#include "model/taglist.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>

class SetValue : public ModelTest {
protected:
    TTagList m;
    bool set(const char* key, QString value) { return m.SetTagValue(key, value); }
};

TEST_F(SetValue, StoresOnlyChangesAndMarksThem)
{
    m.FileName = "/music/a.fla";
    m.Kind = 2;
    m.Add("TIT2=x");
    EXPECT_FALSE(set("TIT2", "x"));
    EXPECT_EQ(m.EditFlags.load(), 0);
    EXPECT_FALSE(set("TPE1", ""));
    EXPECT_TRUE(set("TIT2", "  y  "));
    EXPECT_EQ(m.Values("TIT2"), "y");
    EXPECT_EQ(m.EditFlags.load(), int(TagEdited));
    QString ext = "flac";
    EXPECT_TRUE(m.SetTagValue("File_Ext", ext));
    EXPECT_EQ(ext, ".flac");
    EXPECT_TRUE(m.EditFlags.load() & FileNameEdited);
    EXPECT_FALSE(set("File_Ext", "m4a"));   // would make the FLAC file an MP4 file
    EXPECT_FALSE(set("File_Name", "   "));
    EXPECT_FALSE(set("File_Dir", ""));
    m.EditFlags = BeingWritten;
    QString untouched = "  z ";
    EXPECT_FALSE(m.SetTagValue("TIT2", untouched));
    EXPECT_EQ(untouched, "  z ");   // not even trimmed while being written
}

TEST_F(SetValue, RelatedFramesFollowAndPeopleListsNormalise)
{
    m.Kind = 0x0301;
    EXPECT_TRUE(set("TYER", "2019"));
    EXPECT_TRUE(set("TDAT", "2503"));
    EXPECT_EQ(m.Values("TDRC"), "2019-03-25");
    EXPECT_TRUE(set("TORY", "1975"));
    EXPECT_EQ(m.Values("TDOR"), "1975-01-01");
    EXPECT_TRUE(set("TIPL", "producer:X;engineer:Y"));
    EXPECT_EQ(m.Values("TIPL"), "producer=X\r\nengineer=Y");
    EXPECT_EQ(m.Values("IPLS"), "producer=X\r\nengineer=Y");
    EXPECT_TRUE(set("TIPL", "guitar=A\r\nguitar=B"));
    EXPECT_EQ(m.Values("TIPL"), "guitar=A,B");
    EXPECT_TRUE(set("TIPL", "producer:X"));   // no pair recognised: the list is cleared
    EXPECT_EQ(m.IndexOfName("TIPL"), -1);
    EXPECT_EQ(m.IndexOfName("IPLS"), -1);     // and stays cleared in both forms
}

TEST_F(SetValue, KeepingTheModificationTimeMarksEveryChange)
{
    SetOptions([](TOptions& o) {
        o.EditMTIME = true;
        o.MTIMEnochange = true;
    });
    m.Kind = 0x0301;
    EXPECT_TRUE(set("TIT2", "a"));
    EXPECT_TRUE(m.EditFlags.load() & MTimeEdited);
}

TEST_F(SetValue, AModificationTimeThatIsNoTimeIsRefused)
{
    m.Kind = 0x0301;
    for (const char* wrong : {"tomorrow", "", "2020/13/45 10:00:00"}) {
        EXPECT_FALSE(set("STAT_MTIME", wrong)) << wrong;
        EXPECT_EQ(m.EditFlags.load(), 0) << wrong;
        EXPECT_EQ(m.IndexOfName("STAT_MTIME"), -1) << wrong;
    }
    EXPECT_TRUE(set("STAT_MTIME", "2020-01-02T03:04:05"));
    EXPECT_TRUE(m.EditFlags.load() & MTimeEdited);
}

TEST_F(SetValue, FileKindsByExtensionAndContent)
{
    QTemporaryDir dir;
    struct Case { const char* name; bool content; quint16 kind; };
    const QString mp3 = CopyFixture("id3v24_v1.mp3", dir.path());
    QFile::copy(mp3, dir.filePath("tagged.mp4"));   // an ID3v2.4 file named .mp4: content wins
    CopyFixture("tagged.flac", dir.path());
    CopyFixture("tagged.m4a", dir.path());
    CopyFixture("plain.mp3", dir.path());
    WriteAll(dir.filePath("tagged.cue"), "FILE \"tagged.flac\" WAVE\r\n");
    WriteAll(dir.filePath("sheet.cue"), "FILE \"x.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n");
    WriteAll(dir.filePath("notes.txt"), "hello");
    const Case cases[] = {
        {"id3v24_v1.mp3", true, fkID3v24}, {"plain.mp3", true, fkID3v23}, {"tagged.mp4", true, fkID3v24},
        {"tagged.mp4", false, fkMP4}, {"tagged.flac", true, fkFLAC}, {"tagged.m4a", true, fkMP4},
        {"sheet.cue", true, fkCueSheet}, {"notes.txt", true, fkNone}, {"tagged.cue", false, fkFLAC},
    };
    for (const auto& c : cases) {
        QString path = dir.filePath(c.name);
        EXPECT_EQ(DetectFileKind(path, c.content), c.kind) << c.name;
    }
    QString cue = dir.filePath("tagged.cue");
    EXPECT_EQ(DetectFileKind(cue, true), fkFLAC);
    EXPECT_EQ(cue, dir.filePath("tagged.flac"));   // the FLAC file stands for its cue sheet
    // A sheet that cannot be read is no sheet: the detection answers 0, it does not raise.
    QDir(dir.path()).mkpath("folder.cue");
    QString unreadable = dir.filePath("folder.cue");
    EXPECT_EQ(DetectFileKind(unreadable, true), fkNone);
    QString gated = dir.filePath("plain.mp3");
    EXPECT_EQ(DetectFileKind(gated, true, {"flac|fla"}), fkNone);   // outside the extension list
}

// The extension list decides before the content: masks of plain characters
// and "?" are matched against the name's end, others as full masks; the
// letters compare without case; a changed list takes effect at once.
TEST_F(SetValue, TheExtensionListGatesFileKinds)
{
    QTemporaryDir dir;
    const QString source = CopyFixture("id3v24_v1.mp3", dir.path());
    const struct { const char* name; QStringList lines; bool passes; } cases[] = {
        {"a.MP3", {"mp3"}, true},
        {"b.m4b", {"mp4", "m4?"}, true},
        {"c.m4", {"m4?"}, false},
        {"d.flac.bak", {"flac|fla"}, false},
        {"e.fla", {" flac|fla "}, true},
        {"f.ogg", {"o[gq]g"}, true},
        {"g.ogx", {".og*"}, true},
        {"h.mp3", {"", "cue"}, false},
        {"i.\u00c4", {"\u00e4"}, true},
        {"j.mp3", {"cue"}, false},   // the same file as a.MP3's content, under a list without mp3
    };
    for (const auto& c : cases) {
        QString path = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(QFile::copy(source, path)) << c.name;
        EXPECT_EQ(DetectFileKind(path, true, c.lines), c.passes ? fkID3v24 : fkNone) << c.name;
    }
}
