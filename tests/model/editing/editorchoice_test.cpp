// Which editor a cell gets and what it is loaded with.
#include "model/editing/editorchoice.h"
#include "model/editing/editorsizing.h"
#include "model/editing/gridvalues.h"
#include "model/frames/frametable.h"
#include "model/frames/tagframe.h"
#include "model/support/modelenv.h"
#include "model/taglist.h"

namespace {

// Fixture that builds a fresh TTagList for each Choose call and sets only its kind, track count
// and Mp4FrameRate. The chosen editor is then read off the returned TEditorChoice.
class EditorChoice : public ModelTest {
protected:
    // Looks the frame up by its id and chooses the editor against the current options. The last
    // list gives the media kind items, so ItemIndex counts into "", "Normal", "Audiobook".
    TEditorChoice Choose(const char* id, const QString& text, quint16 kind = 0x0301, int tracks = 1)
    {
        TTagList model;
        model.Kind = kind;
        model.TrackCount = quint16(tracks);
        // In the chapter case this rate comes back as FrameRateTag 25000.
        model.Mp4FrameRate = 25000000;
        const TTagFrame* frame = FindTagFrameById(QString::fromLatin1(id));
        EXPECT_TRUE(frame) << id;
        return ChooseCellEditor(*frame, model, text, *CurrentOptions(), {"", "Normal", "Audiobook"});
    }
};

// A single character that stands between values in cell text; the TPE1 row expects each one to
// load into the memo as a CRLF line break.
const QString kDelim = QString(QChar(0x23CE));

} // namespace

TEST_F(EditorChoice, KindAndLoadedTextByFrame)
{
    using K = TCellEditorKind;
    // Each row gives the frame id, cell text, model kind, expected editor and expected loaded
    // text. Year and date rows show padding and defaults: "1750" and "" load as "2000",
    // "2011-05-06" keeps its year, an empty TDAT loads "0101" and "930" becomes "0930". Date-time
    // rows swap forms by kind: kind 0x0301 turns the T form into slashes, and kind 0x0401 does the
    // reverse.
    const struct { const char* Id; QString Text; quint16 Kind; K Editor; QString Loaded; } cases[] = {
        {"TIT2", "title", 0x0301, K::Edit, "title"},
        {"TPE1", "a" + kDelim + "b", 0x0301, K::Memo, "a\r\nb"},
        {"COMM", "line1\r\nline2", 0x0301, K::Memo, "line1\r\nline2"},
        {"TYER", "1750", 0x0301, K::Mask4, "2000"},
        {"TYER", "", 0x0301, K::Mask4, "2000"},
        {"TYER", "2011-05-06", 0x0301, K::Mask4, "2011"},
        {"TDAT", "", 0x0301, K::Mask4, "0101"},
        {"TIME", "930", 0x0301, K::Mask4, "0930"},
        {"STAT_MTIME", "2020-01-02T03:04:05", 0x0301, K::DateTime, "2020/01/02 03:04:05"},
        {"TDRC", "2020/01/02 03:04", 0x0401, K::DateTime, "2020-01-02T03:04"},
        {"TDRC", "2020/01/02 03:04", 2, K::Edit, "2020/01/02 03:04"},
        {"TFLT", "", 4, K::MediaKind, ""},
        {"TFLT", "MPG", 0x0301, K::Edit, "MPG"},
        {"POPM", "196", 0x0301, K::Spin, ""},
        {"TIPL", "producer=X\r\nmix=Y", 0x0401, K::PairGrid, ""},
        {"TCON", "Rock", 0x0301, K::Genre, "Rock"},
    };
    for (const auto& c : cases) {
        const TEditorChoice e = Choose(c.Id, c.Text, c.Kind);
        EXPECT_EQ(int(e.Kind), int(c.Editor)) << c.Id << " " << c.Text.toStdString();
        // An empty expected text skips the text check, so the POPM, TIPL and empty TFLT rows test
        // only the editor kind.
        if (!c.Loaded.isEmpty()) {
            EXPECT_EQ(e.Text, c.Loaded) << c.Id;
        }
    }
    // ItemIndex is the value's place in the three-item list: "" is 0, "Audiobook" is 2, and a
    // value the list lacks gives -1.
    EXPECT_EQ(Choose("TFLT", "", 4).ItemIndex, 0);
    EXPECT_EQ(Choose("TFLT", "Audiobook", 4).ItemIndex, 2);
    EXPECT_EQ(Choose("TFLT", "Unknown", 4).ItemIndex, -1);   // no item chosen for a value the list lacks
    // By default POPM gets a spin editor over 0..255 holding the number itself.
    EXPECT_EQ(Choose("POPM", "196").SpinMax, 255);
    EXPECT_EQ(Choose("POPM", "196").Number, 196);
    // Once POPMedit is 1, the same value picks the star editor, and 196 shows as 4 stars.
    SetOptions([](TOptions& o) { o.POPMedit = 1; });
    EXPECT_EQ(int(Choose("POPM", "196").Kind), int(K::Stars));
    EXPECT_EQ(Choose("POPM", "196").Stars, 4);
}

