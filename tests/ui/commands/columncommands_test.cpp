// The column commands run from their actions: track numbers album by album,
// file times one second apart, genres in both forms; each one undo step.
#include "model/filetimes.h"
#include "settings/optionstore.h"
#include "ui/commands/convertcommands.h"
#include "ui/edit/editenv.h"

namespace {

// Builds the expected text of a column as Column returns it: each number from `from` to `to`,
// zero-padded to `width` and followed by `total`, joined by single spaces; numbers(1, 3, 2, "/09")
// gives "01/09 02/09 03/09".
QString numbers(int from, int to, int width, const QString& total = QString())
{
    QStringList out;
    for (int n = from; n <= to; ++n) out << QString::number(n).rightJustified(width, QChar('0')) + total;
    return out.join(QChar(' '));
}

} // namespace

TEST(TrackCommands, NumberEveryAlbumWithTotalsAndDigits)
{
    // With auto digits checked no number is padded, not even on the 12-track album; unchecked,
    // every number takes two digits, so B's total of 9 is written "/09".
    const struct {
        const char* action;
        bool autoDigits;
        QString first, second;
    } rows[] = {
        {"ActionTRCKXX", true, numbers(1, 12, 1), numbers(1, 9, 1)},
        {"ActionTRCKXX", false, numbers(1, 12, 2), numbers(1, 9, 2)},
        {"ActionTRCKslashXX", true, numbers(1, 12, 1, "/12"), numbers(1, 9, 1, "/9")},
        {"ActionTRCKslashXX", false, numbers(1, 12, 2, "/12"), numbers(1, 9, 2, "/09")},
    };
    for (const auto& r : rows) {
        EditEnv e;
        // Album A starts with only its first track numbered "1" and B has two numbered tracks;
        // every other track cell starts empty, which is what the check after Undo relies on.
        e.AddAlbum("A", 12, {"1"});
        e.AddAlbum("B", 9, {"7", "5"});
        e.Show({"TIT2", "TRCK"});
        ASSERT_TRUE(e.Enabled(r.action));
        e.form->Action("ActionTRCKautoXX")->setChecked(r.autoDigits);
        // Only one cell, in the title column, is focused, yet the command numbers every row of
        // both albums.
        e.grid->FocusCell(e.Col("TIT2"), 5, true);
        e.Run(r.action);
        EXPECT_EQ(e.Column("TRCK", 1, 12), r.first) << r.action << r.autoDigits;
        EXPECT_EQ(e.Column("TRCK", 13, 21), r.second) << r.action << r.autoDigits;
        // The selection is the current cell again: the track cell of the row it was on.
        EXPECT_EQ(e.grid->Row(), 5);
        EXPECT_EQ(e.grid->Col(), e.Col("TRCK"));
        e.Run("ActionUndo");
        // The table sorts by album and track: B's 5 comes before its 7.
        EXPECT_EQ(e.Column("TRCK", 1, 14), "1            5 7");
        EXPECT_TRUE(e.form->Files.ModifiedFiles.isEmpty());
    }
}

// A's first cell keeps 3, and the rest of A count on from it as 4 and 5; B has no first number, so
// it counts from 1.
TEST(TrackCommands, TheFirstCellKeepsItsNumberAndAnEmptyOneStartsAtOne)
{
    EditEnv e;
    e.AddAlbum("A", 3, {"3"});
    e.AddAlbum("B", 2);
    e.Show({"TRCK"});
    e.form->Action("ActionTRCKautoXX")->setChecked(true);
    e.Run("ActionTRCKXX");
    EXPECT_EQ(e.Column("TRCK", 1, 5), "3 4 5 1 2");

    // With auto digits off and the slash form, a three-track album gets two-digit numbers and
    // totals: "01/03 02/03 03/03".
    EditEnv empty;
    empty.AddAlbum("A", 3);
    empty.Show({"TRCK"});
    empty.form->Action("ActionTRCKautoXX")->setChecked(false);
    empty.Run("ActionTRCKslashXX");
    EXPECT_EQ(empty.Column("TRCK", 1, 3), "01/03 02/03 03/03");
}

