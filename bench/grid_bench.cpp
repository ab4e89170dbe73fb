// String grid painting: a grid of 100,000 rows x 30 columns in a 1920 x 1080
// view. Measures a full repaint, a one-row scroll with its repaint, and the
// memory the cells take (reported as the counter bytes_per_cell).
#include "controls/vkstrgrid.h"
#include "support/benchwindow.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 30;

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// One shared grid: filling three million cells takes longer than a benchmark run.
struct BigGrid {
    std::unique_ptr<TVkStrGrid> grid;
    double bytesPerCell = 0;
    BigGrid()
    {
        const size_t before = HeapInUse();
        grid = std::make_unique<TVkStrGrid>();
        grid->SetColCount(kCols);
        grid->SetRowCount(kRows);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                grid->SetCells(c, r, c == 0 ? QString::number(r) : QStringLiteral("Track %1 col %2").arg(r).arg(c));
        bytesPerCell = double(HeapInUse() - before) / (double(kRows) * kCols);
        grid->setFrameShape(QFrame::NoFrame);
        grid->resize(1920, 1080);
        grid->show();
        QApplication::processEvents();
    }
};

BigGrid& Grid() { return SharedBenchObject<BigGrid>(); }

void BM_FullRepaint(benchmark::State& state)
{
    TVkStrGrid& g = *Grid().grid;
    for (auto _ : state) g.viewport()->repaint();
    state.counters["bytes_per_cell"] = Grid().bytesPerCell;
    state.counters["visible_cells"] = double(g.VisibleRowCount() + 1) * (g.VisibleColCount() + 1);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_OneRowScroll(benchmark::State& state)
{
    TVkStrGrid& g = *Grid().grid;
    g.ScrollToTopRow(50000);
    bool down = true;
    for (auto _ : state) {
        g.ScrollToTopRow(g.TopRow() + (down ? 1 : -1));
        down = !down;
        g.viewport()->repaint();
    }
}
BENCHMARK(BM_OneRowScroll)->Unit(benchmark::kMillisecond);

void BM_SortTextColumn(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TVkGridModel g;
        g.SetColCount(kCols);
        g.SetRowCount(10001);
        for (int r = 1; r <= 10000; ++r)
            for (int c = 0; c < kCols; ++c) g.SetCells(c, r, QStringLiteral("v%1").arg((r * 7919 + c) % 10007));
        g.SortCol = 3;
        state.ResumeTiming();
        g.CustomSort(&TVkGridModel::DefaultSortCompare);
    }
}
BENCHMARK(BM_SortTextColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
