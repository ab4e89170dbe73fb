/*
 * Checks that splitting delimited text ends rows at CR, LF or CR LF outside quotes, and that a
 * quoted field may hold breaks, delimiters and doubled quotes. SplitDelimitedTable returns
 * unquoted cells, while SplitDelimitedRows returns each row as raw text with its quotes kept.
 */
#include "common/delimitedrows.h"

#include <gtest/gtest.h>

namespace {

using Table = QVector<QStringList>;

struct Case {
    const char* text;
    Table rows;
};

} // namespace

TEST(DelimitedRows, RowsEndAtAnyLineBreakOutsideQuotes)
{
    const Case cases[] = {
        {"a\tb\nc\td\n", {{"a", "b"}, {"c", "d"}}},
        {"a\r\nb\rc\nd", {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"a\tb\r\n\r\nc\t\r\n\"x\"y\tz", {{"a", "b"}, {""}, {"c", ""}, {"\"x\"y", "z"}}},
        {"a\n\n", {{"a"}, {""}}},
        {"\n", {{""}}},
        {"", {}},
        // A quoted cell keeps its line breaks, delimiters and (single) quotes.
        {"\"two\nlines\"\tb\nnext", {{"two\nlines", "b"}, {"next"}}},
        {"\"cr\r\nlf\"\r\n\"lone\rcr\"", {{"cr\r\nlf"}, {"lone\rcr"}}},
        {"\"say \"\"hi\"\"\"\t\"a\tb\"\t\"\"", {{"say \"hi\"", "a\tb", ""}}},
        // A quote that does not close a field is an ordinary character.
        {"\"open\nrest", {{"\"open"}, {"rest"}}},
        {"\"a\"b\nc\"", {{"\"a\"b"}, {"c\""}}},
        {"5\" disk\tx", {{"5\" disk", "x"}}},
    };
    // The input text is streamed with a failure, so it is clear which case broke.
    for (const Case& c : cases) EXPECT_EQ(SplitDelimitedTable(QString::fromUtf8(c.text), u'\t'), c.rows) << c.text;
    // The delimiter is a parameter: with a comma, the quoted "b,c" stays one cell.
    EXPECT_EQ(SplitDelimitedTable("a,\"b,c\"\nd", u','), (Table{{"a", "b,c"}, {"d"}}));
}

TEST(DelimitedRows, RawRowsKeepQuotedCellsAsTheyStand)
{
    // The quoted break stays inside the first row together with its quotes, and the final CR LF
    // adds no empty row.
    EXPECT_EQ(SplitDelimitedRows("\"a\nb\"\tc\nd\r\n", u'\t'), (QStringList{"\"a\nb\"\tc", "d"}));
    EXPECT_TRUE(SplitDelimitedRows("", u'\t').isEmpty());
}
