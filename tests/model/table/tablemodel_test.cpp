// The headless rules of the tag table: cell keys and selection lists, display
// texts, sort keys and row order, album runs.
#include "model/support/modelenv.h"
#include "model/table/albumruns.h"
#include "model/table/cellkeys.h"
#include "model/table/displaytext.h"
#include "model/table/sortkeys.h"
#include "model/taglist.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <memory>

namespace {

QRect R(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); }

const TTagFrame& Frame(const char* id)
{
    const TTagFrame* f = FindTagFrameById(QLatin1String(id));
    EXPECT_NE(f, nullptr) << id;
    return *f;
}

std::unique_ptr<TTagList> Model(const QStringList& lines, qint32 playLength = 0)
{
    auto m = std::make_unique<TTagList>();
    m->Kind = 0x0301;
    m->PlayLength = playLength;
    for (const QString& l : lines) m->Add(l);
    return m;
}

// The File_Name values of the models in the order given.
QStringList Names(const std::vector<std::unique_ptr<TTagList>>& models, const QVector<int>& order)
{
    QStringList out;
    for (int i : order) out << models[size_t(i)]->Values(QStringLiteral("File_Name"));
    return out;
}

class TableModel : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        ModelTest::TearDown();
    }

    QVector<int> Sort(const std::vector<std::unique_ptr<TTagList>>& models, const char* primary,
                      const char* secondary = nullptr)
    {
        QVector<const TTagList*> list;
        for (const auto& m : models) list << m.get();
        TSortColumn p, s;
        if (primary) p.Frame = &Frame(primary);
        else p.StatusColumn = true;
        if (secondary) s.Frame = &Frame(secondary);
        else s.StatusColumn = true;
        return SortOrder(list, p, s, *CurrentOptions());
    }
};

} // namespace

TEST(CellKeys, KeysAndSelectionListsFromOverlappingRectangles)
{
    int col = 0, row = 0;
    SplitCellKey(MakeCellKey(5, 3), col, row);
    EXPECT_EQ(MakeCellKey(5, 3), 3005);
    EXPECT_EQ(col, 5);
    EXPECT_EQ(row, 3);
    SplitCellKey(MakeCellKey(999, 100000), col, row);
    EXPECT_EQ(col, 999);
    EXPECT_EQ(row, 100000);

    // The main selection over columns 4-5 and an extra one over 3-4: 4 once.
    const QList<QRect> rects{R(4, 2, 5, 3), R(3, 3, 4, 6)};
    EXPECT_EQ(ColsOfRects(rects, 2, 10), (QList<int>{3, 4, 5}));
    EXPECT_EQ(RowsOfRects(rects, 1, 5), (QList<int>{2, 3, 4, 5}));   // limited to the table's rows
    EXPECT_EQ(CellsOfRects(rects, 2, 10, 1, 4),
              (QList<int>{2004, 2005, 3003, 3004, 3005, 4003, 4004}));
    // Whole columns are selected bottom to top: the edges count either way.
    EXPECT_EQ(RowsOfRects({R(5, 4, 5, 1)}, 1, 10), (QList<int>{1, 2, 3, 4}));
    EXPECT_TRUE(CellInRects(rects, 3, 6));
    EXPECT_FALSE(CellInRects(rects, 5, 4));
    EXPECT_TRUE(RowInRects(rects, 6));
    EXPECT_FALSE(ColInRects(rects, 6));
}

TEST(CellKeys, EverySelectedCellOfALargeTableOnce)
{
    // Select-all of 100,000 rows x 30 columns plus a rectangle inside it.
    const QList<int> cells = CellsOfRects({R(2, 1, 31, 100000), R(5, 10, 8, 20)}, 2, 31, 1, 100000);
    ASSERT_EQ(cells.size(), 3000000);
    EXPECT_EQ(cells.first(), MakeCellKey(2, 1));
    EXPECT_EQ(cells.last(), MakeCellKey(31, 100000));
    EXPECT_TRUE(std::is_sorted(cells.begin(), cells.end()));
}

