// The cell conversions run from their actions over a selection: only editable
// cells change, unchanged texts push nothing, one Undo takes a run back.
#include "settings/optionstore.h"
#include "ui/commands/convertcommands.h"
#include "ui/edit/editenv.h"
#include "ui/main/actiontable.h"

#include <QProgressBar>

namespace {

struct CellEnv : EditEnv {
    CellEnv()
    {
        AddFile("1.mp3", {"TIT2=the beatles", "TPE1=ａｂｃ", "COMM=2020/1/5", "File_Size=1000"});
        AddFile("2.mp3", {"TIT2=THE END", "TPE1=abc", "COMM=2020-02-30", "File_Size=2000"});
        AddFile("3.mp3", {"TIT2=(Live)", "TPE1=ｶﾞｷﾞ", "COMM=2020.01.05 12:34:56\r\n2021/2/6", "File_Size=3000"});
        Show({"TIT2", "TPE1", "COMM", "File_Size"});
    }
    int Items() const { return int(editing->UndoRedo().UndoList().size()); }
    void SelectAllData() { Select(2, 1, grid->ColCount() - 1, grid->RowCount() - 1); }
};

} // namespace

TEST(CellCommands, CaseConversionOverASelectionUndoesInOneStep)
{
    CellEnv e;
    e.SelectAllData();
    e.Run("ActionToUpper");
    EXPECT_EQ(e.Column("TIT2", 1, 3), "THE BEATLES THE END (LIVE)");
    EXPECT_EQ(e.Column("TPE1", 1, 3), "ＡＢＣ ABC ｶﾞｷﾞ");   // full-width letters have capitals too
    EXPECT_EQ(e.M(1).Values("TPE1"), QString::fromUtf8("ＡＢＣ"));
    EXPECT_EQ(e.M(1).Values("File_Size"), "1000");       // not editable
    // Every changed cell is one undo item; "THE END" was unchanged and pushed none.
    EXPECT_EQ(e.Items(), 4);
    EXPECT_TRUE(e.editing->UndoRedo().UndoList().back().GroupEnd);
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("TIT2", 1, 3), "the beatles THE END (Live)");
    EXPECT_EQ(e.M(2).Values("TPE1"), "abc");
    EXPECT_TRUE(e.form->Files.ModifiedFiles.isEmpty());
}

TEST(CellCommands, WidthKanaArticlesAndBracketsOnlyInTheSelectedCells)
{
    CellEnv e;
    const int tit2 = e.Col("TIT2"), tpe1 = e.Col("TPE1");
    e.Select(tpe1, 1, tpe1, 3);
    e.Run("ActionToHan");
    EXPECT_EQ(e.M(1).Values("TPE1"), "abc");
    EXPECT_EQ(e.M(3).Values("TPE1"), QString::fromUtf8("ｶﾞｷﾞ"));
    e.Run("ActionToZenKata");
    EXPECT_EQ(e.M(3).Values("TPE1"), QString::fromUtf8("ガギ"));
    EXPECT_EQ(e.M(2).Values("TPE1"), "abc");
    // A new selection after a command: the command takes it, not the cells before.
    e.Select(tit2, 1, tit2, 3);
    e.Run("ActionSwapprefix");
    e.Run("ActionDeleteKakko");
    EXPECT_EQ(e.Column("TIT2", 1, 3), "beatles, the END, THE Live");
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("TIT2", 1, 3), "beatles, the END, THE (Live)");
    e.Run("ActionUndo");
    e.Run("ActionUndo");
    EXPECT_EQ(e.M(3).Values("TPE1"), QString::fromUtf8("ｶﾞｷﾞ"));
}

TEST(CellCommands, UserReplacementsTakeTheirRowFromTheOptions)
{
    CellEnv e;
    TOptions o = *CurrentOptions();
    o.UserReplace.SetCell(0, 1, QStringLiteral("^the (\\w+)"));
    o.UserReplace.SetCell(1, 1, QStringLiteral("$1 & co"));
    o.UserReplace.SetCell(0, 2, QStringLiteral("("));
    PublishOptions(o);
    e.form->ActionOptionExecute(nullptr);   // applying the options sets the commands up
    QAction* first = e.form->Action("ActionUserReplace0");
    ASSERT_TRUE(first->isVisible());
    EXPECT_EQ(first->text(), QString::fromUtf8("&0 「^the (\\w+)」を「$1 && co」に置換"));
    const int tit2 = e.Col("TIT2");
    e.Select(tit2, 1, tit2, 3);
    e.Run("ActionUserReplace0");
    EXPECT_EQ(e.Column("TIT2", 1, 3), "beatles & co END & co (Live)");
    const int items = e.Items();
    e.Run("ActionUserReplace1");   // a pattern that does not compile changes nothing
    EXPECT_EQ(e.Items(), items);
    EXPECT_TRUE(e.env.Asked.isEmpty());
    PublishOptions(TOptions());
}

TEST(CellCommands, DateTextsOfAnyFrameAndNothingElse)
{
    CellEnv e;
    e.SelectAllData();
    e.Run("ActionDayStr");
    EXPECT_EQ(e.M(1).Values("COMM"), "2020-01-05");
    EXPECT_EQ(e.M(2).Values("COMM"), "2020-02-30");   // no date: as it was
    EXPECT_EQ(e.M(3).Values("COMM"), "2020-01-05T12:34:56\r\n2021-02-06");
    EXPECT_EQ(e.M(1).Values("TIT2"), "the beatles");
    EXPECT_EQ(e.Items(), 2);
    e.Run("ActionDayStr");   // already in form: no change, no undo item
    EXPECT_EQ(e.Items(), 2);
    e.Run("ActionUndo");
    EXPECT_EQ(e.M(3).Values("COMM"), "2020.01.05 12:34:56\r\n2021/2/6");
    EXPECT_EQ(e.M(1).Values("COMM"), "2020/1/5");
}

TEST(CellCommands, ScriptSectionsRunFromTheirCommands)
{
    CellEnv e;
    TOptions o = *CurrentOptions();
    o.ScriptReplace = {"[upper the]", "#rfRegular", "^the\tTHE", "[nothing]", "zzz\tyyy"};
    PublishOptions(o);
    e.form->ActionOptionExecute(nullptr);
    ASSERT_TRUE(e.form->Action("ActionScriptReplace1")->isVisible());
    EXPECT_FALSE(e.form->Action("ActionScriptReplace2")->isVisible());
    EXPECT_EQ(e.form->Action("ActionScriptReplace0")->text(), "&0 upper the");
    e.SelectAllData();
    e.Run("ActionScriptReplace1");
    EXPECT_EQ(e.Items(), 0);
    e.Run("ActionScriptReplace0");
    // Case is ignored without rfMatchCase: "THE END" matched and stayed as it was.
    EXPECT_EQ(e.Column("TIT2", 1, 3), "THE beatles THE END (Live)");
    EXPECT_EQ(e.Items(), 1);
    EXPECT_FALSE(e.form->Panes.ProgressBarSave->isVisible());
    e.Run("ActionUndo");
    EXPECT_EQ(e.M(1).Values("TIT2"), "the beatles");
    PublishOptions(TOptions());
}
