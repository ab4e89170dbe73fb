#include <gtest/gtest.h>

#include "common/xmlspreadsheetparser.h"
#include "fakeclipboard.h"
#include "platform/exceptions.h"
#include "support/testsupport.h"

namespace {

const QString M = QStringLiteral("\\n_CRCell");

QStringList parse(const QString& xml)
{
    TStringList rows;
    rows.Add(QStringLiteral("old"));
    ParseXmlSpreadsheetText(xml, rows, M);
    return rows.ToQStringList();
}

QString table(int cols, int rows, const QString& body)
{
    return QStringLiteral("<Styles><Style ss:ID=\"Default\"/></Styles><Table ss:ExpandedColumnCount=\"%1\" "
                          "ss:ExpandedRowCount=\"%2\">")
               .arg(cols)
               .arg(rows) +
           body + QStringLiteral("</Table>");
}

QString cell(const QString& text, const QString& attrs = {})
{
    return QStringLiteral("<Cell%1><Data ss:Type=\"String\">%2</Data></Cell>").arg(attrs, text);
}

TEST(XmlSpreadsheetParser, ReadsARangeAsASpreadsheetPutsItOnTheClipboard)
{
    // The clipboard form: CR LF lines, the declared size, rows and cells placed
    // by index, a formatted text run, line breaks as character references, and
    // the terminating zero byte of the clipboard block.
    ForgetRememberedFormats();
    TFakeClipboard clip;
    clip.add(CF_UNICODETEXT);
    clip.add(0xC200, QStringLiteral("XML Spreadsheet"), ReadAll(FixturePath(QStringLiteral("clipboard/excel_range.xml"))));
    TStringList rows;
    const QString text = ParseXmlSpreadsheetTable(rows, M);
    EXPECT_EQ(rows.ToQStringList(),
              (QStringList{
                  QStringLiteral("Track\tTitle\tArtist\t\"\"\tComment"),
                  QStringLiteral("1\t\"First line\\n_CRCellSecond line\"\t\"Tom & Jerry <Live>\"\t\"say \"\"hi\"\"\"\t\"\""),
                  QStringLiteral("\"\"\t\"\"\t\"\"\t\"\"\t\"\""),
                  QStringLiteral("\"\"\t\"<B>Bold</B> run\"\t\\n_CRCellx\t\"\"\t\"\""),
                  QStringLiteral("5\t\u6771\u4EAC\u30BF\u30A4\u30C8\u30EB\t\"\"\t\"\uFF76\uFF9E \uFF77\uFF9E\"\t\"\""),
              }));
    EXPECT_EQ(text, rows.Text());
}

TEST(XmlSpreadsheetParser, SizesATableThatDeclaresNoneByItsData)
{
    // LibreOffice Calc's spreadsheet XML: no declared size, LF lines, empty
    // elements for cells without data, sparse cells and rows.
    const QString xml = QString::fromUtf8(ReadAll(FixturePath(QStringLiteral("clipboard/calc_export_2003.xml"))));
    const QString e = QStringLiteral("\"\"");
    EXPECT_EQ(parse(xml),
              (QStringList{
                  QStringLiteral("Track\tTitle\tArtist\tNote\t\"\"\t\"\""),
                  QStringLiteral("1\t\"Rock & Roll <Live>\"\t\"The \"\"Band\"\"\"\t\"\"\t\"\"\t\"\""),
                  QStringLiteral("2\t\"Line one\\n_CRCellLine two\"\t\"Caf\u00E9 \u00DCn\u00EFcode\"\t\"   padded  \"\t\"\"\t\"\""),
                  QStringList(6, e).join(u'\t'),
                  QStringLiteral("4\t\u65E5\u672C\u8A9E\u306E\u30BF\u30A4\u30C8\u30EB\t\"\uFF76\uFF9E\uFF77\uFF9E half\"\tab\t\"\"\t\"\""),
                  QStringLiteral("5\t\"\"\t\"merged wide\"\t\"\"\t\"\"\t\"\""),
                  QStringList(6, e).join(u'\t'),
                  QStringLiteral("\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"far F8\""),
                  QStringList(6, e).join(u'\t'),
                  QStringLiteral("\"\"\t\"B10 only\"\t\"\"\t\"\"\t\"\"\t\"\""),
              }));
}

TEST(XmlSpreadsheetParser, PlacesRowsAndCellsByIndex)
{
    const QString e3 = QStringLiteral("\"\"\t\"\"\t\"\"");
    // No row end: the declared size of empty cells.
    EXPECT_EQ(parse(table(3, 2, {})), (QStringList{e3, e3}));
    // A row with index 3 after the first leaves the second empty; the next row is the fourth.
    EXPECT_EQ(parse(table(3, 4, QStringLiteral("<Row>") + cell("a") + QStringLiteral("</Row><Row ss:Index=\"3\">") +
                                    cell("c") + QStringLiteral("</Row><Row>") + cell("d") + QStringLiteral("</Row>"))),
              (QStringList{QStringLiteral("a\t\"\"\t\"\""), e3, QStringLiteral("c\t\"\"\t\"\""), QStringLiteral("d\t\"\"\t\"\"")}));
    // A cell with index 4 as the second cell; the next cell is the fifth.
    EXPECT_EQ(parse(table(5, 1, QStringLiteral("<Row>") + cell("a") + cell("d", QStringLiteral(" ss:Index=\"4\"")) +
                                    cell("e") + QStringLiteral("</Row>"))),
              (QStringList{QStringLiteral("a\t\"\"\t\"\"\td\te")}));
    // An empty element takes its own place: the cell after it is the next column.
    EXPECT_EQ(parse(table(3, 2, QStringLiteral("<Row ss:Index=\"1\"/><Row><Cell ss:Index=\"2\"/>") + cell("c") +
                                    QStringLiteral("</Row>"))),
              (QStringList{e3, QStringLiteral("\"\"\t\"\"\tc")}));
    // A later row or cell at the same place replaces the earlier one.
    EXPECT_EQ(parse(table(2, 1, QStringLiteral("<Row>") + cell("a") + cell("b", QStringLiteral(" ss:Index=\"1\"")) +
                                    QStringLiteral("</Row><Row ss:Index=\"1\">") + cell("z") + QStringLiteral("</Row>"))),
              (QStringList{QStringLiteral("z\t\"\"")}));
}

TEST(XmlSpreadsheetParser, ReadsCellText)
{
    auto one = [](const QString& data) {
        return parse(table(2, 1, QStringLiteral("<Row><Cell><Data>x</Data></Cell>") + data + QStringLiteral("</Row>")))
            .value(0)
            .mid(2);
    };
    EXPECT_EQ(one(QStringLiteral("<Cell><ss:Data ss:Type=\"String\">prefixed</ss:Data></Cell>")), QStringLiteral("prefixed"));
    EXPECT_EQ(one(cell(QStringLiteral("a&#13;&#10;b&#13;&#10;c"))), QStringLiteral("a\\n_CRCellb\\n_CRCellc"));
    EXPECT_EQ(one(cell(QStringLiteral("a&#10;b"))), QStringLiteral("a\\n_CRCellb"));
    EXPECT_EQ(one(cell(QStringLiteral("a\nb"))), QStringLiteral("a\\n_CRCellb"));
    EXPECT_EQ(one(cell(QStringLiteral("a&#9;b&#x41;&amp;lt;"))), QStringLiteral("a&#9;bA&lt;"));
    EXPECT_EQ(one(cell(QStringLiteral("&lt;&gt;&amp;&eacute;"))), QStringLiteral("<>&\u00E9"));
    EXPECT_EQ(one(cell(QStringLiteral("a\"b"))), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(one(cell(QStringLiteral(" ab"))), QStringLiteral("\" ab\""));
    EXPECT_EQ(one(QStringLiteral("<Cell ss:Formula=\"=A1\"></Cell>")), QStringLiteral("\"\""));
    // The first cell of a row is trimmed; a line feed written as it is inside
    // the data is a line break of the cell.
    EXPECT_EQ(parse(table(1, 1, QStringLiteral("<Row>") + cell(QStringLiteral(" \t a b \t")) + QStringLiteral("</Row>"))),
              (QStringList{QStringLiteral("\"a b\"")}));
    // Text behind the last cell and the last row is not read.
    EXPECT_EQ(parse(table(1, 1, QStringLiteral("<Row>") + cell("a") + QStringLiteral("<Cell><Data>b</Data></Row>") +
                                    QStringLiteral("<Row>") + cell("c"))),
              (QStringList{QStringLiteral("a")}));
}

TEST(XmlSpreadsheetParser, PositionsOutsideTheTableRaise)
{
    TStringList rows;
    const QString row2 = QStringLiteral("<Row>") + cell("a") + QStringLiteral("</Row>");
    EXPECT_THROW(ParseXmlSpreadsheetText(table(1, 2, row2 + QStringLiteral("<Row ss:Index=\"0\">") + cell("b") + QStringLiteral("</Row>")), rows, M),
                 EListError);
    // The rows stored before the error stay.
    EXPECT_EQ(rows.ToQStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("\"\"")}));
    EXPECT_THROW(ParseXmlSpreadsheetText(table(1, 1, row2 + row2), rows, M), EListError);
    EXPECT_THROW(ParseXmlSpreadsheetText(table(1, 1, QStringLiteral("<Row>") + cell("a", QStringLiteral(" ss:Index=\"2\"")) + QStringLiteral("</Row>")), rows, M),
                 EListError);
    EXPECT_THROW(ParseXmlSpreadsheetText(table(1, 1, QStringLiteral("<Row ss:Index=\"one\">") + cell("a") + QStringLiteral("</Row>")), rows, M),
                 EConvertError);
}

