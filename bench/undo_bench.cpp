// Writes over many rows and their undo: a fill down of one column (a copy into
// every row, each value with its undo item and modified mark) over 10,000 and
// 100,000 files, the undo step that takes it back in one group, and marking
// 100,000 files modified, and forgetting the items of saved files. Each should
// stay under 300 ms and grow linearly.
#include "model/frames/frametable.h"
#include "model/taglist.h"
#include "model/tree/foldertree.h"
#include "model/undo/cellvalue.h"
#include "model/undo/filldown.h"
#include "model/undo/modifiedfiles.h"
#include "model/undo/undostep.h"
#include "model/valuelookups.h"
#include "platform/memini.h"
#include "settings/optionstore.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

void UseFrameTable()
{
    static bool done = false;
    if (done) return;
    TMemIniFile ini{QString()};
    auto table = std::make_shared<TFrameTable>();
    table->LoadFrameTable(ini);
    SetCurrentFrameTable(table);
    done = true;
}

// Files of one folder, each a row of a one-column table showing TIT2.
struct Rows : TFillTable {
    TFolderTree Tree;
    QList<TTreeNode*> Files;
    QList<TTreeNode*> Modified;
    TModifiedIndex Index;
    TUndoRedo Store;
    const TTagFrame* Frame = nullptr;
    QVector<QString> Grid;

    explicit Rows(int n)
    {
        UseFrameTable();
        Frame = FindTagFrameById(QStringLiteral("TIT2"));
        TTreeNode* folder = Tree.FindOrAddFolderNode(Tree.RootNode(), QStringLiteral("/music"));
        for (int i = 0; i < n; ++i) {
            auto m = std::make_unique<TTagList>();
            m->FileName = QStringLiteral("/music/%1.mp3").arg(i);
            m->Kind = 0x0301;
            m->TrackCount = 1;
            m->Add(QStringLiteral("TALB=album %1").arg(i / 12));
            m->Add(QStringLiteral("TIT2=title %1").arg(i));
            Files.append(Tree.InsertFileNode(folder, QStringLiteral("%1.mp3").arg(i), std::move(m), false));
        }
        Grid.resize(n + 1);
    }
    int RowCount() const override { return Files.size() + 1; }
    int ColCount() const override { return 3; }
    const TTagFrame* ColumnFrame(int col) const override { return col == 2 ? Frame : nullptr; }
    TTagList* RowModel(int row) const override { return row >= 1 && row <= Files.size() ? Files[row - 1]->Data() : nullptr; }
    QString CellText(int, int row) override { return Grid[row] = RowModel(row)->Values(QStringLiteral("TIT2")); }
    QString GridText(int, int row) const override { return Grid[row]; }
    void PutGridText(int, int row, const QString& text) override { Grid[row] = text; }
    bool SetCellValue(int col, int row, const QString& value) override
    {
        TTagList* m = RowModel(row);
        const QString v = PrepareCellValue(*ColumnFrame(col), *m, value, *CurrentOptions());
        if (!StoreTagValueWithUndo(Store, m, Frame, v)) return false;
        Grid[row] = v;
        Index.Add(Modified, Files[row - 1]);
        return true;
    }
    int AlbumRowBound(int row, bool, bool) override { return row; }
    void ContinueSeries(unsigned, const QRect&, const QRect&) override {}
};

void BM_FillDownOneColumn(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto owner = std::make_unique<Rows>(n);
        Rows& rows = *owner;
        rows.Files[0]->Data()->SetValues(QStringLiteral("TIT2"), QStringLiteral("same"));
        state.ResumeTiming();
        FillCells(rows, rows.Store, 0, QRect(2, 1, 1, 1), QRect(QPoint(2, 1), QPoint(2, n)), TFillSettings());
        benchmark::DoNotOptimize(rows.Store.UndoList().size());
        state.PauseTiming();
        if (rows.Store.UndoList().size() != size_t(n - 1)) state.SkipWithError("fill did not write every row");
        owner.reset();   // freeing the files is not part of the fill
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillDownOneColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_UndoFillOfOneColumn(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto owner = std::make_unique<Rows>(n);
        Rows& rows = *owner;
        FillCells(rows, rows.Store, 0, QRect(2, 1, 1, 1), QRect(QPoint(2, 1), QPoint(2, n)), TFillSettings());
        TUndoStepHooks hooks;
        hooks.FindNode = [&rows](TNodeHandle h) { return rows.Tree.Find(h); };
        hooks.NodesUnmodified = [&rows](const QList<TTreeNode*>& nodes) { rows.Index.Remove(rows.Modified, nodes); };
        state.ResumeTiming();
        const TStepResult r = ExecuteUndoStep(rows.Store, true, true, hooks);
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        if (r != TStepResult::Done || !rows.Modified.isEmpty()) state.SkipWithError("undo did not take the fill back");
        owner.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoFillOfOneColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MarkFilesModified(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<int> nodes(static_cast<size_t>(n));   // stand-ins: only their addresses are used
    for (auto _ : state) {
        TModifiedIndex index;
        QList<TTreeNode*> list;
        // Each file is marked twice, as a fill over two columns does.
        for (int pass = 0; pass < 2; ++pass)
            for (int& i : nodes) index.Add(list, reinterpret_cast<TTreeNode*>(&i));
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_MarkFilesModified)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The end of a save run: every saved file's items leave both lists, one file
// at a time as the saves finish (ten items per file, a few tree selections).
void BM_ForgetSavedFiles(benchmark::State& state)
{
    const int files = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TUndoRedo store;
        for (int k = 0; k < 10; ++k) {
            for (int f = 1; f <= files; ++f) {
                TUndoItem item;
                item.Node = TNodeHandle{quint64(f)};
                item.FrameKey = QStringLiteral("TIT2");
                store.AddUndoItem(std::move(item), 0);
            }
            store.EndUndoGroup();
            store.PushTreeSelection({TNodeHandle{quint64(files + 1 + k)}});
        }
        state.ResumeTiming();
        for (int f = 1; f <= files; ++f) store.RemoveUndoItemsForNode(TNodeHandle{quint64(f)});
        state.PauseTiming();
        if (store.UndoList().size() != 10) state.SkipWithError("items of saved files stayed");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ForgetSavedFiles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
