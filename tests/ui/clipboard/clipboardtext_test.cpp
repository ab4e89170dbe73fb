// The clipboard conversions of single cells and of pasted rows.
#include "platform/stringlist.h"
#include "ui/clipboard/clipboardtext.h"

#include <gtest/gtest.h>

TEST(ClipboardText, CellsAreQuotedOnlyWhereTheTableWouldBreakOrWhenQuotingIsOn)
{
    struct Case {
        const char* text;
        bool noQuote;
        const char* expected;
    };
    const Case cases[] = {
        {"", true, ""},
        {"", false, ""},
        {"two words", true, "two words"},
        {"two words", false, "\"two words\""},
        {"say \"hi\" now", false, "\"say \"\"hi\"\" now\""},
        {"a\r\nb", true, "\"a\nb\""},
        {"a\r\nb", false, "\"a\nb\""},
        {"a\rb", true, "a\rb"},
        // A TAB is kept, inside quotes, so that a paste gives it back.
        {"a\tb", true, "\"a\tb\""},
        // So is a text a paste would take for a quoted one.
        {"\"x\"", true, "\"\"\"x\"\"\""},
        {"x \"y\"", true, "x \"y\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatClipboardCell(QString::fromUtf8(c.text), c.noQuote), QString::fromUtf8(c.expected)) << c.text;
}

TEST(ClipboardText, PastedRowsAreSplitAtTabsOutsideQuotes)
{
    TStringList rows;
    rows.Add(QStringLiteral("\"a\tb\"\tplain\t\"say \"\"hi\"\"\""));
    rows.Add(QString());
    rows.Add(QStringLiteral("x\t"));
    const QVector<QStringList> t = SplitPastedRows(rows);
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0], (QStringList{"a\tb", "plain", "say \"hi\""}));
    EXPECT_EQ(t[1], QStringList{QString()});
    EXPECT_EQ(t[2], (QStringList{"x", ""}));
}

TEST(ClipboardText, OneRowIsRepeatedOverALargerSelectionOnly)
{
    QVector<QStringList> one{{"v"}};
    RepeatOverSelection(one, 3, 2);
    EXPECT_EQ(one, (QVector<QStringList>{{"v", "v"}, {"v", "v"}, {"v", "v"}}));

    QVector<QStringList> row{{"a", "b"}};
    RepeatOverSelection(row, 2, 5);
    EXPECT_EQ(row, (QVector<QStringList>{{"a", "b"}, {"a", "b"}}));

    QVector<QStringList> flat{{"v"}};
    RepeatOverSelection(flat, 1, 4);   // one selected row: left as it is
    EXPECT_EQ(flat, (QVector<QStringList>{{"v"}}));

    QVector<QStringList> two{{"a"}, {"b"}};
    RepeatOverSelection(two, 5, 1);
    EXPECT_EQ(two.size(), 2);
}
