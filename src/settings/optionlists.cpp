/*
 * Builds the built-in contents of the three option grids and the genre list, and maps each grid
 * and list to its settings section. Each Load function reads its section through
 * LoadGridRowsFromIni or LoadStringsFromIni, checks the result against the expected shape,
 * rebuilds the built-in rows when it does not match, and then rewrites the header row. The Save
 * functions write from row 0, so the header row is stored as well.
 */
#include "settings/optionlists.h"

#include "settings/genreservices.h"
#include "settings/optiongrid.h"
#include "platform/memini.h"
#include "platform/stringlist.h"
#include "platform/strutils.h"

namespace {

// Both small grids hold exactly nine rules below their header.
constexpr int kRuleGridRows = 10;
// A stored genre list shorter than this is not trusted and the built-in list applies.
constexpr int kMinStoredGenreLines = 21;
// The ID3v1 genres offered by default: numbers 0 to 79.
constexpr bool kWithExtendedGenres = false;

// A search text and its replacement, as UTF-16 literals that str turns into QString.
struct Pair {
    const char16_t* from;
    const char16_t* to;
};

// Characters a file name may not hold (kept to the portable set) and their replacements.
const Pair kInvalidChars[9] = {
    {u"\\", u"-"}, {u"/", u"-"}, {u":", u"-"}, {u"*", u"-"}, {u"?", u"_"},
    {u"<", u"("},  {u">", u")"}, {u"|", u"-"}, {u"\"", u"'"},
};

const Pair kUserReplace[3] = {
    {u" and ", u" & "},
    {u" & ", u" and "},
    {u"\u2019|\u2032|\u00B4", u"'"},
};

const char16_t* const kAssociateExtension = u"m4?|mp4";
const char16_t* const kAssociateModifier = u"Ctrl";
const char16_t* const kAssociateArguments = u"%1";

QString str(const char16_t* s) { return QString::fromUtf16(s); }

void setHeader(TOptionGrid& grid, const QStringList& texts)
{
    for (int c = 0; c < texts.size(); ++c) grid.SetCell(c, 0, texts[c]);
}

void setFilenameCharHeader(TOptionGrid& grid)
{
    setHeader(grid, {str(u"無効文字"), str(u"変換文字")});
}

void setUserReplaceHeader(TOptionGrid& grid)
{
    setHeader(grid, {str(u"検索文字列"), str(u"置換文字列")});
}

void setAssociateHeader(TOptionGrid& grid)
{
    const QStringList texts = {str(u"拡張子"), str(u"修飾キー"), str(u"実行アプリケーション"), str(u"引数")};
    // The header starts at column 1; column 0 (acHandle) keeps an empty header.
    for (int c = 0; c < texts.size(); ++c) grid.SetCell(c + 1, 0, texts[c]);
}

// Leaves column acProgram alone, so a program the user chose survives a reset of this row.
void writeBuiltinAssociateRow(TOptionGrid& grid)
{
    grid.SetCell(acExtension, 1, str(kAssociateExtension));
    grid.SetCell(acModifier, 1, str(kAssociateModifier));
    grid.SetCell(acArguments, 1, str(kAssociateArguments));
}

void writeBuiltinUserReplaceRows(TOptionGrid& grid)
{
    for (int r = 1; r < kRuleGridRows; ++r) {
        // Rows 1 to 3 take the three kUserReplace rules; rows 4 to 9 are emptied.
        const bool builtin = r - 1 < 3;
        grid.SetCell(0, r, builtin ? str(kUserReplace[r - 1].from) : QString());
        grid.SetCell(1, r, builtin ? str(kUserReplace[r - 1].to) : QString());
    }
}

TOptionGrid emptyGrid(int cols, int rows)
{
    TOptionGrid g;
    g.ColCount = cols;
    g.FixedRows = 1;
    g.SetRowCount(rows);
    return g;
}

} // namespace

QStringList AssociateModifiers()
{
    return {QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("Shift+Ctrl")};
}

TOptionGrid DefaultFilenameCharGrid()
{
    TOptionGrid g = emptyGrid(2, kRuleGridRows);
    setFilenameCharHeader(g);
    // kInvalidChars has nine entries, one for each of rows 1 to 9 below the header.
    for (int r = 1; r < kRuleGridRows; ++r) {
        g.SetCell(0, r, str(kInvalidChars[r - 1].from));
        g.SetCell(1, r, str(kInvalidChars[r - 1].to));
    }
    return g;
}

TOptionGrid DefaultUserReplaceGrid()
{
    TOptionGrid g = emptyGrid(2, kRuleGridRows);
    setUserReplaceHeader(g);
    writeBuiltinUserReplaceRows(g);
    return g;
}

TOptionGrid DefaultAssociateGrid()
{
    // Two rows: the header and one built-in association; ColWidths holds one width per column.
    TOptionGrid g = emptyGrid(5, 2);
    g.ColWidths = {17, 57, 55, 314, 64};
    setAssociateHeader(g);
    writeBuiltinAssociateRow(g);
    return g;
}

