// The character conversions of the convert menu: the conversion of 100,000
// cell texts alone, and the whole command over a column of 100,000 selected
// cells in the main window (read, convert, store with undo items, one undo
// group). Goal: a character conversion of 100,000 cells under 500 ms.
#include "controls/vkstrgrid.h"
#include "model/commands/charconvert.h"
#include "model/commands/datetext.h"
#include "model/taglist.h"
#include "support/benchwindow.h"
#include "ui/edit/celledit.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QLocale>
#include <benchmark/benchmark.h>

namespace {

constexpr int kCells = 100000;

QString title(int i) { return QStringLiteral("the title %1 of ｱﾙﾊﾞﾑ/side %2").arg(i).arg(i % 7); }

QStringList texts()
{
    QStringList t;
    for (int i = 0; i < kCells; ++i) t << title(i);
    return t;
}

void runConversion(benchmark::State& state, TCharConversion conversion)
{
    const QStringList cells = texts();
    const TCharConvertContext context;
    for (auto _ : state) {
        qsizetype n = 0;
        for (const QString& c : cells) n += ConvertCellText(conversion, c, context).size();
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}

void BM_TextsToFullWidth(benchmark::State& s) { runConversion(s, TCharConversion::ToZen); }
void BM_TextsToUpper(benchmark::State& s) { runConversion(s, TCharConversion::ToUpper); }
void BM_TextsProperCase(benchmark::State& s) { runConversion(s, TCharConversion::ToUpperFirst); }
void BM_TextsSlashSpace(benchmark::State& s) { runConversion(s, TCharConversion::SlashSpace); }
BENCHMARK(BM_TextsToFullWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsToUpper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsProperCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsSlashSpace)->Unit(benchmark::kMillisecond);

void BM_DateTexts(benchmark::State& state)
{
    QStringList cells;
    for (int i = 0; i < kCells; ++i) cells << QStringLiteral("%1/%2/%3").arg(1950 + i % 70).arg(i % 12 + 1).arg(i % 28 + 1);
    const QLocale locale(QLocale::Japanese, QLocale::Japan);
    for (auto _ : state) {
        int n = 0;
        QString out;
        for (const QString& c : cells) n += NormalizeDateText(c, out, locale);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_DateTexts)->Unit(benchmark::kMillisecond);

// The main window with the title column of kCells files.
struct Window : TBenchWindow {
    Window() : TBenchWindow(QSize(1280, 800))
    {
        const QList<TTreeNode*> nodes = AddFiles(kCells, QStringLiteral("%1.mp3"), [](int i, TTagList& m) {
            m.Add(QStringLiteral("TALB=Album %1").arg(i / 12));
            m.Add(QStringLiteral("TIT2=") + title(i));
        });
        Show(nodes, {{QStringLiteral("TALB"), 90}, {QStringLiteral("TIT2"), 200}});
    }
};

// The command as the menu runs it, over the whole title column; the two
// conversions take turns so that every run changes every cell.
// The first iteration also marks every file modified; the later ones find
// them marked. BM_CommandFirstRun is the first run alone.
void BM_CommandOverAColumn(benchmark::State& state)
{
    Window w;
    TVkStrGrid& g = *w.form->Panes.StrGridMP3;
    const int col = w.table->ColumnOfKey(QStringLiteral("TIT2"));
    g.SetSelection(GridRect(col, 1, col, g.RowCount() - 1));
    bool wide = true;
    for (auto _ : state) {
        const char* name = wide ? "ActionToZen" : "ActionToHan";
        w.form->Actions->Execute(QString::fromLatin1(name), w.form->Action(QString::fromLatin1(name)));
        wide = !wide;
    }
    state.counters["undo_items"] = double(TCellEditing::Of(*w.form)->UndoRedo().UndoList().size());
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_CommandOverAColumn)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_CommandOverAColumn)->Name("BM_CommandFirstRun")->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
