// The tag table of the main window with 100,000 files and 30 columns in a
// 1920 x 1080 window: a full repaint, a one-page scroll with its repaint (the
// rows scrolled in read their cells from the tag models), select-all, and a
// fresh sort by a text column, by a column of Japanese texts (run with
// LANG=ja_JP.UTF-8 for the Japanese collation) and by a number column. Goals:
// painting under 16 ms per frame, a sort under 200 ms, select-all under 50 ms.
// Counters: bytes_per_file is the heap the table adds per shown file before
// any cell was read (rows never shown should cost next to nothing).
#include "controls/vkstrgrid.h"
#include "model/table/sortkeys.h"
#include "model/taglist.h"
#include "settings/optionstore.h"
#include "model/views/columnlayout.h"
#include "settings/settingsini.h"
#include "ui/files/filebrowser.h"
#include "ui/main/formmain.h"
#include "ui/main/programentry.h"
#include "ui/table/tagtable.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

namespace {

// When ORV_BENCH_FILES is set, it replaces the file count; for example, ORV_BENCH_FILES=1000 gives
// a quicker setup.
const int kFiles = qEnvironmentVariableIsSet("ORV_BENCH_FILES") ? qEnvironmentVariableIntValue("ORV_BENCH_FILES") : 100000;
// These are the 30 keys shown after the fixed columns, each 90 wide. The sort benchmarks look up
// TIT2, TPE4, File_Sec and TALB among them.
const QStringList kColumns{"File_Dir", "File_Name", "Tag_Style", "TPE1", "TPE2", "TALB", "TSOA", "TPOS", "TRCK",
                           "TIT2", "File_Sec", "TCON", "COMM", "TDRC", "File_Size", "Bitrate", "SamplingRate",
                           "TCOM", "TEXT", "TPUB", "TENC", "TSSE", "TBPM", "TKEY", "TLAN", "TMED", "TMOO", "TOPE",
                           "TPE3", "TPE4"};

// Returns the bytes allocated and in use on the heap. The difference around ShowFileList gives
// bytes_per_file.
size_t HeapInUse() { return mallinfo2().uordblks; }

// Builds the shown table once in its constructor and keeps the grid and the nodes for the
// benchmarks.
struct Window {
    QTemporaryDir dir;
    std::unique_ptr<TFormMain> form;
    TTagTable* table = nullptr;
    TVkStrGrid* grid = nullptr;
    QList<TTreeNode*> nodes;
    double bytesPerFile = 0;

