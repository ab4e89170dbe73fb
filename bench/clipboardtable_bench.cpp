// Clipboard table import: parse time of large HTML and spreadsheet XML tables.
#include <benchmark/benchmark.h>

#include "common/htmltableparser.h"
#include "common/xmlspreadsheetparser.h"

namespace {

// Both generators share this column count, so the two formats are parsed over the same number of
// cells: the registered 10,000 rows give 100,000 cells each.
const int kColumns = 10;

QString htmlTable(int rows)
{
    QString html = QStringLiteral("<html><head></head><body><table>\r\n");
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < kColumns; ++c)
            html += QStringLiteral("<td align=\"left\">Cell &amp; %1<br>line %2</td>\r\n").arg(r).arg(c);
        html += QStringLiteral("</tr>\r\n");
    }
    return html + QStringLiteral("</table></body></html>");
}

QString xmlTable(int rows)
{
    // The declared counts match what the loop below emits: for rows = 10000, the header reads
    // ss:ExpandedColumnCount="10" ss:ExpandedRowCount="10000".
    QString xml = QStringLiteral("<Styles></Styles><Table ss:ExpandedColumnCount=\"%1\" ss:ExpandedRowCount=\"%2\">\r\n")
                      .arg(kColumns)
                      .arg(rows);
    for (int r = 0; r < rows; ++r) {
        xml += QStringLiteral("<Row>\r\n");
        for (int c = 0; c < kColumns; ++c)
            xml += QStringLiteral("<Cell><Data ss:Type=\"String\">Cell &amp; %1&#10;line %2</Data></Cell>\r\n").arg(r).arg(c);
        xml += QStringLiteral("</Row>\r\n");
    }
    return xml + QStringLiteral("</Table>");
}

using Parser = QString (*)(const QString&, TStringList&, const QString&);

// Both parsers get the same text and the same third argument, so the two formats are timed under
// identical conditions.
void runParse(benchmark::State& state, const QString& text, Parser parse)
{
    for (auto _ : state) {
        // A fresh list each iteration keeps rows from one run from piling up into the next.
        TStringList rows;
        parse(text, rows, QStringLiteral("\\n_CRCell"));
        benchmark::DoNotOptimize(rows.Count());
    }
    // QString holds UTF-16 code units of 2 bytes each, so the reported throughput is in bytes of
    // in-memory text.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_ParseHtmlTable(benchmark::State& state)
{
    // The table is built once, before the timed loop, with the row count taken from Arg.
    runParse(state, htmlTable(int(state.range(0))), ParseHtmlTableText);
}

void BM_ParseXmlSpreadsheet(benchmark::State& state)
{
    runParse(state, xmlTable(int(state.range(0))), ParseXmlSpreadsheetText);
}

} // namespace

BENCHMARK(BM_ParseHtmlTable)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseXmlSpreadsheet)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