QList<TCheckItem> DefaultGenreList()
{
    TStringList genres;
    GenreHooks::ID3_Genres(genres, kWithExtendedGenres);
    QList<TCheckItem> result;
    // Looks up each number from 0 to Count-1 by its object, so the result is in genre-number order
    // whatever order the list has; a number with no item is skipped.
    for (int n = 0; n < genres.Count(); ++n) {
        const int i = genres.IndexOfObject(reinterpret_cast<void*>(qintptr(n)));
        if (i >= 0) result.append({genres[i], true});
    }
    return result;
}

void LoadFilenameCharGrid(const TMemIniFile& ini, TOptionGrid& grid)
{
    LoadGridRowsFromIni(ini, grid, kSectionInvalidChar, 1);
    // A stored table of 12 rows fails this check: the grid is cut to 10 rows and all nine
    // replacements go back to the built-in ones.
    if (grid.RowCount() != kRuleGridRows) {
        // A table of another size is not trusted: its replacements start over.
        grid.FixedRows = 1;
        grid.SetRowCount(kRuleGridRows);
        for (int r = 1; r < kRuleGridRows; ++r) grid.SetCell(1, r, str(kInvalidChars[r - 1].to));
    }
    setFilenameCharHeader(grid);
    // The characters themselves are fixed; only their replacements are the user's.
    for (int r = 1; r < kRuleGridRows; ++r) grid.SetCell(0, r, str(kInvalidChars[r - 1].from));
}

void LoadUserReplaceGrid(const TMemIniFile& ini, TOptionGrid& grid)
{
    LoadGridRowsFromIni(ini, grid, kSectionUserReplace, 1);
    if (grid.RowCount() != kRuleGridRows) {
        grid.FixedRows = 1;
        grid.SetRowCount(kRuleGridRows);
        writeBuiltinUserReplaceRows(grid);
    }
    setUserReplaceHeader(grid);
}

void LoadAssociateGrid(const TMemIniFile& ini, TOptionGrid& grid)
{
    LoadColWidthsFromIni(ini, grid, kSectionAssociate, kSectionAssociate + QStringLiteral("ColWidths"));
    LoadGridRowsFromIni(ini, grid, kSectionAssociate, 1);
    // A table that loaded as header plus one row with a blank extension counts as unset and gets
    // the built-in extension, modifier and arguments.
    if (grid.RowCount() == 2 && Trim(grid.Cell(acExtension, 1)).isEmpty()) {
        grid.FixedRows = 1;
        grid.SetRowCount(2);
        writeBuiltinAssociateRow(grid);   // the program cell stays as it is
    }
    setAssociateHeader(grid);
}

void LoadScriptReplace(const TMemIniFile& ini, QStringList& lines)
{
    QStringList stored;
    LoadStringsFromIni(ini, stored, kSectionScriptReplace);
    // A saved list always has its "Count": a count of 0 is a memo the user
    // emptied and stays empty; only a section without lines keeps the current ones.
    if (!stored.isEmpty() || ini.ReadInteger(kSectionScriptReplace, QStringLiteral("Count"), -1) == 0) lines = stored;
}

void LoadGenreList(const TMemIniFile& ini, QList<TCheckItem>& genres)
{
    genres.clear();
    QStringList lines;
    LoadStringsFromIni(ini, lines, kSectionGenreList);
    // Fewer than 21 lines, an empty section included, gives DefaultGenreList; genres was cleared
    // above, so the current list is never kept.
    if (lines.size() < kMinStoredGenreLines) {
        genres = DefaultGenreList();
        return;
    }
    for (const QString& line : lines) {
        if (line.size() < 2) continue;
        // A line is a check flag, a separator and the text: "1,Rock" gives a checked "Rock"; lines
        // shorter than two characters are dropped.
        genres.append({line.mid(2), line[0] == QChar('1')});
    }
}

void LoadUserGenreList(const TMemIniFile& ini, QStringList& lines)
{
    LoadStringsFromIni(ini, lines, kSectionUserGenreList);
}

void SaveFilenameCharGrid(TMemIniFile& ini, const TOptionGrid& grid)
{
    // Row 0 is saved too; loading starts at row 1 and rewrites the header anyway.
    SaveGridRowsToIni(ini, grid, kSectionInvalidChar, 0);
}

void SaveUserReplaceGrid(TMemIniFile& ini, const TOptionGrid& grid)
{
    SaveGridRowsToIni(ini, grid, kSectionUserReplace, 0);
}

void SaveAssociateGrid(TMemIniFile& ini, const TOptionGrid& grid)
{
    SaveColWidthsToIni(ini, grid, kSectionAssociate, kSectionAssociate + QStringLiteral("ColWidths"));
    SaveGridRowsToIni(ini, grid, kSectionAssociate, 0);
}

void SaveScriptReplace(TMemIniFile& ini, const QStringList& lines)
{
    SaveStringsToIni(ini, lines, kSectionScriptReplace);
}

void SaveGenreList(TMemIniFile& ini, const QList<TCheckItem>& genres)
{
    QStringList lines;
    // Writes the form LoadGenreList reads: flag digit, comma, text.
    for (const TCheckItem& g : genres) lines.append((g.Checked ? QStringLiteral("1,") : QStringLiteral("0,")) + g.Text);
    SaveStringsToIni(ini, lines, kSectionGenreList);
}

void SaveUserGenreList(TMemIniFile& ini, const QStringList& lines)
{
    SaveStringsToIni(ini, lines, kSectionUserGenreList);
}
