/*
 * Tests the cell search and replace model against an in-memory table: the sorted key range a
 * search walks, where a step starts for each start mode and direction, the wrap-around walk and
 * the order it visits cells, the match flags taken from the dialog options, and replacing text in
 * one cell or across the range. FakeCells records each cell read and each store. A test can
 * therefore check which cells were touched and in what order, not only the result. Keys are row
 * times 1000 plus column, so column 2 of row 1 is 1002, as the ReplaceInCell test relies on.
 */
#include "model/findreplace/findreplace.h"
#include "model/table/cellkeys.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// A table in memory: texts by cell key, cells that refuse replacing, and
// stores that refuse.
struct FakeCells : TFindCells {
    // Cells missing here read as an empty string through QHash::value, so only cells a test fills
    // can match a non-empty pattern.
    QHash<int, QString> Texts;
    QSet<int> Locked;        // CanReplace false
    QSet<int> Refusing;      // Store false
    QList<int> Visited;      // keys whose text was read, in order
    // Keys written by a successful Store, in order. Refused stores never appear here, which lets a
    // test tell a skipped cell from a failed one.
    QList<int> Stored;

    QString ShownText(int col, int row) override
    {
        // Recorded before the lookup, so an empty cell still counts as visited and the walk order
        // can be checked over blank cells.
        Visited.append(MakeCellKey(col, row));
        return Texts.value(MakeCellKey(col, row));
    }
    bool CanReplace(int col, int row) override { return !Locked.contains(MakeCellKey(col, row)); }
    bool Store(int col, int row, const QString& text) override
    {
        const int key = MakeCellKey(col, row);
        // A refused store changes neither the text nor Stored and returns false, which ReplaceAll
        // must not count as a replacement.
        if (Refusing.contains(key)) return false;
        Texts[key] = text;
        Stored.append(key);
        return true;
    }
};

// Builds a range through Assign, which sorts its keys and drops duplicates, as the second test
// shows.
TSearchRange rangeOf(QList<int> keys)
{
    TSearchRange r;
    r.Assign(std::move(keys));
    return r;
}

// ---------------------------------------------------------------- the range