    Window()
    {
        qputenv("APPDATA", dir.path().toUtf8());
        qputenv("TEMP", dir.path().toUtf8());
        PrepareSettingsFile(dir.filePath(QStringLiteral("orvandelle.ini")));
        StartTagServices();
        form = std::make_unique<TFormMain>();
        form->resize(1920, 1080);
        form->show();
        QApplication::processEvents();
        table = TTagTable::Of(*form);
        grid = form->Panes.StrGridMP3;

        TFolderTree& tree = FileBrowserOf(*form)->Tree();
        TTreeNode* folder = tree.FindOrAddFolderNode(tree.RootNode(), QStringLiteral("/music"));
        for (int i = 0; i < kFiles; ++i) {
            auto m = std::make_unique<TTagList>();
            m->Kind = 0x0301;
            m->TrackCount = 1;
            // Multiplying by 7919 scatters the lengths over 0..599 out of file order; for example,
            // i = 1 gives 119 seconds.
            m->PlayLength = (i * 7919) % 600;
            const QString name = QStringLiteral("%1 track.mp3").arg(i, 6, 10, QLatin1Char('0'));
            m->FileName = QStringLiteral("/music/") + name;
            const int album = i / 12;
            m->Add(QStringLiteral("File_Name=") + name);
            m->Add(QStringLiteral("File_Dir=/music/"));
            // Multiplying the album by 31 and taking the result modulo 997 scatters the artists.
            // Album 0 gets Artist 0 and album 1 gets Artist 31, so artist order differs from file
            // order.
            m->Add(QStringLiteral("TPE1=Artist %1").arg((album * 31) % 997));
            m->Add(QStringLiteral("TPE2=Artist %1").arg((album * 31) % 997));
            m->Add(QStringLiteral("TALB=Album %1").arg(album));
            m->Add(QStringLiteral("TRCK=%1/12").arg(i % 12 + 1));
            // Titles are scattered in the same way. i = 0 gives "Title 0" and i = 1 gives "Title
            // 4726", so sorting by TIT2 moves most rows.
            m->Add(QStringLiteral("TIT2=Title %1").arg((i * 104729) % 100003));
            m->Add(QString::fromUtf16(u"TPE4=\u66f2\u540d %1").arg((i * 104729) % 100003));   // Japanese: "title" and a number
            // There are eighty genre values, cycling with i.
            m->Add(QStringLiteral("TCON=(%1)").arg(i % 80));
            m->Add(QStringLiteral("TDRC=%1").arg(1970 + album % 50));
            m->Add(QStringLiteral("File_Size=%1").arg(3000000 + i));
            m->Add(QStringLiteral("SamplingRate=%1").arg(i % 2 ? 44100 : 48000));
            m->Add(QStringLiteral("COMM=comment %1").arg(i % 13));
            nodes.append(tree.InsertFileNode(folder, name, std::move(m), false));
        }
        TUserTable layout;
        layout.Columns = {{QString(), 20}, {QString(), 0}};
        for (const QString& k : kColumns) layout.Columns.append({k, 90});
        table->ApplyColumnLayout(&layout, QString());
        // The heap is measured after the layout and before the events below, so that only
        // ShowFileList's allocations count and no cell has been painted yet.
        const size_t before = HeapInUse();
        table->ShowFileList(nodes, false, true);
        bytesPerFile = double(HeapInUse() - before) / kFiles;
        QApplication::processEvents();
    }
    ~Window()
    {
        form.reset();
        DiscardSettingsIni();
    }
};

// The window is made on first use by W and freed in main before the QApplication goes.
std::unique_ptr<Window> gWindow;

Window& W()
{
    if (!gWindow) gWindow = std::make_unique<Window>();
    return *gWindow;
}

void BM_FullRepaint(benchmark::State& state)
{
    Window& w = W();
    w.grid->viewport()->repaint();   // the visible cells are read once
    for (auto _ : state) w.grid->viewport()->repaint();
    state.counters["bytes_per_file"] = w.bytesPerFile;
    // For example, 40 visible rows and 12 visible columns give 41 × 13 = 533 cells.
    state.counters["visible_cells"] = double(w.grid->VisibleRowCount() + 1) * (w.grid->VisibleColCount() + 1);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_OnePageScroll(benchmark::State& state)
{
    // Every step shows rows not shown before: their cells are read from the models.
    Window& w = W();
    TVkStrGrid& g = *w.grid;
    g.ScrollToTopRow(1);
    for (auto _ : state) {
        // When the next page cannot be reached, the view returns to row 1 and the walk starts
        // over. With 40 visible rows, 100,000 rows last about 2,500 steps before the first wrap.
        if (!g.ScrollToTopRow(g.TopRow() + g.VisibleRowCount())) g.ScrollToTopRow(1);
        g.viewport()->repaint();
    }
}
BENCHMARK(BM_OnePageScroll)->Unit(benchmark::kMillisecond);

void BM_SelectAll(benchmark::State& state)
{
    Window& w = W();
    for (auto _ : state) {
        w.table->SelectAll();
        // Counting the selected rows keeps the selection query inside the timed step.
        benchmark::DoNotOptimize(w.table->GetSelectedRows(false).size());
        w.grid->viewport()->repaint();
        // Clearing and resetting the selection is not timed, so each step starts from the same
        // selection.
        state.PauseTiming();
        w.table->ClearSelectionLists();
        w.grid->SetSelection({2, 1, 2, 1});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

void BM_SortTextColumn(benchmark::State& state)
{
    Window& w = W();
    const int col = w.table->ColumnOfKey(QStringLiteral("TIT2"));
    for (auto _ : state) w.table->SortRows(false, -1, col);
}
// The count is fixed at five iterations because each one sorts every row.
BENCHMARK(BM_SortTextColumn)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SortJapaneseTextColumn(benchmark::State& state)
{
    Window& w = W();
    const int col = w.table->ColumnOfKey(QStringLiteral("TPE4"));
    for (auto _ : state) w.table->SortRows(false, -1, col);
}
BENCHMARK(BM_SortJapaneseTextColumn)->Unit(benchmark::kMillisecond)->Iterations(5);

// The row order alone, without rewriting the grid's rows.
void BM_SortOrderOfTextColumn(benchmark::State& state)
{
    Window& w = W();
    QVector<const TTagList*> models;
    // The models are gathered once, outside the loop, in the order the files were added.
    for (const TTreeNode* n : std::as_const(w.nodes)) models << n->Data();
    TSortColumn primary, secondary;
    // ORV_BENCH_SORTKEY picks another column key, such as TPE4 for the Japanese texts. TIT2 is
    // used otherwise.
    primary.Frame = w.table->GetColumnFrame(w.table->ColumnOfKey(qEnvironmentVariableIsSet("ORV_BENCH_SORTKEY") ? qEnvironmentVariable("ORV_BENCH_SORTKEY") : QStringLiteral("TIT2")));
    secondary.StatusColumn = true;
    for (auto _ : state) benchmark::DoNotOptimize(SortOrder(models, primary, secondary, *CurrentOptions()));
}
// An ORV_BENCH_ITER value above 0 sets the iteration count; otherwise there are five.
BENCHMARK(BM_SortOrderOfTextColumn)->Unit(benchmark::kMillisecond)->Iterations(qEnvironmentVariableIntValue("ORV_BENCH_ITER") > 0 ? qEnvironmentVariableIntValue("ORV_BENCH_ITER") : 5);

void BM_SortNumberColumn(benchmark::State& state)
{
    Window& w = W();
    const int col = w.table->ColumnOfKey(QStringLiteral("File_Sec"));
    for (auto _ : state) w.table->SortRows(false, -1, col);
}
BENCHMARK(BM_SortNumberColumn)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MirrorSameColumn(benchmark::State& state)
{
    Window& w = W();
    const int col = w.table->ColumnOfKey(QStringLiteral("TALB"));
    // The column is sorted once before timing. The steps then alternate the reverse flag on that
    // same column.
    w.table->StrGridMP3Sort(false, col, false);
    bool reverse = true;
    for (auto _ : state) {
        w.table->StrGridMP3Sort(false, col, reverse);
        reverse = !reverse;
    }
}
BENCHMARK(BM_MirrorSameColumn)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window must go before app, the QApplication, is destroyed at the end of main.
    gWindow.reset();
    return 0;
}
