/*
 * Tests how CreateOptions reads and SaveOptions writes the table- and list-shaped options: the
 * invalid file name character table, the user replacement table, the association table, the genre
 * check list, the script replace lines and the user genre list. Each test builds settings text
 * with IniFromText and loads it, or saves into a fresh ini and reads it back. It checks which
 * stored rows survive and when the built-in table takes their place. The fixture installs the fake
 * genres because the default genre list comes from the genre services.
 */
#include "fakegenres.h"
#include "settings/optionlists.h"
#include "settings/optionstore.h"

#include <gtest/gtest.h>

namespace {

class OptionLists : public ::testing::Test {
protected:
    void SetUp() override { InstallFakeGenres(); }
};

// Collects one column of the body rows. Row 0 is the header and is skipped.
QStringList column(const TOptionGrid& g, int col)
{
    QStringList r;
    for (int row = 1; row < g.RowCount(); ++row) r.append(g.Cell(col, row));
    return r;
}

// The built-in body rows of the file name table, paired by index: each character in kInvalid is
// replaced by the entry at the same index in kReplacements.
const QStringList kInvalid = {"\\", "/", ":", "*", "?", "<", ">", "|", "\""};
const QStringList kReplacements = {"-", "-", "-", "-", "_", "(", ")", "-", "'"};

} // namespace

TEST_F(OptionLists, FileNameCharactersAreFixedAndTheirReplacementsKept)
{
    // An empty file gives the header row plus nine character rows.
    TOptions o = CreateOptions(IniFromText(QString()));
    EXPECT_EQ(o.FilenameChar.RowCount(), 10);
    EXPECT_EQ(column(o.FilenameChar, 0), kInvalid);
    EXPECT_EQ(column(o.FilenameChar, 1), kReplacements);

    // An edited replacement survives; an edited character does not.
    o.FilenameChar.SetCell(1, 2, "~");
    TMemIniFile ini = IniFromText(QString());
    SaveOptions(ini, o);
    // Stored rows are "character,replacement". Row 3 is rewritten with its own character and a new
    // replacement, and the load keeps both.
    ini.WriteString("invalidChar", "3", ":,x");
    const TOptions back = CreateOptions(ini);
    EXPECT_EQ(back.FilenameChar.Cell(1, 2), "~");
    EXPECT_EQ(back.FilenameChar.Cell(0, 3), ":");
    EXPECT_EQ(back.FilenameChar.Cell(1, 3), "x");
    // The header cell comes from the built-in table, not from the saved file.
    EXPECT_EQ(back.FilenameChar.Cell(0, 0), QString::fromUtf8("無効文字"));

    // A table of another size gets the built-in replacements again.
    for (const char* count : {"9", "11"}) {
        TMemIniFile bad = IniFromText(QString());
        SaveOptions(bad, o);
        bad.WriteString("invalidChar", "Count", count);
        EXPECT_EQ(column(CreateOptions(bad).FilenameChar, 1), kReplacements) << count;
    }
}

