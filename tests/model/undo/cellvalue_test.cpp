/*
 * Tests how a typed cell value is checked, normalized and stored with an undo item, through the
 * fixture's Edit helper and the free functions PrepareCellValue and RelatedColumnKeys. A table of
 * cases runs each value on a fresh file. An accepted case must store the expected text, keep any
 * related key in step and add one undo item. A refused case must return false with a message,
 * leave the edit flags at zero and leave the undo list unchanged. The other tests cover refused
 * and equal edits, files flagged BeingWritten, and the trimming, length cut and rating conversion
 * done by PrepareCellValue.
 */
#include "model/frames/tagframe.h"
#include "undoenv.h"

namespace {

// One row of the store table: Kind goes to AddFile and Value is typed under Key. A null Stored
// means Edit must refuse the value.
struct StoreCase {
    const char* Name;
    quint16 Kind;
    const char* Key;
    const char* Value;
    const char* Stored;        // value under Key afterwards (nullptr: refused, unchanged)
    const char* RelatedKey;    // a related frame kept in step, or nullptr
    // Expected text under RelatedKey, read only when RelatedKey is set.
    const char* RelatedValue;
};

// Each case gets its own file starting with File_Name=old, File_Dir=/music and a creation time, so
// no case sees another's values. For example, " 1/2 " under TPOS is expected back as "1/2", so
// outer blanks are dropped before storing.
const StoreCase kCases[] = {
    {"track with total", 0x0301, "TRCK", "3/12", "3/12", nullptr, nullptr},
    {"disc with total", 0x0301, "TPOS", " 1/2 ", "1/2", nullptr, nullptr},
    {"mp4 track beyond 16 bits", 4, "TRCK", "70000", nullptr, nullptr, nullptr},
    {"mp4 track that is no number", 4, "TRCK", "A1", nullptr, nullptr, nullptr},
    {"mp4 disc", 4, "TPOS", "2/3", "2/3", nullptr, nullptr},
    {"time stamp with slashes", 0x0301, "TDRC", "2020/05/01 10:20", "2020-05-01T10:20", "TYER", "2020"},
    {"time stamp parts of v2.3", 0x0301, "TDRC", "2019-03-25T10:20", "2019-03-25T10:20", "TDAT", "2503"},
    {"year that is no year", 0x0301, "TYER", "20x0", nullptr, nullptr, nullptr},
    {"year rebuilds the stamp", 0x0301, "TYER", "1999", "1999", "TDRC", "1999"},
    {"day that does not exist", 0x0301, "TDAT", "3102", nullptr, nullptr, nullptr},
    {"hour out of range", 0x0301, "TIME", "2400", nullptr, nullptr, nullptr},
    {"month 13", 0x0401, "TDRC", "2020-13-01", nullptr, nullptr, nullptr},
    {"flac date as typed", 0x0002, "TDRC", "ca. 1965", "ca. 1965", nullptr, nullptr},
    {"mp4 date as typed", 0x0004, "TDRC", "2020/05/01", "2020/05/01", nullptr, nullptr},
    {"original year", 0x0301, "TORY", "1975", "1975", "TDOR", "1975-01-01"},
    {"people list one-line form", 0x0401, "TIPL", "producer:X;engineer:Y", "producer=X\r\nengineer=Y", "IPLS",
     "producer=X\r\nengineer=Y"},
    {"rating out of range", 0x0301, "POPM", "300", nullptr, nullptr, nullptr},
    {"file name with a folder", 0x0301, "File_Name", "x/y", nullptr, nullptr, nullptr},
    {"file name that climbs", 0x0301, "File_Name", "..", nullptr, nullptr, nullptr},
    {"file name", 0x0301, "File_Name", "new name", "new name", nullptr, nullptr},
    {"empty file name", 0x0301, "File_Name", " ", nullptr, nullptr, nullptr},
    {"folder that climbs", 0x0301, "File_Dir", "/music/../etc", nullptr, nullptr, nullptr},
    {"relative folder", 0x0301, "File_Dir", "music/x", nullptr, nullptr, nullptr},
    {"folder", 0x0301, "File_Dir", "/music/new", "/music/new", nullptr, nullptr},
    {"modification time", 0x0301, "STAT_MTIME", "2021/05/01 10:00:00", "2021/05/01 10:00:00", nullptr, nullptr},
    {"modification time that is no time", 0x0301, "STAT_MTIME", "yesterday", nullptr, nullptr, nullptr},
    {"creation time", 0x0301, "STAT_CTIME", "2021/05/01 10:00:00", nullptr, nullptr, nullptr},
};

} // namespace