TEST_F(TableModel, DisplayTexts)
{
    struct Case {
        const char* frame;
        QString stored;
        QString shown;
        std::function<void(TOptions&)> options;
    };
    const QString stars4 = QString(4, QChar(0x2605)) + QChar(0x2606);
    const QList<Case> cases = {
        {"File_Size", "1234567", "1,234,567", {}},
        {"Tag_Size", "abc", "0", {}},
        {"TCON", "(17)", "Rock", {}},
        {"TCON", "(17)\nx", "(17)\nx", {}},                              // a line feed: left as it is
        {"TCON", "(17)", "(17)", [](TOptions& o) { o.UseGenreNumColor = false; }},
        {"POPM", "200", stars4, [](TOptions& o) { o.POPMedit = 1; }},
        {"POPM", "0", "0", [](TOptions& o) { o.POPMedit = 1; }},
        {"POPM", "200", "200", {}},
        {"File_Dir", "/music/a/", "/music/a", {}},
        {"File_Dir", "/", "/", {}},                                       // the root keeps its separator
        {"File_Dir", "/music/a", "/music/a", {}},                         // nothing but a separator is dropped
        {"TIT2", QString("One") + QChar(0x23CE) + "Two", QString("One") + QChar(0x23CE) + "Two", {}},
    };
    for (const Case& c : cases) {
        TOptions o;
        if (c.options) c.options(o);
        EXPECT_EQ(CellDisplayText(Frame(c.frame), c.stored, o, false), c.shown) << c.frame << " " << c.stored.toStdString();
    }
    // Hints show the stored genre below its name.
    EXPECT_EQ(CellDisplayText(Frame("TCON"), "(17)", TOptions(), true), "Rock\n(17)");
}

TEST_F(TableModel, AlignmentAndHidingBySortColumn)
{
    EXPECT_TRUE(IsRightAlignedValue(Frame("TRCK"), "3"));
    EXPECT_TRUE(IsRightAlignedValue(Frame("File_Sec"), "3:00"));
    EXPECT_TRUE(IsRightAlignedValue(Frame("POPM"), "200"));
    EXPECT_FALSE(IsRightAlignedValue(Frame("POPM"), QString(4, QChar(0x2605))));
    EXPECT_FALSE(IsRightAlignedValue(Frame("TIT2"), "200"));

    const TOptions on;
    EXPECT_TRUE(IsCommonValueHidingFrame(&Frame("TALB"), on));
    EXPECT_TRUE(IsCommonValueHidingFrame(&Frame("File_Dir"), on));
    EXPECT_FALSE(IsCommonValueHidingFrame(&Frame("TIT2"), on));
    EXPECT_FALSE(IsCommonValueHidingFrame(&Frame("TRCK"), on));
    EXPECT_FALSE(IsCommonValueHidingFrame(&Frame("File_Name"), on));
    EXPECT_FALSE(IsCommonValueHidingFrame(nullptr, on));
    TOptions off;
    off.HideCommonText = false;
    EXPECT_FALSE(IsCommonValueHidingFrame(&Frame("TALB"), off));
}

TEST(DisplayText, PathEllipsisKeepsTheLastFolder)
{
    const auto chars = [](const QString& s) { return int(s.size()); };
    const QChar e(0x2026);
    EXPECT_EQ(ElidePath("/music/artist/album", 30, chars), "/music/artist/album");
    EXPECT_EQ(ElidePath("/music/artist/album", 14, chars), QString("/music/") + e + "/album");
    EXPECT_EQ(ElidePath("/music/artist/album", 13, chars), QString("/music") + e + "/album");
    EXPECT_EQ(ElidePath("/music/artist/album", 7, chars), QString(e) + "/album");
    // Not even the last folder fits: its end gives way.
    EXPECT_EQ(ElidePath("/music/artist/album", 5, chars), QString(e) + "/al" + e);
}

TEST_F(TableModel, SortKeyFields)
{
    EXPECT_EQ(PadSortKey("abc", 4), "!abc ");
    EXPECT_EQ(PadSortKey("abcdef", 4), "!abcd");
    EXPECT_EQ(PadSortKey("", 4), "z    ");
    EXPECT_EQ(StrToIntBeforeSlash("3/12", 65535), 3);
    EXPECT_EQ(StrToIntBeforeSlash("x", 65535), 65535);
    EXPECT_EQ(StrToIntBeforeSlash("", 65535), 65535);
    EXPECT_EQ(StrToIntBeforeSlash("07", 65535), 7);
}