TEST(XmlSpreadsheetParser, RefusesHugeTablesAndReadsNothingWithoutASize)
{
    TStringList rows;
    EXPECT_THROW(ParseXmlSpreadsheetText(table(16384, 1048576, {}), rows, M), EListError);
    EXPECT_THROW(ParseXmlSpreadsheetText(QStringLiteral("<Table><Row ss:Index=\"2000000000\">") + cell("a") + QStringLiteral("</Row></Table>"), rows, M),
                 EListError);
    EXPECT_TRUE(parse(QStringLiteral("<Table ss:ExpandedColumnCount=\"2\"><Row>") + cell("a") + QStringLiteral("</Row></Table>")).isEmpty());
    EXPECT_TRUE(parse(table(0, 3, {})).isEmpty());
    EXPECT_TRUE(parse(QString()).isEmpty());
}

TEST(XmlSpreadsheetParser, ReadsOneAttributeOfTheFirstTag)
{
    const QString xml = QStringLiteral("<RowX ss:Index=\"7\"><Row ss:Index=\"2\"><Cell ss:Index=\"3>");
    EXPECT_EQ(GetXmlTagAttribute(xml, QStringLiteral("Row"), QStringLiteral("Index")), QStringLiteral("7"));
    EXPECT_EQ(GetXmlTagAttribute(xml, QStringLiteral("Cell"), QStringLiteral("Index")), QString());
    EXPECT_EQ(GetXmlTagAttribute(xml, QStringLiteral("Table"), QStringLiteral("Index")), QString());
    EXPECT_EQ(GetXmlTagAttribute(QStringLiteral("<Row Index=\"2\">"), QStringLiteral("Row"), QStringLiteral("Index")), QString());
    EXPECT_EQ(GetXmlTagAttribute(QStringLiteral("<Row ss:Index=\"2\""), QStringLiteral("Row"), QStringLiteral("Index")), QString());
}

} // namespace