TEST_F(UndoTest, EachKindOfColumnStoresWithItsSideEffectsOrIsRefusedWithAMessage)
{
    // EditMTIME makes the modification-time cases storable; the STAT_CTIME case is still expected
    // to be refused.
    SetOptions([](TOptions& o) { o.EditMTIME = true; });
    for (const StoreCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        // files.size() numbers the names, giving 0.mp3, 1.mp3 and so on, so each case adds a
        // distinct node.
        TTreeNode* n = AddFile(QStringLiteral("%1.mp3").arg(files.size()), c.Kind,
                               {"File_Name=old", "File_Dir=/music", "STAT_CTIME=2020/01/01 00:00:00"});
        // Size before the edit, so a store can be checked as exactly one new item and a refusal as
        // none.
        const size_t before = store.UndoList().size();
        QString message;
        const bool ok = Edit(n, c.Key, QString::fromUtf8(c.Value), &message);
        if (!c.Stored) {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(message.isEmpty());
            // A refusal must not mark the file as edited.
            EXPECT_EQ(M(n).EditFlags.load(), 0);
            EXPECT_EQ(store.UndoList().size(), before);
            continue;
        }
        EXPECT_TRUE(ok) << message.toStdString();
        EXPECT_EQ(M(n).Values(c.Key), QString::fromUtf8(c.Stored));
        if (c.RelatedKey) {
            EXPECT_EQ(M(n).Values(c.RelatedKey), QString::fromUtf8(c.RelatedValue));
        }
        EXPECT_EQ(store.UndoList().size(), before + 1);
    }
}

TEST_F(UndoTest, UndoAfterARefusedEditTakesBackThePreviousRealEdit)
{
    TTreeNode* n = AddFile("a.mp3", 0x0301, {"TYER=1990", "TIT2=t"});
    ASSERT_TRUE(Edit(n, "TIT2", "t2"));
    // Closes the group holding the TIT2 edit, so one grouped undo later takes back exactly that
    // edit.
    store.EndUndoGroup();
    EXPECT_FALSE(Edit(n, "TYER", "abcd"));
    EXPECT_FALSE(Edit(n, "TIT2", "t2"));   // an equal value is no change and no item
    store.EndUndoGroup();
    // The refused and equal edits pushed nothing, so this undo reaches the TIT2 change and empties
    // the list.
    ASSERT_EQ(Undo(), TStepResult::Done);
    EXPECT_EQ(M(n).Values("TIT2"), "t");
    EXPECT_EQ(M(n).Values("TYER"), "1990");
    EXPECT_FALSE(store.CanUndo());
}

TEST_F(UndoTest, NothingIsStoredWhileTheFileIsSaved)
{
    TTreeNode* n = AddFile("a.mp3", 0x0301, {"TIT2=t"});
    // While this flag is set, Edit must refuse with a message and change nothing.
    M(n).SetEditFlag(BeingWritten);
    QString message;
    EXPECT_FALSE(Edit(n, "TIT2", "x", &message));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(M(n).Values("TIT2"), "t");
    EXPECT_FALSE(store.CanUndo());
    // A null tag list is refused as well.
    EXPECT_FALSE(StoreTagValueWithUndo(store, nullptr, Frame("TIT2"), "x"));
}

TEST_F(UndoTest, TypedValuesAreTrimmedCutAndConverted)
{
    TTreeNode* mp4 = AddFile("a.m4a", 4);
    TTreeNode* mp3 = AddFile("b.mp3", 0x0301, {"TCON=(17)"});
    TOptions o = *CurrentOptions();
    // Only the outer spaces are trimmed; the leading tab stays.
    EXPECT_EQ(PrepareCellValue(*Frame("TIT2"), M(mp3), "  \tx  ", o), "\tx");   // only blanks go
    const QString longText = QString(254, 'a') + QString::fromUtf8("😀") + "tail";
    // The file added with kind 4 cuts text to 255 UTF-16 units.
    EXPECT_EQ(PrepareCellValue(*Frame("TIT2"), M(mp4), QString(300, 'b'), o).size(), 255);
    // The emoji is a surrogate pair at units 254 and 255. Cutting at 255 would split it, so the
    // whole character goes and 254 a's remain.
    EXPECT_EQ(PrepareCellValue(*Frame("TIT2"), M(mp4), longText, o), QString(254, 'a'));   // no half character
    // The other file keeps all 300 characters.
    EXPECT_EQ(PrepareCellValue(*Frame("TIT2"), M(mp3), QString(300, 'b'), o).size(), 300);
    o.POPMedit = 1;
    const QString threeStars = QString(3, QChar(0x2605)) + QString(2, QChar(0x2606));
    // With POPMedit set, star text becomes a number: three filled and two empty stars give 128.
    EXPECT_EQ(PrepareCellValue(*Frame("POPM"), M(mp3), threeStars, o), "128");
    EXPECT_EQ(PrepareCellValue(*Frame("POPM"), M(mp3), "200", o), "200");
    // A plain number passes as typed, and -5 comes out as 0.
    EXPECT_EQ(PrepareCellValue(*Frame("POPM"), M(mp3), "-5", o), "0");
    o.POPMedit = 0;
    // With POPMedit 0, star text is kept as typed.
    EXPECT_EQ(PrepareCellValue(*Frame("POPM"), M(mp3), threeStars, o), threeStars);
    EXPECT_EQ(RelatedColumnKeys("TDRC"), (QStringList{"TYER", "TDAT", "TIME"}));
}