TEST_F(TableModel, RowOrderByColumnThenAlbumDiscTrackAndName)
{
    std::vector<std::unique_ptr<TTagList>> m;
    m.push_back(Model({"File_Name=e", "TPE1=B", "TALB=X", "TRCK=2"}));
    m.push_back(Model({"File_Name=d", "TPE1=b", "TALB=X", "TRCK=10/12"}));   // 10 after 2: numbers, not texts
    m.push_back(Model({"File_Name=c", "TPE1=A", "TALB=Y", "TRCK=x"}));
    m.push_back(Model({"File_Name=b", "TPE1=A", "TALB=Y", "TRCK=01"}));
    m.push_back(Model({"File_Name=a", "TALB=Y"}));                          // no artist: last
    m.push_back(Model({"File_Name=f", "TPE1=B", "TALB=X", "TPOS=1", "TRCK=5"}));
    EXPECT_EQ(Names(m, Sort(m, "TPE1")), (QStringList{"b", "c", "f", "e", "d", "a"}));

    // Number columns by their numbers whatever their width; File_Sec by play length.
    std::vector<std::unique_ptr<TTagList>> n;
    n.push_back(Model({"File_Name=long", "SamplingRate=1099511627776"}, 70000));   // over 18 hours; over 2^40
    n.push_back(Model({"File_Name=short", "SamplingRate=9"}, 3600));
    n.push_back(Model({"File_Name=none", "SamplingRate=x"}, 60));
    n.push_back(Model({"File_Name=minus", "SamplingRate=-5"}, 65536));
    EXPECT_EQ(Names(n, Sort(n, "File_Sec")), (QStringList{"none", "short", "minus", "long"}));
    EXPECT_EQ(Names(n, Sort(n, "SamplingRate")), (QStringList{"minus", "short", "long", "none"}));
}

TEST_F(TableModel, RowOrderOfArticlesGenresAndTiesBySecondColumn)
{
    // Files of one name in different folders, told apart by their titles.
    std::vector<std::unique_ptr<TTagList>> m;
    m.push_back(Model({"File_Name=The Sea", "TPE1=The Sea", "TIT2=b"}));
    m.push_back(Model({"File_Name=The Sea", "TPE1=sea", "TIT2=a"}));
    m.push_back(Model({"File_Name=3", "TPE1=Rain", "TIT2=c"}));
    const auto titles = [&m](const QVector<int>& order) {
        QStringList out;
        for (int i : order) out << m[size_t(i)]->Values(QStringLiteral("TIT2"));
        return out;
    };
    SetOptions([](TOptions& o) { o.SortIgnoreThe = stIgnore; });
    // "The Sea" sorts as "sea" (case ignored): the tie is decided by the column sorted before.
    EXPECT_EQ(titles(Sort(m, "TPE1", "TIT2")), (QStringList{"c", "a", "b"}));
    SetOptions([](TOptions& o) { o.SortIgnoreThe = stUnchanged; });
    EXPECT_EQ(titles(Sort(m, "TPE1", "TIT2")), (QStringList{"c", "a", "b"}));   // "sea" < "The Sea"
    SetOptions([](TOptions& o) { o.SortIgnoreThe = stMoveToEnd; });
    EXPECT_EQ(MakeSortKey(*m[0], Frame("TPE1"), 0, 0, 96, *CurrentOptions()).Text, "Sea, The");

    // A genre number sorts by its name: (17) is Rock, after Blues.
    std::vector<std::unique_ptr<TTagList>> g;
    g.push_back(Model({"File_Name=rock", "TCON=(17)"}));
    g.push_back(Model({"File_Name=blues", "TCON=Blues"}));
    EXPECT_EQ(Names(g, Sort(g, "TCON")), (QStringList{"blues", "rock"}));
}

TEST_F(TableModel, TextOrderIsTheLocalesWhateverTheCharacters)
{
    // Plain ASCII texts take a fast comparison; mixed with other texts the
    // order must still be the collation's.
    const QStringList titles{"b", "Zebra", "\u00c4rger", "a b", "ab", "10", "9", "\u65e5\u672c", "Ab", "\u00e9t\u00e9",
                             "A-b", "x1", "X 1", "\u30a2"};
    SetOptions([](TOptions& o) { o.SortIgnoreThe = stUnchanged; });   // "a b" stays as it is
    std::vector<std::unique_ptr<TTagList>> m;
    for (const QString& t : titles) m.push_back(Model({"File_Name=f", "TIT2=" + t}));
    QStringList expected;
    for (const auto& model : m) expected << model->Values("TIT2");
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(expected.begin(), expected.end(), [&c](const QString& a, const QString& b) { return c.compare(a, b) < 0; });
    QStringList got;
    for (int i : Sort(m, "TIT2")) got << m[size_t(i)]->Values("TIT2");
    EXPECT_EQ(got, expected);
}