TEST_F(EditorChoice, ListsFillTheirGrids)
{
    // Each "name=value" line is split into the Names and Values columns. The heading depends on
    // the frame: "Involvement" for TIPL and "Instrument" for TMCL.
    const TEditorChoice people = Choose("TIPL", "producer=X\r\nmix=Y", 0x0401);
    EXPECT_EQ(people.Heading0, "Involvement");
    EXPECT_EQ(people.Names, (QStringList{"producer", "mix"}));
    EXPECT_EQ(people.Values, (QStringList{"X", "Y"}));
    EXPECT_EQ(Choose("TMCL", "", 0x0401).Heading0, "Instrument");

    // Even an empty chapter list gets one row at time zero.
    const TEditorChoice chapters = Choose("chpl", "", 4);
    EXPECT_EQ(int(chapters.Kind), int(TCellEditorKind::PairGrid));
    EXPECT_EQ(chapters.FrameRateTag, 25000);
    EXPECT_EQ(chapters.Heading0, "Time(.ms/.frames)");
    EXPECT_EQ(chapters.Names, QStringList{"00:00:00.000"});

    // With kind 8 and 5 tracks, titles go to a per-track grid that cannot be switched. The empty
    // middle line loads as one space, and the missing tracks 4 and 5 are padded with empty
    // strings.
    const TEditorChoice titles = Choose("TIT2", "a\r\n\r\nc", 8, 5);
    EXPECT_EQ(int(titles.Kind), int(TCellEditorKind::TrackGrid));
    EXPECT_FALSE(titles.Switchable);
    EXPECT_EQ(titles.Values, (QStringList{"a", " ", "c", "", ""}));
    // An artist with a single common value is switchable and loads as one row; an album stays a
    // plain edit.
    const TEditorChoice artist = Choose("TPE1", "one", 8, 5);
    EXPECT_TRUE(artist.Switchable);
    EXPECT_EQ(artist.Values, QStringList{"one"});   // one common value
    EXPECT_EQ(int(Choose("TALB", "album", 8, 5).Kind), int(TCellEditorKind::Edit));
}

// The text is 254 'x', then an emoji taking two UTF-16 units, then "yy". Cutting at the 255 limit
// would split the emoji, so the kept text ends at 254.
TEST_F(EditorChoice, Mp4TextsAreHeldToTheirLengthNeverSplittingACharacter)
{
    QString longTitle = QString(254, QChar('x')) + QString::fromUtf8("😀") + "yy";
    const TEditorChoice e = Choose("TIT2", longTitle, 4);
    EXPECT_EQ(e.MaxLength, 255);
    EXPECT_EQ(e.Text, QString(254, QChar('x')));
    // The same text under kind 0x0301 reports MaxLength 0.
    EXPECT_EQ(Choose("TIT2", longTitle, 0x0301).MaxLength, 0);
}

// Track values are trimmed and collapse to one when all are equal, unless the keep flag is true.
// Differing values keep every line, including a trailing empty one. A pair whose name trims to
// empty is dropped with its value ("lost").
TEST(GridValues, TracksCollapseUnlessKeptAndPairsNeedAName)
{
    EXPECT_EQ(TakeTrackValues({" a ", "a", "a"}, false), "a");
    EXPECT_EQ(TakeTrackValues({"a", "a"}, true), "a\r\na");
    EXPECT_EQ(TakeTrackValues({"a", "b", ""}, false), "a\r\nb\r\n");
    EXPECT_EQ(TakePairs({"producer ", " ", "mix"}, {" X", "lost", "Y"}), "producer=X\r\nmix=Y");
}

TEST(EditorSizing, WidestItemAndPlacement)
{
    // Every character measures 10, so "aaaa" is 40 wide and "XXX" is 30.
    const TTextMeasure measure = [](const QString& s) { return int(s.size()) * 10; };
    const QStringList items{"aa", "aaaa", "a"};
    // The last argument caps the width, so 50 becomes 40 when the cap is 40. With no item list,
    // the text itself is measured.
    EXPECT_EQ(MeasureWidestItem(&items, "X", measure, 0, 5, 100), 50);
    EXPECT_EQ(MeasureWidestItem(&items, "X", measure, 3, 5, 100), 5);
    EXPECT_EQ(MeasureWidestItem(&items, "X", measure, 0, 5, 40), 40);
    EXPECT_EQ(MeasureWidestItem(nullptr, "XXX", measure, 0, 5, 100), 30);
    // The third argument caps the height: 10 lines give 130 under a cap of 500 but 100 under a cap
    // of 100.
    EXPECT_EQ(MemoHeight(2, 10, 500), 80);
    EXPECT_EQ(MemoHeight(10, 10, 500), 130);
    EXPECT_EQ(MemoHeight(10, 10, 100), 100);

    TEditorPlacement p;
    p.Cell = QRect(100, 50, 80, 15);
    p.Editor = QSize(80, 21);
    p.TableClient = QSize(600, 400);
    p.DefaultRowHeight = 15;
    // The cell's centre is at 57.5, so the 21-pixel editor starts at 47. It starts one pixel left
    // of the cell.
    EXPECT_EQ(PlaceEditor(p), QPoint(99, 47));   // centred: 3 pixels above the cell
    p.Editor = QSize(80, 40);
    EXPECT_EQ(PlaceEditor(p).y(), 49);           // tall: at the enlarged top
    p.Editor = QSize(550, 21);
    // The cell's right edge plus one is 181, and the wide editor's right edge is placed there.
    EXPECT_EQ(PlaceEditor(p).x(), 181 - 550);    // right edges aligned
    p.Cell = QRect(100, 380, 80, 15);
    p.Editor = QSize(80, 100);
    // Near the table's bottom, the editor's bottom sits at 396, just below the cell, and it
    // extends upward.
    EXPECT_EQ(PlaceEditor(p).y(), 396 - 100);    // grows upward from the cell
    // The rectangle is clamped into the 300x400 client: x -5 becomes 0, and y 390 with height 20
    // becomes 380.
    EXPECT_EQ(KeepInside({-5, 390}, {50, 20}, {300, 400}), QPoint(0, 380));
}
