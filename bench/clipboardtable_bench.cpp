// Clipboard table import: parse time of large HTML and spreadsheet XML tables.
#include <benchmark/benchmark.h>

#include "common/htmltableparser.h"
#include "common/xmlspreadsheetparser.h"

namespace {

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

void BM_ParseHtmlTable(benchmark::State& state)
{
    const QString html = htmlTable(int(state.range(0)));
    for (auto _ : state) {
        TStringList rows;
        ParseHtmlTableText(html, rows, QStringLiteral("\\n_CRCell"));
        benchmark::DoNotOptimize(rows.Count());
    }
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}

void BM_ParseXmlSpreadsheet(benchmark::State& state)
{
    const QString xml = xmlTable(int(state.range(0)));
    for (auto _ : state) {
        TStringList rows;
        ParseXmlSpreadsheetText(xml, rows, QStringLiteral("\\n_CRCell"));
        benchmark::DoNotOptimize(rows.Count());
    }
    state.SetBytesProcessed(state.iterations() * xml.size() * 2);
}

} // namespace

BENCHMARK(BM_ParseHtmlTable)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseXmlSpreadsheet)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
