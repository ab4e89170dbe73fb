#include "settings/optiongrid.h"
#include "settings/sectionrows.h"
#include "platform/memini.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TMemIniFile iniFromText(const QString& text)
{
    TMemIniFile ini{QString()};
    TStringList lines;
    lines.SetText(text);
    ini.SetStrings(lines);
    return ini;
}

} // namespace

TEST(GridRowSection, EveryCellTextReadsBackExactly)
{
    const QStringList cells = {
        "\\n",            // a typed backslash and n, as in a regular expression
        "\\\\n",          // an escaped backslash before n
        "two\r\nlines",
        "lf\nonly",
        "cr\ronly",
        "\r\n",
        "tab\there",
        "\"quoted\"",
        "say \"x\", \"y\"",
        "C:\\dir\\new",
        "ends\\",
        "\\",
        "\\r\\l\\0",
        QString("nul") + QChar(0) + "inside",
        " blank ",
        "",
        QString::fromUtf8("全角\u3000空白"),
    };
    TOptionGrid grid;
    grid.ColCount = 3;
    grid.SetRowCount(int(cells.size()) + 1);
    for (int i = 0; i < cells.size(); ++i) {
        grid.SetCell(i % 3, i + 1, cells[i]);
        grid.SetCell((i + 1) % 3, i + 1, "after");
    }
    QTemporaryDir dir;
    {
        TMemIniFile ini(dir.filePath("o.ini"), TTextEncoding::UTF8);
        SaveGridRowsToIni(ini, grid, "StrGridUserReplace", 0);
        ini.UpdateFile();
        // A line break is still "\n"; the typed "\n" is told apart from it.
        EXPECT_EQ(ini.ReadString("StrGridUserReplace", "1", ""), "\\\\n,after,");
        EXPECT_EQ(ini.ReadString("StrGridUserReplace", "3", ""), "after,,two\\nlines");
    }
    const TMemIniFile back(dir.filePath("o.ini"), TTextEncoding::UTF8);
    TOptionGrid loaded;
    loaded.ColCount = 3;
    LoadGridRowsFromIni(back, loaded, "StrGridUserReplace", 1);
    ASSERT_EQ(loaded.RowCount(), grid.RowCount());
    for (int r = 1; r < grid.RowCount(); ++r) EXPECT_EQ(loaded.Rows[r], grid.Rows[r]) << "row " << r;
}

TEST(GridRowSection, SectionsWrittenBeforeLoadAsTheyDid)
{
    // Without the escape marker only "\n" means anything: a line break.
    struct Case { const char* stored; QString cell; };
    const Case cases[] = {
        {"a\\nb", "a\r\nb"},
        {"\"a\\nb c\"", "a\r\nb c"},
        {"C:\\dir\\new", "C:\\dir\r\new"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"x\\l\\r\\0", "x\\l\\r\\0"},
    };
    for (const Case& c : cases) {
        const TMemIniFile ini = iniFromText(QStringLiteral("[g]\nCount=2\n1=") + c.stored + "\n");
        const TStoredGridRows rows(ini, "g");
        EXPECT_EQ(rows.Row(1), QStringList{c.cell}) << c.stored;
    }
}

TEST(StoredCounts, DamagedCountsAreNotTrusted)
{
    // A count this program never writes: the keys present decide, as when
    // "Count" is missing. The load stays as small as the section.
    for (const char* count : {"2000000000", "3000000", "2147483647", "0x7FFFFFFF", "99999999999", "many"}) {
        const TMemIniFile ini = iniFromText(QStringLiteral("[g]\nCount=%1\n0=h\n1=a\n2=b\n").arg(count));
        EXPECT_EQ(TStoredGridRows(ini, "g").Count(), 3) << count;
        QStringList list;
        LoadStringsFromIni(ini, list, "g");
        EXPECT_EQ(list, QStringList({"h", "a", "b"})) << count;
    }
    // Counts that can be real are kept: missing keys are empty rows or items.
    const TMemIniFile ini = iniFromText("[g]\nCount=5\n1=a\n[n]\nCount=-3\n");
    EXPECT_EQ(TStoredGridRows(ini, "g").Count(), 5);
    EXPECT_EQ(TStoredGridRows(ini, "n").Count(), -3);
    QStringList list;
    LoadStringsFromIni(ini, list, "g");
    EXPECT_EQ(list, QStringList({"", "a", "", "", ""}));
}

TEST(StoredCounts, CountingKeysStopsAtTheBound)
{
    TMemIniFile ini{QString()};
    for (int i = 0; i < kMaxStoredCount + 50; ++i) ini.WriteString("g", QString::number(i), "x");
    EXPECT_EQ(TStoredGridRows(ini, "g").Count(), kMaxStoredCount);
    QStringList list;
    LoadStringsFromIni(ini, list, "g");
    EXPECT_EQ(list.size(), kMaxStoredCount);
}