TEST(TrackCommands, NeedATrackColumn)
{
    EditEnv e;
    e.AddAlbum("A", 2);
    e.Show({"TIT2"});
    // The actions' enabled states follow the shown columns only after this call.
    e.form->UpdateColumnActions();   // as a tab change does
    EXPECT_FALSE(e.Enabled("ActionTRCKXX"));
    e.Show({"TIT2", "TRCK"});
    e.form->UpdateColumnActions();
    EXPECT_TRUE(e.Enabled("ActionTRCKXX"));
    EXPECT_FALSE(e.Enabled("ActionCTime"));   // creation times cannot be set here
}

TEST(FileTimeCommands, ModificationTimesOneSecondApartPerAlbum)
{
    EditEnv e;
    // Modification times are editable only with EditMTIME on; the default options are published
    // again at the end so later tests start from them.
    TOptions o = *CurrentOptions();
    o.EditMTIME = true;
    PublishOptions(o);
    // Rows 1 to 3 form album A and rows 4 and 5 album B; each album counts up from its first row's
    // time, so B goes from 12:30:59 across the minute to 12:31:00.
    const QStringList times = {"2020/01/05 10:00:00", "2019/03/03 08:00:00", "2001/01/01 00:00:00",
                               "2022/06/01 12:30:59", "2000/02/02 02:02:02"};
    for (int i = 0; i < 5; ++i) {
        const QString album = i < 3 ? "A" : "B";
        e.AddFile(QStringLiteral("%1%2.mp3").arg(album).arg(i),
                  {"TPE2=artist", "TALB=" + album, "TPOS=" + QString::number(i + 1), "STAT_MTIME=" + times[i]});
    }
    e.Show({"TALB", "STAT_MTIME"});
    e.form->UpdateColumnActions();
    ASSERT_TRUE(e.Enabled("ActionMTime"));
    e.Run("ActionMTime");
    // Discs do not split an album here; the second album starts from its own first time.
    EXPECT_EQ(e.Column("STAT_MTIME", 1, 5).split(' ').join(' '),
              "2020/01/05 10:00:00 2020/01/05 10:00:01 2020/01/05 10:00:02 2022/06/01 12:30:59 2022/06/01 12:31:00");
    e.Run("ActionUndo");
    EXPECT_EQ(e.M(2).Values("STAT_MTIME"), times[1]);
    EXPECT_EQ(e.M(5).Values("STAT_MTIME"), times[4]);
    PublishOptions(TOptions());
}

TEST(GenreCommands, NamesAndNumbersOfEveryRowWhenOneIsSelected)
{
    EditEnv e;
    e.AddFile("a.mp3", {"TCON=(17)"});
    e.AddFile("b.mp3", {"TCON=Pop"});
    e.AddFile("c.flac", {"TCON=Rock"}, 2);
    e.AddFile("d.mp3", {"TCON=(13)"});
    e.Show({"TCON"});
    const int col = e.Col("TCON");
    // Only row 1 is selected, yet every row of the column is converted.
    e.Select(col, 1, col, 1);
    e.Run("ActionGenreStr");
    // The ID3v1 numbers 17 and 13 become the names Rock and Pop; the names already there stay.
    EXPECT_EQ(e.Column("TCON", 1, 4), "Rock Pop Rock Pop");
    const int items = int(e.editing->UndoRedo().UndoList().size());
    e.Run("ActionGenreNum");
    EXPECT_EQ(e.Column("TCON", 1, 4), "(17) (13) Rock (13)");   // FLAC keeps names
    e.Run("ActionGenreNum");                                      // nothing left to convert
    EXPECT_EQ(int(e.editing->UndoRedo().UndoList().size()), items + 6);
    // Each conversion run is one undo step: the first Undo takes back the numbers, the second the
    // names.
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("TCON", 1, 4), "Rock Pop Rock Pop");
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("TCON", 1, 4), "(17) Pop Rock (13)");
    EXPECT_TRUE(e.form->Files.ModifiedFiles.isEmpty());
}