TEST_F(OptionLists, UserReplacementsKeepAStoredTableOfTenRows)
{
    const TOptions defaults = CreateOptions(IniFromText(QString()));
    EXPECT_EQ(column(defaults.UserReplace, 0),
              QStringList({" and ", " & ", QString::fromUtf16(u"\u2019|\u2032|\u00B4"), "", "", "", "", "", ""}));
    EXPECT_EQ(column(defaults.UserReplace, 1), QStringList({" & ", " and ", "'", "", "", "", "", "", ""}));

    // With Count=10 the stored table is used as it is. Rows 2 (a quoted empty value) and 3 (a lone
    // comma) load as empty cells, and missing rows stay empty rather than taking built-in rows.
    const TOptions kept =
        CreateOptions(IniFromText("[StrGridUserReplace]\nCount=10\n1=a,b\n2=\"\"\n3=,\n"));
    EXPECT_EQ(column(kept.UserReplace, 0), QStringList({"a", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(column(kept.UserReplace, 1), QStringList({"b", "", "", "", "", "", "", "", ""}));

    // Any other Count gives the whole default table.
    const TOptions replaced = CreateOptions(IniFromText("[StrGridUserReplace]\nCount=4\n1=a,b\n"));
    EXPECT_EQ(replaced.UserReplace, defaults.UserReplace);
}

TEST_F(OptionLists, AssociationTableGetsItsBuiltInRow)
{
    const TOptions absent = CreateOptions(IniFromText(QString()));
    // Header row plus one built-in row: extension "m4?|mp4", modifier "Ctrl", no program,
    // arguments "%1".
    ASSERT_EQ(absent.Associate.RowCount(), 2);
    EXPECT_EQ(absent.Associate.Rows[1], QStringList({"", "m4?|mp4", "Ctrl", "", "%1"}));
    EXPECT_EQ(absent.Associate.ColWidths, QList<int>({17, 57, 55, 314, 64}));

    // A blank extension cell gets the built-in row but keeps its program.
    const TOptions blank = CreateOptions(
        IniFromText("[StrGridAssociate]\nCount=2\n1=\"\",\"  \",Shift,/usr/bin/vlc,x\n"
                    "StrGridAssociateColWidths=20,abc,30\n"));
    // The extension cell holds only spaces and counts as blank. The built-in values replace the
    // extension, modifier and arguments, so "Shift" and "x" are lost, while the program path
    // stays. In the column widths, "abc" reads as 0 and the missing entries take the built-in 314
    // and 64.
    EXPECT_EQ(blank.Associate.Rows[1], QStringList({"", "m4?|mp4", "Ctrl", "/usr/bin/vlc", "%1"}));
    EXPECT_EQ(blank.Associate.ColWidths, QList<int>({20, 0, 30, 314, 64}));

    // Rows without a Count are counted from key 1; a line break comes back from "\n".
    const TOptions rows = CreateOptions(
        IniFromText("[StrGridAssociate]\n1=,flac,Shift,/bin/a,\"%1 \\n--x\"\n2=,mp3\n"));
    // Two stored rows plus the header row.
    ASSERT_EQ(rows.Associate.RowCount(), 3);
    EXPECT_EQ(rows.Associate.Cell(acArguments, 1), "%1 \r\n--x");
    EXPECT_EQ(rows.Associate.Cell(acExtension, 2), "mp3");
}

TEST_F(OptionLists, LineBreaksInCellsAreStoredAsBackslashN)
{
    TOptions o = CreateOptions(IniFromText(QString()));
    // The cell holds a line break and a space. It is saved quoted, with the line break written as
    // \n, and loads back as CR LF.
    o.Associate.SetCell(acArguments, 1, "a\r\nb c");
    TMemIniFile ini = IniFromText(QString());
    SaveOptions(ini, o);
    EXPECT_EQ(ini.ReadString("StrGridAssociate", "1", ""), ",m4?|mp4,Ctrl,,\"a\\nb c\"");
    EXPECT_EQ(ini.ReadString("StrGridAssociate", "0", ""),
              QString::fromUtf8(",拡張子,修飾キー,実行アプリケーション,引数"));
    // Count includes the header row.
    EXPECT_EQ(ini.ReadString("StrGridAssociate", "Count", ""), "2");
    EXPECT_EQ(CreateOptions(ini).Associate.Cell(acArguments, 1), "a\r\nb c");
}

TEST_F(OptionLists, GenreListNeedsTwentyOneLines)
{
    QString text = "[GenreList]\nCount=21\n";
    for (int i = 0; i < 21; ++i) text += QStringLiteral("%1=%2,G%1\n").arg(i).arg(i % 2);
    text.replace("20=0,G20", "20=x,Rock");
    text.replace("5=1,G5", "5=1");   // a one-character line is dropped
    const TOptions o = CreateOptions(IniFromText(text));
    ASSERT_EQ(o.GenreList.size(), 20);
    EXPECT_EQ(o.GenreList[0], (TCheckItem{"G0", false}));
    EXPECT_EQ(o.GenreList[1], (TCheckItem{"G1", true}));
    EXPECT_EQ(o.GenreList.last(), (TCheckItem{"Rock", false}));

    // With any Count other than 21, the built-in 80 genres are used, all checked. They come in
    // number order, although the fake table lists them in reverse.
    text.replace("Count=21", "Count=20");
    const TOptions builtin = CreateOptions(IniFromText(text));
    ASSERT_EQ(builtin.GenreList.size(), 80);
    EXPECT_EQ(builtin.GenreList[0], (TCheckItem{"Blues", true}));
    EXPECT_EQ(builtin.GenreList[17], (TCheckItem{"Rock", true}));
    EXPECT_EQ(builtin.GenreList[79], (TCheckItem{"Genre79", true}));

    TMemIniFile ini = IniFromText(QString());
    SaveOptions(ini, builtin);
    // Each genre is stored as "checkflag,name".
    EXPECT_EQ(ini.ReadString("GenreList", "0", ""), "1,Blues");
}

TEST_F(OptionLists, ScriptAndUserGenreLines)
{
    // A section without lines keeps the five built-in lines.
    const TOptions o = CreateOptions(IniFromText("[ScriptReplace]\n"));
    EXPECT_EQ(o.ScriptReplace, DefaultScriptReplace());
    // Fields in a script line are separated by tabs.
    EXPECT_EQ(o.ScriptReplace[2], QString::fromUtf8("(\\S)/\t$1 /\t\t/の前に空白を追加"));
    TMemIniFile ini = IniFromText(QString());
    SaveOptions(ini, o);
    // Saving writes Count and then keys 0..4.
    EXPECT_EQ(ini.ReadString("ScriptReplace", "Count", ""), "5");
    EXPECT_EQ(ini.ReadString("ScriptReplace", "4", ""), o.ScriptReplace[4]);

    // Lines without Count are read up to the first empty one; a quoted line loses its quotes.
    const TOptions u = CreateOptions(IniFromText("[UserGenreList]\n0=J-Pop\n1=\"Anime\"\n2=\n3=Lost\n"));
    // Reading stops at key 2, so "Lost" at key 3 is never read.
    EXPECT_EQ(u.UserGenreList, QStringList({"J-Pop", "Anime"}));

    // A damaged count does not make the load run away: what is stored loads,
    // and an association grid without rows gets its built-in row.
    const TOptions huge = CreateOptions(IniFromText("[UserGenreList]\nCount=2000000000\n0=a\n"
                                                    "[StrGridAssociate]\nCount=2000000000\n"));
    // The load stops at the stored lines instead of trying two billion keys.
    EXPECT_EQ(huge.UserGenreList, QStringList{"a"});
    ASSERT_EQ(huge.Associate.RowCount(), 2);
    EXPECT_EQ(huge.Associate.Cell(acExtension, 1), "m4?|mp4");
}

TEST_F(OptionLists, EditedLinesComeBackAsTheUserLeftThem)
{
    TOptions o = CreateOptions(IniFromText(QString()));
    o.ScriptReplace.clear();   // the user emptied the memo
    // The quotes are part of what the user typed. Saving has to store them so that the loader's
    // unquoting gives the same text back.
    o.UserGenreList = {"\"Anime\"", "\"\"", "\"a\" \"b\"", "say \"hi\"", "Rock"};
    TMemIniFile ini = IniFromText(QString());
    SaveOptions(ini, o);
    EXPECT_EQ(ini.ReadString("UserGenreList", "3", ""), "say \"hi\"");   // stored as it is when loading keeps it
    // Re-parses the saved file text twice, so anything lost in saving or parsing shows on either
    // pass. The emptied script list has to stay empty and not come back as the defaults.
    for (int restart = 0; restart < 2; ++restart) {
        TStringList file;
        ini.GetStrings(file);
        ini = IniFromText(file.Text());
        const TOptions back = CreateOptions(ini);
        EXPECT_TRUE(back.ScriptReplace.isEmpty());
        EXPECT_EQ(back.UserGenreList, o.UserGenreList);
        SaveOptions(ini, back);
    }
}