TEST_F(TableModel, SortFieldsOfNumberAndYesNoColumns)
{
    const auto hz = Model({"SamplingRate=44100Hz"});
    const auto k = Model({"SamplingRate=128k"});
    const auto ak = Model({"SamplingRate=a:128k"});
    const auto plain = Model({"SamplingRate=128000"});
    const TTagFrame& rate = Frame("SamplingRate");
    const TOptions o;
    // Units and prefixes are cut off: 44100, 128000 and 128000.
    const TSortField f1 = MakeSortKey(*hz, rate, 0, 0, 96, o), f2 = MakeSortKey(*k, rate, 0, 0, 96, o),
                     f3 = MakeSortKey(*ak, rate, 0, 0, 96, o), f4 = MakeSortKey(*plain, rate, 0, 0, 96, o);
    ASSERT_TRUE(f1.Numeric);
    EXPECT_LT(f1.Number, f2.Number);
    EXPECT_EQ(f2.Number, f3.Number);
    EXPECT_EQ(f2.Number, f4.Number);
    // Yes/no values: a value that is no number orders after 0 and 1.
    const auto yes = Model({"shwm=1"}), odd = Model({"shwm=x"});
    EXPECT_LT(MakeSortKey(*yes, Frame("shwm"), 0, 0, 96, o).Number, MakeSortKey(*odd, Frame("shwm"), 0, 0, 96, o).Number);
}

TEST(AlbumRuns, BoundsOfRunsAroundRows)
{
    std::vector<std::unique_ptr<TTagList>> m;
    m.push_back(nullptr);                                              // the header row
    m.push_back(Model({"TPE2=A", "TALB=X", "TPOS=1"}));
    m.push_back(Model({"TPE2=A", "TALB=X", "TPOS=2"}));
    m.push_back(Model({"TSO2=A", "TALB=X"}));                         // TSO2 stands in for TPE2
    m.push_back(Model({"TPE2=A", "TALB=x"}));                         // case differs: another run
    m.push_back(nullptr);                                              // a row without file
    m.push_back(Model({"TPE2=A", "TALB=X"}));                         // the same key, not adjacent
    const auto at = [&m](int r) -> const TTagList* { return m[size_t(r)].get(); };
    const int rows = int(m.size());
    TAlbumRuns runs;
    struct Case {
        int row, first, last;
    };
    for (const Case& c : {Case{1, 1, 3}, Case{3, 1, 3}, Case{4, 4, 4}, Case{5, 5, 5}, Case{6, 6, 6}, Case{0, 0, 0}}) {
        EXPECT_EQ(runs.First(c.row, rows, 1, at), c.first) << c.row;
        EXPECT_EQ(runs.Last(c.row, rows, 1, at), c.last) << c.row;
        EXPECT_EQ(AlbumRowBound(c.row, false, false, rows, 1, at), c.first) << c.row;
        EXPECT_EQ(AlbumRowBound(c.row, false, true, rows, 1, at), c.last) << c.row;
    }
    EXPECT_EQ(AlbumRowBound(7, false, true, rows, 1, at), 7);   // beyond the table
    // With the disc, discs 1 and 2 are runs of their own.
    EXPECT_EQ(AlbumRowBound(1, true, true, rows, 1, at), 1);
    EXPECT_EQ(AlbumRowBound(2, true, false, rows, 1, at), 2);

    // A changed file splits its run once its row is declared changed.
    m[2]->SetValues(QStringLiteral("TALB"), QStringLiteral("Z"));
    EXPECT_EQ(runs.Last(1, rows, 1, at), 3);
    runs.InvalidateRow(2);
    EXPECT_EQ(runs.Last(1, rows, 1, at), 1);
    EXPECT_EQ(runs.First(3, rows, 1, at), 3);
}

TEST(AlbumRuns, ALargeTablesBoundsAreThoseOfAWalkFromEachRow)
{
    // Enough rows for the keys to be compared in several blocks; runs of
    // every length, rows without file among them.
    std::vector<std::unique_ptr<TTagList>> m;
    m.push_back(nullptr);
    QRandomGenerator rng(58);
    for (int r = 1; r < 40000; ++r) {
        if (rng.bounded(50) == 0) m.push_back(nullptr);
        else m.push_back(Model(QStringList{"TPE2=A", "TALB=" + QString::number(r / int(1 + rng.bounded(12)) % 3)}));
    }
    const auto at = [&m](int r) -> const TTagList* { return m[size_t(r)].get(); };
    const int rows = int(m.size());
    TAlbumRuns runs;
    for (int r = 0; r < rows; ++r) {
        ASSERT_EQ(runs.First(r, rows, 1, at), AlbumRowBound(r, false, false, rows, 1, at)) << r;
        ASSERT_EQ(runs.Last(r, rows, 1, at), AlbumRowBound(r, false, true, rows, 1, at)) << r;
    }
}
