/*
 * Checks that the HTML and XML spreadsheet parsers stop on truncated or corrupted copies of real
 * payloads, raise only their own exceptions, and keep their output bounded. Damaged inputs come
 * from a deterministic generator, so failures repeat from run to run.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "common/htmlclipboarddata.h"
#include "common/htmltableparser.h"
#include "common/xmlspreadsheetparser.h"
#include "platform/exceptions.h"
#include "support/testsupport.h"

namespace {

// Every cut and many damaged copies of the real payloads: the parsers end,
// raise only their own errors, and never run out of the text.
QList<QByteArray> damagedCopies(const QByteArray& data)
{
    QList<QByteArray> copies;
    // Every third position gives two inputs, the prefix up to it and the suffix from it.
    for (qsizetype cut = 0; cut <= data.size(); cut += 3) copies << data.left(cut) << data.mid(cut);
    // The fixed seed makes the 300 random copies the same on every run.
    QRandomGenerator random(17);
    const char pieces[] = "<>/\"&;=\r\n\t";
    for (int i = 0; i < 300; ++i) {
        QByteArray copy = data;
        for (int k = 0; k < 8; ++k) {
            const qsizetype at = random.bounded(qsizetype(copy.size()));
            // Each of the 8 edits either overwrites one byte with a markup character or deletes 1
            // to 39 bytes, since the upper bound is exclusive.
            if (random.bounded(2)) copy[at] = pieces[random.bounded(int(sizeof(pieces) - 1))];
            else copy.remove(at, random.bounded(1, 40));
        }
        copies << copy;
    }
    return copies;
}

TEST(MalformedClipboardData, HtmlParserEndsOnDamagedPayloads)
{
    for (const char* name : {"calc_range.html", "firefox_table.html"}) {
        for (const QByteArray& copy : damagedCopies(ReadAll(FixturePath(QStringLiteral("clipboard/") + QLatin1String(name))))) {
            TStringList rows;
            ParseHtmlTableText(QString::fromUtf8(NormalizeHtmlClipboardData(copy)), rows, QStringLiteral("\\n_CRCell"));
            // 1100 leaves room above the 1000-column span cap, so a row with more tabs means a
            // span or a count grew without bound.
            for (int i = 0; i < rows.Count(); ++i) EXPECT_LE(rows[i].count(u'\t'), 1100) << name;
        }
    }
    // The description lines of the Windows form with offsets of every kind.
    for (const QByteArray& header : {QByteArray("Version:0.9\r\nStartHTML:99999999999999999999\r\nEndHTML:-5\r\n<p>"),
                                     QByteArray("Version:"), QByteArray("Version:\xFF\xFE<"), QByteArray("\xFF\xFE<\x00")}) {
        TStringList rows;
        ParseHtmlTableText(QString::fromUtf8(NormalizeHtmlClipboardData(header)), rows, QString());
    }
}

TEST(MalformedClipboardData, XmlParserEndsOnDamagedPayloads)
{
    for (const char* name : {"excel_range.xml", "calc_export_2003.xml"}) {
        for (const QByteArray& copy : damagedCopies(ReadAll(FixturePath(QStringLiteral("clipboard/") + QLatin1String(name))))) {
            TStringList rows;
            try {
                // Only EListError and EConvertError are caught, so any other exception fails the
                // test.
                ParseXmlSpreadsheetText(QString::fromUtf8(copy), rows, QStringLiteral("\\n_CRCell"));
            } catch (const EListError&) {
            } catch (const EConvertError&) {
            }
            // The fixtures hold few rows, so more than 20 means damaged indexes or sizes
            // multiplied the rows.
            EXPECT_LE(rows.Count(), 20) << name;
        }
    }
}

} // namespace
