/*
 * Checks how clipboard text is split into table rows and how PasteTableFromClipboard picks a
 * reader from a list of format names. Each fixture format holds a distinct one-cell payload, so
 * the returned text shows whether the HTML, XML spreadsheet or plain-text reader ran. Each test
 * first sets a fake or Qt-backed clipboard as the global source and clears the remembered format
 * ids, so lookups start afresh.
 */
#include <gtest/gtest.h>

#include <QMimeData>

#include "common/clipboardtable.h"
#include "common/qtclipboardsource.h"
#include "fakeclipboard.h"
#include "support/testsupport.h"

namespace {

const QString M = QStringLiteral("\\n_CRCell");

// The "old" row is added first, so every expectation also shows that the split replaces what the
// list held instead of appending to it.
QStringList rowsOf(const QString& text)
{
    TStringList rows;
    rows.Add(QStringLiteral("old"));
    SplitClipboardTextRows(text, rows, M);
    return rows.ToQStringList();
}

TEST(ClipboardTable, PlainTextRowsEndAtAnyLineBreakAndQuotedCellsKeepTheirs)
{
    EXPECT_EQ(rowsOf(QStringLiteral("a\tb\r\nc\td\r\n")), (QStringList{QStringLiteral("a\tb"), QStringLiteral("c\td")}));
    EXPECT_EQ(rowsOf(QStringLiteral("a\tb\nc\td\n")), (QStringList{QStringLiteral("a\tb"), QStringLiteral("c\td")}));
    EXPECT_EQ(rowsOf(QStringLiteral("one row")), (QStringList{QStringLiteral("one row")}));
    // The last break only ends row "a", and the blank line between the two breaks is the empty
    // second row.
    EXPECT_EQ(rowsOf(QStringLiteral("a\r\n\r\n")), (QStringList{QStringLiteral("a"), QString()}));
    // A leading break gives an empty first row, and a lone CR ends a row just as LF does.
    EXPECT_EQ(rowsOf(QStringLiteral("\r\nb\rc")), (QStringList{QString(), QStringLiteral("b"), QStringLiteral("c")}));
    // Line breaks inside a quoted cell become the marker; the quotes stay.
    EXPECT_EQ(rowsOf(QStringLiteral("\"a\nb\"\tc\nd")), (QStringList{QStringLiteral("\"a\\n_CRCellb\"\tc"), QStringLiteral("d")}));
    // Inside quotes, CR LF gives one marker and a lone CR gives another, so there are two markers,
    // not three.
    EXPECT_EQ(rowsOf(QStringLiteral("\"a\r\nb\rc\"")), (QStringList{QStringLiteral("\"a\\n_CRCellb\\n_CRCellc\"")}));
    // Empty text leaves no rows, and the seeded "old" row is gone too.
    EXPECT_TRUE(rowsOf(QString()).isEmpty());
}

class PasteTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp registers its formats under its own ids, so ids remembered by an earlier test are
        // dropped first.
        ForgetRememberedFormats();
        clip.add(CF_UNICODETEXT);
        clip.add(0xC300, QStringLiteral("HTML Format"), "<TBODY><TR><TD>html</TD></TR></TBODY>");
        clip.add(0xC301, QStringLiteral("XML Spreadsheet"),
                 "<Table ss:ExpandedColumnCount=\"1\" ss:ExpandedRowCount=\"1\"><Row><Cell><Data>xml</Data></Cell></Row>");
        clip.text = QStringLiteral("plain\r\n");
    }
    // The rows are cleared before each call, so the returned text and the rows come from this
    // paste alone.
    QString paste(const QString& names)
    {
        rows.Clear();
        return PasteTableFromClipboard(rows, M, names);
    }
    // Constructing the fake makes it the global clipboard source and destroying it unsets that, so
    // each test runs against its own fixture.
    TFakeClipboard clip;
    TStringList rows;
};

TEST_F(PasteTable, ChoosesTheReaderByTheFormatNames)
{
    // A "Star Embed" name selects the HTML reader even though XML Spreadsheet is also listed.
    // Without it, XML Spreadsheet wins, and "HTML Format" alone or a lower-case "star embed" falls
    // back to plain text.
    EXPECT_EQ(paste(QStringLiteral("\nCF_TEXT\n49920 XML Spreadsheet\n49921 Star Embed Source (XML)")), QStringLiteral("html\r\n"));
    EXPECT_EQ(paste(QStringLiteral("\nCF_TEXT\n49920 XML Spreadsheet")), QStringLiteral("xml\r\n"));
    EXPECT_EQ(paste(QStringLiteral("\nCF_TEXT\n49920 HTML Format")), QStringLiteral("plain\r\n"));
    EXPECT_EQ(paste(QStringLiteral("\nCF_TEXT\n1 star embed")), QStringLiteral("plain\r\n"));
    // Without names the list is built from the clipboard: no "Star Embed" there.
    EXPECT_EQ(paste(QString()), QStringLiteral("xml\r\n"));
}

