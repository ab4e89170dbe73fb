// Copy and paste of the tag table's selection: 10,000 rows x 10 columns put on
// the clipboard as text, and the same text pasted back over the same cells
// (each value changed, so every cell is stored with its undo item). Goal:
// under 500 ms each.
#include "controls/vkstrgrid.h"
#include "model/taglist.h"
#include "support/benchwindow.h"
#include "ui/clipboard/tableclipboard.h"
#include "ui/edit/celledit.h"
#include "ui/main/formmain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

const int kRows = 10000;
const QStringList kColumns{"TIT2", "TPE1", "TPE2", "TALB", "TCOM", "TEXT", "TPUB", "TENC", "COMM", "TSSE"};

struct Window : TBenchWindow {
    TVkStrGrid* grid = nullptr;
    TTableClipboard* clip = nullptr;
    TCellEditing* editing = nullptr;

    Window() : TBenchWindow(QSize(1920, 1080))
    {
        grid = form->Panes.StrGridMP3;
        clip = TTableClipboard::Of(*form);
        editing = TCellEditing::Of(*form);
        const QList<TTreeNode*> nodes = AddFiles(kRows, QStringLiteral("%1 track.mp3"), [](int i, TTagList& m) {
            // Both %1 markers take the key and %2 the row, so row 7's TIT2 value reads "TIT2=TIT2
            // value 7".
            for (const QString& k : kColumns) m.Add(QStringLiteral("%1=%1 value %2").arg(k).arg(i));
        });
        QList<TColumnEntry> columns;
        for (const QString& k : kColumns) columns.append({k, 90});
        Show(nodes, columns);
        grid->setFocus();
    }
    // Selects from column 2 and row 1 to the last column and row, leaving out row 0 and the first
    // two columns.
    void SelectEverything() { grid->SetSelection(GridRect(2, 1, grid->ColCount() - 1, grid->RowCount() - 1)); }
};

Window& W() { return SharedBenchObject<Window>(); }

void BM_CopyTable(benchmark::State& state)
{
    Window& w = W();
    w.SelectEverything();
    for (auto _ : state) w.form->Actions->Execute(QStringLiteral("ActionCopy"));
    // A QString holds UTF-16 code units of two bytes each, so doubling the length gives the byte
    // count.
    state.counters["bytes"] = double(QGuiApplication::clipboard()->text().size() * 2);
}
BENCHMARK(BM_CopyTable)->Unit(benchmark::kMillisecond);

void BM_PasteTable(benchmark::State& state)
{
    Window& w = W();
    w.SelectEverything();
    QString text = w.clip->TableSelectionText(false);
    // The keys contain no "value", so only the cell values change, and every pasted cell differs
    // from what it replaces.
    text.replace(QStringLiteral("value"), QStringLiteral("pasted"));
    for (auto _ : state) {
        // The clipboard is filled and the selection reset outside the timing, so only the paste
        // itself is measured.
        state.PauseTiming();
        QGuiApplication::clipboard()->setText(text);
        // A one-cell selection at the block's top-left corner anchors the paste there.
        w.grid->SetSelection(GridRect(2, 1, 2, 1));
        state.ResumeTiming();
        w.form->Actions->Execute(QStringLiteral("ActionPaste"));
        state.PauseTiming();
        // Undo restores the original values untimed, so each iteration pastes over the same cells
        // again.
        w.form->Actions->Execute(QStringLiteral("ActionUndo"));
        state.ResumeTiming();
    }
    state.counters["cells"] = double(kRows) * kColumns.size();
}
BENCHMARK(BM_PasteTable)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