TEST(SearchRange, WholeTableAnswersLikeTheListOfEveryCell)
{
    TSearchRange whole, list;
    whole.FillAll(2, 5, 1, 4);   // columns 2..4, rows 1..3
    QList<int> keys;
    // The same nine keys built by hand, row by row with the column loop inside, which is the
    // sorted order of row-times-1000 keys.
    for (int r = 1; r < 4; ++r)
        for (int c = 2; c < 5; ++c) keys.append(MakeCellKey(c, r));
    list.Assign(keys);
    ASSERT_EQ(whole.Count(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(whole.KeyAt(i), list.KeyAt(i)) << i;
    // Every key from before the first row to after the last, columns inside and outside.
    for (int r = 0; r <= 5; ++r)
        for (int c = 0; c <= 7; ++c) {
            const int key = MakeCellKey(c, r);
            // Probing columns 0..7 and rows 0..5 reaches keys before, inside, beside and after the
            // 3-by-3 block. The whole-table range must answer IndexOf and UpperBound exactly as
            // the explicit list does.
            EXPECT_EQ(whole.IndexOf(key), list.IndexOf(key)) << c << "," << r;
            EXPECT_EQ(whole.UpperBound(key), list.UpperBound(key)) << c << "," << r;
        }
    // A key below every cell is not in the range, so the result is -1.
    EXPECT_EQ(whole.IndexOf(-999999), -1);
}

TEST(SearchRange, AssignSortsAndEmptyTablesGiveAnEmptyRange)
{
    // 1002 appears twice and is kept once. Sorted, the range is {1002, 2002, 2003}, so index 2 is
    // 2003.
    TSearchRange r = rangeOf({2003, 1002, 2002, 1002});
    EXPECT_EQ(r.Count(), 3);
    EXPECT_EQ(r.KeyAt(0), 1002);
    EXPECT_EQ(r.KeyAt(2), 2003);
    // The end column of FillAll is exclusive, so equal start and end columns leave no key,
    // whatever the rows.
    r.FillAll(2, 2, 1, 10);   // no data column
    EXPECT_TRUE(r.IsEmpty());
    // Clear on a range that is already empty keeps it empty.
    r.Clear();
    EXPECT_TRUE(r.IsEmpty());
}

// ---------------------------------------------------------------- where a step starts

struct StartCase {
    const char* Name;
    TFindStart Start;
    int StartKey;
    int Step;
    int Expected;   // index into the range {1003, 1005, 2002, 2004, 3003}
};

// Range indexes: 0=1003, 1=1005, 2=2002, 3=2004, 4=3003. fsRangeStart gives 0 in either direction.
// fsSavedCell gives the saved key's index, or the next key above it when the key is absent: 2003
// gives 3, and a key before the range gives 0. fsNextCell steps from the key and wraps only from a
// key inside the range: 3003 forward gives 0 and 1003 backward gives 4, while keys before or after
// the range stay at 0 and 4.
const StartCase kStarts[] = {
    {"range start, forward", fsRangeStart, 2004, 1, 0},
    {"range start, also backward", fsRangeStart, 2004, -1, 0},
    {"saved cell in the range is examined first", fsSavedCell, 2002, 1, 2},
    {"saved cell, backward too", fsSavedCell, 2002, -1, 2},
    {"next cell forward", fsNextCell, 2002, 1, 3},
    {"next cell backward", fsNextCell, 2002, -1, 1},
    {"forward from the last wraps to the first", fsNextCell, 3003, 1, 0},
    {"backward from the first wraps to the last", fsNextCell, 1003, -1, 4},
    {"before the range, forward: first", fsNextCell, 1002, 1, 0},
    {"before the range, backward: first as well", fsNextCell, 1002, -1, 0},
    {"after the range, forward: last as well", fsNextCell, 3004, 1, 4},
    {"after the range, backward: last", fsNextCell, 3004, -1, 4},
    {"between cells, forward: the one behind", fsNextCell, 1010, 1, 2},
    {"between cells, backward: the one before", fsNextCell, 1010, -1, 1},
    {"between cells of one row", fsSavedCell, 2003, 1, 3},
    {"no remembered cell (0, 0)", fsSavedCell, 0, 1, 0},
    {"no remembered cell (-999, -999)", fsSavedCell, MakeCellKey(-999, -999), -1, 0},
};

class FindStartIndexTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(FindStartIndexTest, StartsWhereTheDirectionLeads)
{
    const StartCase& c = GetParam();
    EXPECT_EQ(FindStartIndex(rangeOf({1003, 1005, 2002, 2004, 3003}), c.Start, c.StartKey, c.Step), c.Expected);
}

// Test names may hold only letters, digits and underscores, so every other character of a case
// name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Table, FindStartIndexTest, ::testing::ValuesIn(kStarts),
                         [](const auto& info) {
                             std::string n = info.param.Name;
                             // The unsigned char cast keeps isalnum defined for bytes above 127.
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(FindStartIndex, EmptyRangeHasNoStart)
{
    // Without keys there is no index to start at, whatever the start mode.
    EXPECT_EQ(FindStartIndex(TSearchRange(), fsNextCell, 1002, 1), -1);
    EXPECT_EQ(FindStartIndex(TSearchRange(), fsRangeStart, 1002, 1), -1);
}

// ---------------------------------------------------------------- the walk

struct WalkCase {
    const char* Name;
    TFindStart Start;
    int CurrentKey;
    int Step;
    QList<int> Matching;    // cells holding "x"
    int Found;              // -1: none
    QList<int> Visited;     // the order of the cells tested
};

// Range: the six cells of columns 2..3, rows 1..3.
const QList<WalkCase> kWalks = {
    {"forward from the current cell's successor", fsNextCell, 1003, 1, {3002}, 3002, {2002, 2003, 3002}},
    {"backward wraps past the first cell", fsNextCell, 2002, -1, {3003}, 3003, {1003, 1002, 3003}},
    {"forward wraps past the last cell", fsNextCell, 3002, 1, {1002}, 1002, {3003, 1002}},
    {"the only match is the current cell: examined last", fsNextCell, 2003, 1, {2003}, 2003,
     {3002, 3003, 1002, 1003, 2002, 2003}},
    {"nothing matches: every cell once", fsNextCell, 2003, -1, {}, -1, {2002, 1003, 1002, 3003, 3002, 2003}},
    {"range start examines the first cell first, also going up", fsRangeStart, 3003, -1, {1002, 3002}, 1002,
     {1002}},
    {"saved cell examined first", fsSavedCell, 2003, 1, {2003, 3002}, 2003, {2003}},
};

// The range is {1002, 1003, 2002, 2003, 3002, 3003}. A step tests cells from its start index in
// the step's direction and wraps once: forward from 1003 it reads 2002 and 2003, then finds 3002.
// With fsNextCell the current cell is tested last, after the wrap. A lone match there is still
// found, and a search with no match reads each of the six cells exactly once.
TEST(FindStep, WalksTheRangeInOrderAndWrapsOnce)
{
    for (const WalkCase& c : kWalks) {
        SCOPED_TRACE(c.Name);
        FakeCells cells;
        for (int key : c.Matching) cells.Texts[key] = QStringLiteral("x");
        TFindReplace f;
        // Columns 2..3 and rows 1..3, because the end values are exclusive.
        f.Range.FillAll(2, 4, 1, 4);
        f.FindStart = c.Start;
        const int found = f.FindStep(cells, QStringLiteral("x"), rfMultiLine, c.Step, c.CurrentKey, c.CurrentKey);
        EXPECT_EQ(found, c.Found);
        EXPECT_EQ(cells.Visited, c.Visited);
        // Whatever mode the step began in, it leaves FindStart at fsNextCell. A repeated search
        // then moves past the cell just found instead of finding it again.
        EXPECT_EQ(f.FindStart, fsNextCell);
    }
}

TEST(FindStep, SingleCellRangeExaminesItOnceEachStep)
{
    FakeCells cells;
    TFindReplace f;
    f.Range.Assign({2005});
    f.FindStart = fsNextCell;
    // With one key the wrap brings the walk straight back to that key, so the key is read once and
    // the step stops.
    EXPECT_EQ(f.FindStep(cells, QStringLiteral("x"), rfMultiLine, 1, 2005, 0), -1);
    EXPECT_EQ(cells.Visited, QList<int>{2005});
    cells.Texts[2005] = QStringLiteral("x");
    // Stepping backward from the same key finds it once the key holds the pattern.
    EXPECT_EQ(f.FindStep(cells, QStringLiteral("x"), rfMultiLine, -1, 2005, 0), 2005);
}

TEST(FindStep, EmptyRangeFindsNothingAndReadsNoCell)
{
    FakeCells cells;
    TFindReplace f;
    f.FindStart = fsNextCell;
    // The empty range gives no start index, so the step returns -1 before any ShownText call.
    EXPECT_EQ(f.FindStep(cells, QStringLiteral("x"), rfMultiLine, 1, 1002, 0), -1);
    EXPECT_TRUE(cells.Visited.isEmpty());
}

TEST(FindStep, ReplaceModePassesOverCellsThatCannotBeReplaced)
{
    FakeCells cells;
    cells.Texts[1002] = cells.Texts[1003] = QStringLiteral("x");
    cells.Locked.insert(1002);
    TFindReplace f;
    f.Range.Assign({1002, 1003});
    f.FindStart = fsRangeStart;
    // Mode 1 asks CanReplace for each candidate, so the matching but locked 1002 is passed over
    // and 1003 is returned. Mode 0 returns 1002 as the first match.
    f.Mode = 1;
    EXPECT_EQ(f.FindStep(cells, QStringLiteral("x"), rfMultiLine, 1, 1002, 0), 1003);
    f.Mode = 0;
    // Set again because the previous step left FindStart at fsNextCell, which would start the walk
    // at 1003.
    f.FindStart = fsRangeStart;
    EXPECT_EQ(f.FindStep(cells, QStringLiteral("x"), rfMultiLine, 1, 1002, 0), 1002);
}

TEST(FindStep, MatchesTextsWithLineBreaksAndNeverAnEmptyPattern)
{
    // "^b" in multi-line mode finds the second line of "a CR LF b".
    EXPECT_TRUE(CellTextMatches(QStringLiteral("a\r\nb"), QStringLiteral("^b"), rfRegular | rfMultiLine));
    // An empty pattern never matches, even though every text contains the empty string.
    EXPECT_FALSE(CellTextMatches(QStringLiteral("abc"), QString(), rfMultiLine));
    // An invalid expression, here an unclosed group, matches nothing instead of failing.
    EXPECT_FALSE(CellTextMatches(QStringLiteral("abc"), QStringLiteral("("), rfRegular | rfMultiLine));
    EXPECT_TRUE(CellTextMatches(QStringLiteral("ABC"), QStringLiteral("b"), rfMultiLine));
    // Matching ignores case unless rfMatchCase is set.
    EXPECT_FALSE(CellTextMatches(QStringLiteral("ABC"), QStringLiteral("b"), rfMultiLine | rfMatchCase));
}

// ---------------------------------------------------------------- flags

TEST(FindFlags, KanaAndWidthCountOnlyWithRegularExpressions)
{
    TFindOptions o;
    // Default options already carry the multi-line flag.
    EXPECT_EQ(FindFlags(o), rfMultiLine);
    o.IgnoreKana = o.IgnoreZen = true;
    // The kana and width options count only together with Regular, so the flags do not change yet.
    EXPECT_EQ(FindFlags(o), rfMultiLine);
    o.Regular = true;
    EXPECT_EQ(FindFlags(o), rfMultiLine | rfRegular | rfIgnoreKana | rfIgnoreWidth);
    o.WholeWord = o.MatchCase = true;   // whole word stays set though its box is disabled
    EXPECT_EQ(FindFlags(o), 0x3F);
}

// ---------------------------------------------------------------- replacing

TEST(ReplaceAll, CountsReplacementsNotCellsAndSkipsCellsThatCannotChange)
{
    FakeCells cells;
    cells.Texts[1002] = QStringLiteral("aaa");
    cells.Texts[1003] = QStringLiteral("ab");
    cells.Texts[2002] = QStringLiteral("a locked");
    cells.Texts[2003] = QStringLiteral("a refused");
    cells.Locked.insert(2002);
    cells.Refusing.insert(2003);
    TFindReplace f;
    // Columns 2..3 and rows 1..2 give keys 1002, 1003, 2002 and 2003.
    f.Range.FillAll(2, 4, 1, 3);
    // The result counts matches, not cells: three in "aaa" plus one in "ab" make 4. The locked
    // cell is left out, and the refusing cell's failed store adds nothing.
    EXPECT_EQ(f.ReplaceAll(cells, QStringLiteral("a"), QStringLiteral("x"), rfMultiLine), 4);
    EXPECT_EQ(cells.Texts[1002], QStringLiteral("xxx"));
    EXPECT_EQ(cells.Texts[1003], QStringLiteral("xb"));
    EXPECT_EQ(cells.Texts[2002], QStringLiteral("a locked"));
    EXPECT_EQ(cells.Texts[2003], QStringLiteral("a refused"));
    // Only changed cells are stored, in key order. The locked cell is never stored and the
    // refusing cell's store failed.
    EXPECT_EQ(cells.Stored, (QList<int>{1002, 1003}));
}

TEST(ReplaceAll, RegularExpressionWithGroupsKeepsLineBreaksAsCrLf)
{
    FakeCells cells;
    cells.Texts[1002] = QStringLiteral("2020-01-02");
    cells.Texts[1003] = QStringLiteral("x 1999-12-31\r\ny 2001-02-03");
    cells.Texts[1004] = QStringLiteral("no date");
    TFindReplace f;
    f.Range.Assign({1002, 1003, 1004});
    // Groups may be written both as \\3 and as $1 in one replacement, so 2020-01-02 becomes
    // 02.01.2020.
    const int n = f.ReplaceAll(cells, QStringLiteral("(\\d+)-(\\d+)-(\\d+)"), QStringLiteral("\\3.\\2.$1"),
                               rfRegular | rfMultiLine);
    // Three dates in two cells. The CR LF between the two lines of 1003 is kept, and 1004, which
    // has no date, is not stored.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(cells.Texts[1002], QStringLiteral("02.01.2020"));
    EXPECT_EQ(cells.Texts[1003], QStringLiteral("x 31.12.1999\r\ny 03.02.2001"));
    EXPECT_EQ(cells.Stored, (QList<int>{1002, 1003}));
}

TEST(ReplaceInCell, NothingStoredWithoutAMatch)
{
    FakeCells cells;
    cells.Texts[1002] = QStringLiteral("abc");
    // With no match the call returns 0 and calls no Store.
    EXPECT_EQ(TFindReplace::ReplaceInCell(cells, 2, 1, QStringLiteral("z"), QStringLiteral("y"), rfMultiLine), 0);
    EXPECT_TRUE(cells.Stored.isEmpty());
    // The case-insensitive "B" matches "b": one replacement, and the cell is stored as "ayc".
    EXPECT_EQ(TFindReplace::ReplaceInCell(cells, 2, 1, QStringLiteral("B"), QStringLiteral("y"), rfMultiLine), 1);
    EXPECT_EQ(cells.Texts[1002], QStringLiteral("ayc"));
}

} // namespace