TEST_F(PasteTable, AnEmptyClipboardGivesNoRows)
{
    clip.formats.clear();
    clip.text.clear();
    rows.Add(QStringLiteral("old"));
    // Called without names on an empty clipboard, the paste returns an empty string and still
    // clears the rows it was given.
    EXPECT_EQ(PasteTableFromClipboard(rows, M), QString());
    EXPECT_EQ(rows.Count(), 0);
}

// A clipboard whose text cannot be read.
class TLockedClipboard : public TFakeClipboard {
public:
    QString AsText() override { throw EClipboardException(QStringLiteral("locked")); }
};

TEST(PasteTableFailure, AFailedReadLeavesTheRows)
{
    TLockedClipboard clip;
    TStringList rows;
    rows.Add(QStringLiteral("kept"));
    // The names list only CF_TEXT, so the text reader runs, AsText throws, and the rows seeded
    // with "kept" must come back unchanged.
    EXPECT_THROW(PasteTableFromClipboard(rows, M, QStringLiteral("\nCF_TEXT")), EClipboardException);
    EXPECT_EQ(rows.ToQStringList(), QStringList{QStringLiteral("kept")});
}

// The desktop clipboard after copying a range in LibreOffice Calc (the payloads
// and MIME types as captured).
TEST(PasteTableFromDesktop, ReadsLibreOfficeCalcFromItsHtml)
{
    ForgetRememberedFormats();
    QMimeData mime;
    mime.setData(QStringLiteral("application/x-openoffice-embed-source-xml;windows_formatname=\"Star Embed Source (XML)\""), "PK");
    mime.setData(QStringLiteral("text/html"), ReadAll(FixturePath(QStringLiteral("clipboard/calc_range.html"))));
    mime.setData(QStringLiteral("application/x-openoffice-sylk;windows_formatname=\"Sylk\""), "ID;PCALCOOO32");
    mime.setData(QStringLiteral("text/plain"), ReadAll(FixturePath(QStringLiteral("clipboard/calc_range.txt"))));
    // The source reaches the MIME data through the lambda, so mime must outlive every use of the
    // source.
    TQtClipboardSource source([&mime] { return &mime; });
    SetClipboardSource(&source);

    TStringList rows;
    // The names are built from the MIME types, and the test expects the Sylk type to show up as
    // CF_SYLK and text/plain as CF_TEXT.
    const QString names = GetClipboardFormatNames();
    EXPECT_TRUE(names.contains(u"CF_SYLK"));
    EXPECT_TRUE(names.contains(u"CF_TEXT"));
    // A Star Embed type is among the names, so the HTML reader runs and the line break inside a
    // cell becomes the marker.
    PasteTableFromClipboard(rows, M, names);
    ASSERT_EQ(rows.Count(), 6);
    EXPECT_EQ(rows[2], QStringLiteral("2\tLine one\\n_CRCellLine two\tCaf\u00E9 \u00DCn\u00EFcode\tpadded"));
    EXPECT_EQ(rows[5], QStringLiteral("5\t\tmerged wide\t"));

    // The same range from a program that offers only text: LF rows.
    QMimeData textOnly;
    textOnly.setData(QStringLiteral("text/plain"), ReadAll(FixturePath(QStringLiteral("clipboard/calc_range.txt"))));
    TQtClipboardSource textSource([&textOnly] { return &textOnly; });
    SetClipboardSource(&textSource);
    // Only text is offered here, so the plain reader splits the LF rows and the trailing empty
    // cell of row 5 stays.
    PasteTableFromClipboard(rows, M);
    ASSERT_EQ(rows.Count(), 6);
    EXPECT_EQ(rows[0], QStringLiteral("Track\tTitle\tArtist\tNote"));
    EXPECT_EQ(rows[5], QStringLiteral("5\t\tmerged wide\t"));
    // Both sources point at locals of this test, so the global source is unset before those locals
    // are destroyed.
    SetClipboardSource(nullptr);
}

} // namespace
