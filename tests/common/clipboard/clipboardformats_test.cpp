/*
 * Tests the clipboard-format listing, the ids it remembers, reading a format's data, the Qt
 * MIME-type source, and the normalising of HTML clipboard data. Each test fills a clipboard,
 * either a fake one or a source built from QMimeData, and then checks the listing text or the data
 * read back. The listing gives one entry per format in clipboard order, each led by a line feed:
 * standard ids by their CF_ name, other ids as a decimal number, a space and the registered name.
 */
#include <gtest/gtest.h>

#include <QMimeData>

#include "common/clipboardformats.h"
#include "common/htmlclipboarddata.h"
#include "common/qtclipboardsource.h"
#include "fakeclipboard.h"

namespace {

class ClipboardFormats : public ::testing::Test {
protected:
    // The remembered HTML and spreadsheet ids persist between calls, so each test starts from zero
    // and none inherits another's ids.
    void SetUp() override { ForgetRememberedFormats(); }
    TFakeClipboard clip;
};

TEST_F(ClipboardFormats, ListsStandardAndRegisteredNamesEachLedByLineFeed)
{
    EXPECT_EQ(GetClipboardFormatNames(), QString());
    // The listing keeps this order (13, 16, 1, 7), not numeric order.
    for (quint32 id : {13u, 16u, 1u, 7u}) clip.add(id);
    EXPECT_EQ(GetClipboardFormatNames(), QStringLiteral("\nCF_UNICODETEXT\nCF_LOCALE\nCF_TEXT\nCF_OEMTEXT"));

    clip.formats.clear();
    clip.add(17);
    clip.add(512);
    clip.add(513);
    // 0xC001 is listed as 49153, and its 300-character name is cut to 255 characters.
    clip.add(0xC001, QString(300, u'n'));
    EXPECT_EQ(GetClipboardFormatNames(),
              QStringLiteral("\n17 \nCF_PRIVATEFIRST\n513 \n49153 ") + QString(255, u'n'));
}

TEST_F(ClipboardFormats, RemembersTheFirstHtmlAndSpreadsheetFormatsForGood)
{
    clip.add(0xC010, QStringLiteral("XML Spreadsheet"));
    clip.add(0xC011, QStringLiteral("Rich HTML Format"));   // not at the start: not remembered
    EXPECT_EQ(GetClipboardFormatNames(), QStringLiteral("\n49168 XML Spreadsheet\n49169 Rich HTML Format"));
    // The spreadsheet id is remembered from the first listing that shows it.
    EXPECT_EQ(XmlSpreadsheetFormatId, 0xC010u);
    EXPECT_EQ(HtmlFormatId, 0u);

    clip.formats.clear();
    clip.add(0xC020, QStringLiteral("HTML Format"), "<b>first</b>");
    clip.add(0xC021, QStringLiteral("HTML Format 2"));
    GetClipboardFormatNames();
    // Only the first format named exactly "HTML Format" is taken; the later "HTML Format 2" leaves
    // the id alone.
    EXPECT_EQ(HtmlFormatId, 0xC020u);
    EXPECT_EQ(XmlSpreadsheetFormatId, 0xC010u);

    clip.formats.clear();
    clip.add(0xC021, QStringLiteral("HTML Format 2"));
    // Once set, the id is kept even though its format has left the clipboard.
    GetClipboardFormatNames();
    EXPECT_EQ(HtmlFormatId, 0xC020u);
    EXPECT_EQ(ReadClipboardFormatText(HtmlFormatId), QString());   // listed before, gone now
}

TEST_F(ClipboardFormats, ReadsFormatDataAsUtf8FindingTheIdWhenNeeded)
{
    clip.add(CF_UNICODETEXT);
    // With no HTML format present, reading through id 0 gives an empty string and remembers
    // nothing.
    EXPECT_EQ(ReadClipboardFormatText(HtmlFormatId), QString());
    EXPECT_EQ(HtmlFormatId, 0u);

    clip.add(0xC030, QStringLiteral("HTML Format"), QByteArray("caf\xC3\xA9\0", 6));
    // Reading through id 0 looks the format up by name and stores its id; the trailing zero byte
    // comes back as a QChar(0).
    EXPECT_EQ(ReadClipboardFormatText(HtmlFormatId), QStringLiteral("caf\u00E9") + QChar(0));
    EXPECT_EQ(HtmlFormatId, 0xC030u);
}

// The desktop clipboard as LibreOffice Calc fills it on Linux (MIME types as
// captured from a copied range).
TEST(QtClipboardSource, MapsLibreOfficeMimeTypesToWindowsFormats)
{
    ForgetRememberedFormats();
    QMimeData mime;
    mime.setData(QStringLiteral("application/x-openoffice-embed-source-xml;windows_formatname=\"Star Embed Source (XML)\""), "PK");
    mime.setData(QStringLiteral("image/png"), "png");
    mime.setData(QStringLiteral("text/html"), "<table>\n<tr><td>a</td></tr>\n</table>\n");
    mime.setData(QStringLiteral("application/x-openoffice-sylk;windows_formatname=\"Sylk\""), "ID;P");
    mime.setData(QStringLiteral("text/plain"), "a\tb\nc\td\n");
    TQtClipboardSource source([&mime] { return &mime; });
    SetClipboardSource(&source);

    const QString names = GetClipboardFormatNames();
    // Registering a name again returns the id the source already gave it, so the expected listing
    // can be built from these ids.
    const quint32 embed = TQtClipboardSource::RegisterFormat(QStringLiteral("Star Embed Source (XML)"));
    const quint32 html = TQtClipboardSource::RegisterFormat(QStringLiteral("HTML Format"));
    // image/png shows up as CF_DIB and CF_BITMAP, text/plain as the four text formats, and Sylk as
    // CF_SYLK.
    EXPECT_EQ(names, QStringLiteral("\n%1 Star Embed Source (XML)\nCF_DIB\nCF_BITMAP\n%2 HTML Format\nCF_SYLK"
                                    "\nCF_UNICODETEXT\nCF_LOCALE\nCF_TEXT\nCF_OEMTEXT")
                         .arg(embed)
                         .arg(html));
    EXPECT_EQ(HtmlFormatId, html);
    // Linux rows end in LF; the import reads them as Windows rows ending in CR LF.
    EXPECT_EQ(source.AsText(), QStringLiteral("a\tb\r\nc\td\r\n"));
    EXPECT_EQ(ReadClipboardFormatText(HtmlFormatId), QStringLiteral("<table>\r\n<tr><td>a</td></tr>\r\n</table>\r\n"));
    // The source is local, so it is uninstalled before it is destroyed.
    SetClipboardSource(nullptr);
}

TEST(QtClipboardSource, EmptyWithoutClipboardData)
{
    // Null MIME data means an empty clipboard.
    TQtClipboardSource source([] { return static_cast<const QMimeData*>(nullptr); });
    EXPECT_TRUE(source.Formats().isEmpty());
    EXPECT_EQ(source.AsText(), QString());
    EXPECT_FALSE(source.HasFormat(CF_TEXT));
}

TEST(HtmlClipboardData, AcceptsTheWindowsFormWithItsOffsets)
{
    const QByteArray html = "<html><body>\r\n<!--StartFragment--><table><tr><td>x</td></tr></table><!--EndFragment-->\r\n</body></html>";
    auto windowsForm = [&](qint64 startHtml, qint64 endHtml) {
        const QByteArray header = QByteArrayLiteral("Version:0.9\r\nStartHTML:%1\r\nEndHTML:%2\r\n"
                                                    "StartFragment:0000000000\r\nEndFragment:0000000000\r\n");
        QByteArray h = header;
        // Offsets of ten digits keep the header's length fixed.
        const qint64 headerSize = header.size() - 4 + 20;
        h.replace("%1", QByteArray::number(startHtml < 0 ? headerSize : startHtml).rightJustified(10, '0'));
        h.replace("%2", QByteArray::number(endHtml < 0 ? headerSize + html.size() : endHtml).rightJustified(10, '0'));
        return h + html;
    };
    EXPECT_EQ(NormalizeHtmlClipboardData(windowsForm(-1, -1)), html);
    // Offsets that point outside the data fall back to the markup after the lines.
    EXPECT_EQ(NormalizeHtmlClipboardData(windowsForm(5, 999999)), html);
    // Offsets of -1 fall back to the markup after the header lines; a header with no markup gives
    // nothing.
    EXPECT_EQ(NormalizeHtmlClipboardData("Version:0.9\r\nStartHTML:-1\r\nEndHTML:-1\r\n<p>x</p>"), QByteArray("<p>x</p>"));
    EXPECT_EQ(NormalizeHtmlClipboardData("Version:1.0\r\nno markup"), QByteArray());
}

TEST(HtmlClipboardData, ConvertsUtf16AndLineEnds)
{
    const QString html = QStringLiteral("<td>\u6771\u4EAC</td>\n<td>x</td>");
    QByteArray le("\xFF\xFE", 2);
    le.append(reinterpret_cast<const char*>(html.utf16()), html.size() * 2);
    const QByteArray expected = QStringLiteral("<td>\u6771\u4EAC</td>\r\n<td>x</td>").toUtf8();
    // UTF-16LE input becomes UTF-8, and each lone LF becomes CR LF.
    EXPECT_EQ(NormalizeHtmlClipboardData(le), expected);
    EXPECT_EQ(NormalizeHtmlClipboardData(le.mid(2)), expected);   // no byte-order mark
    // 8-bit input passes through unchanged, including its lone LF.
    EXPECT_EQ(NormalizeHtmlClipboardData("<p>a</p>\r\n<p>b\n</p>"), QByteArray("<p>a</p>\r\n<p>b\n</p>"));
}

} // namespace
