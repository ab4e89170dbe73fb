/*
 * Checks the reading of HTML tables into tab-separated rows, with line breaks inside cells written
 * as the marker. Fixture payloads go through NormalizeHtmlClipboardData first, as on the clipboard
 * path. Table-driven cases pin down the markup rules: upper- versus lower-case tag modes, <br>
 * handling, whitespace, entity decoding after tag removal, and bounded spans.
 */
#include <gtest/gtest.h>

#include "common/htmlclipboarddata.h"
#include "common/htmltableparser.h"
#include "fakeclipboard.h"
#include "support/testsupport.h"

namespace {

const QString M = QStringLiteral("\\n_CRCell");

// The seeded "old" row shows that parsing replaces the list, since no expectation contains it.
QStringList parse(const QString& html)
{
    TStringList rows;
    rows.Add(QStringLiteral("old"));
    ParseHtmlTableText(html, rows, M);
    return rows.ToQStringList();
}

// Clipboard HTML as the desktop clipboard hands it to the parser.
QString clipboardHtml(const QString& fixture)
{
    return QString::fromUtf8(NormalizeHtmlClipboardData(ReadAll(FixturePath(QStringLiteral("clipboard/") + fixture))));
}

TEST(HtmlTableParser, ReadsARangeCopiedFromLibreOfficeCalc)
{
    // Lower-case markup without a table body: everything between the head and
    // the end of the body is read. Empty cells hold a lone <br>, a line break
    // inside a cell is a <br>, the merged C6:D6 spans two columns.
    EXPECT_EQ(parse(clipboardHtml(QStringLiteral("calc_range.html"))),
              (QStringList{
                  QStringLiteral("Track\tTitle\tArtist\tNote"),
                  QStringLiteral("1\tRock & Roll <Live>\tThe \"Band\"\t"),
                  QStringLiteral("2\tLine one") + M + QStringLiteral("Line two\tCaf\u00E9 \u00DCn\u00EFcode\tpadded"),
                  QStringLiteral("\t\t\t"),
                  QStringLiteral("4\t\u65E5\u672C\u8A9E\u306E\u30BF\u30A4\u30C8\u30EB\t\uFF76\uFF9E\uFF77\uFF9E half\tab"),
                  QStringLiteral("5\t\tmerged wide\t"),
              }));
}

// The caption and header cells come out joined without tabs into the first row, while merged cells
// leave the following cells in their own columns.
TEST(HtmlTableParser, ReadsATableCopiedFromAWebPage)
{
    // A browser's payload: caption and header cells run into the first row,
    // nested formatting tags vanish, merged cells keep the next cells in their
    // columns (a cell two columns wide, a cell two rows high).
    EXPECT_EQ(parse(clipboardHtml(QStringLiteral("firefox_table.html"))),
              (QStringList{
                  QStringLiteral("Album listNo.TitleArtistNotes"),
                  QStringLiteral("1\tRock & Roll<Live>\tBeyonc\u00E9 & Friends\tfirst") + M + QStringLiteral("second line"),
                  QStringLiteral("2\tCaf\u00E9\u00A0Society\u2014 both columns\t\t\"quoted\""),
                  QStringLiteral("3\tPart A\tM\u00FCller\tnestedtags"),
                  QStringLiteral("\tPart B\t\u00A9 2020 \u2013 \u6771\u4EAC\t"),
              }));
}

struct Case {
    const char* name;
    const char* html;
    QStringList rows;
};

// The upper-case TBODY mode reads only the first body, while lower-case tags read everything
// between the head and the end of the body.
TEST(HtmlTableParser, FollowsTheMarkupRules)
{
    // In the last case the huge colspan is capped: "a" is followed by 1000 tabs before "b", that
    // is 999 empty columns for the span plus one separator, so a cell spans at most 1000 columns.
    const Case cases[] = {
        {"upper-case table body: only the first body is read",
         "<TABLE><TBODY><TR><TD>a</TD><TD>b</TD></TR></TBODY></TABLE><TABLE><TBODY><TR><TD>c</TD></TR></TBODY>",
         {"a\tb"}},
        {"lower-case tags read every table between head and body end",
         "<html><head><title>t</title></head><body><table><tr><td>a</td></tr></table>"
         "<table><tr><td>b</td></tr></table></body><tr><td>x</td></tr>",
         {"a", "b"}},
        {"upper-case body without its end: lower-case mode finds no row",
         "<TBODY><TR><TD>a</TD></TR>", {}},
        {"lower-case row ends are not rows in upper-case mode",
         "<TBODY><tr><td>a</td></tr></TBODY>", {}},
        {"a lone <br> is an empty cell, two give one marker, between words one marker",
         "<table><tr><td><br></td><td><BR><br></td><td>a<br>b</td></tr></table>",
         {"\t\\n_CRCell\ta\\n_CRCellb"}},
        {"line-break tags with a slash or attributes are plain tags",
         "<table><tr><td>a<br/>b<br class=x>c</td></tr></table>", {"abc"}},
        {"spaces next to tags go, spaces between words stay",
         "<table><tr><td> a <b> bold </b> c d </td></tr></table>", {"aboldc d"}},
        {"CR LF inside a cell joins the words; a lone LF stays",
         "<table><tr><td>one\r\ntwo</td><td>x</td>\n</tr></table>", {"onetwo\tx\t\n"}},
        {"a TAB in the markup separates nothing", "<table><tr><td>a\tb</td></tr></table>", {"ab"}},
        {"entities are decoded after the tags are gone",
         "<table><tr><td>&lt;b&gt;x&lt;/b&gt; &amp;amp;</td></tr></table>", {"<b>x</b> &amp;"}},
        {"every row end gives a row", "<table><tr><td></td></tr><tr></tr></table>", {"", ""}},
        {"a \"<\" without \">\" stays as text, a stray \">\" too",
         "<table><tr><td>1 > 0</td><td>a <b</td></tr></table>", {"1 >0\ta<b"}},
        {"spans are bounded", "<table><tr><td colspan=99999999>a</td><td>b</td></tr></table>",
         {QStringLiteral("a") + QString(999, u'\t') + QStringLiteral("\tb")}},
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (const QString& r : c.rows) expected.append(r);
        // The case name is streamed with a failure to identify the rule.
        EXPECT_EQ(parse(QString::fromUtf8(c.html)), expected) << c.name;
    }
}

TEST(HtmlTableParser, ReadsTheClipboardsHtmlFormat)
{
    // The HTML format is registered under 0xC100 here, so any id remembered earlier is forgotten
    // first.
    ForgetRememberedFormats();
    TFakeClipboard clip;
    clip.add(0xC100, QStringLiteral("HTML Format"), "<TBODY><TR><TD>x</TD><TD>y</TD></TR></TBODY>");
    TStringList rows;
    // The return value is the rows' text with CR LF row ends.
    EXPECT_EQ(ParseHtmlClipboardTable(rows, M), QStringLiteral("x\ty\r\n"));
    clip.formats.clear();
    // Once no HTML format is present, the result is empty and the row from the previous call is
    // removed as well.
    EXPECT_EQ(ParseHtmlClipboardTable(rows, M), QString());
    EXPECT_EQ(rows.Count(), 0);
}

} // namespace
