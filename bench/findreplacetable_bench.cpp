// Find and replace over the main window's tag table: 50,000 files shown with
// two text columns, 100,000 cells in the search range (the whole table).
// Replace All of a regular expression with groups, stored with undo into every
// cell (goal: under 1 s), and a find step that walks every cell without a
// match (what a find costs at worst).
#include "model/taglist.h"
#include "support/benchwindow.h"
#include "ui/edit/celledit.h"
#include "ui/findreplace/formfindreplace.h"
#include "ui/main/formmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <benchmark/benchmark.h>

namespace {

const int kFiles = qEnvironmentVariableIsSet("ORV_BENCH_FILES") ? qEnvironmentVariableIntValue("ORV_BENCH_FILES") : 50000;

struct Window : TBenchWindow {
    TFormFindReplace* dialog = nullptr;
    TCellEditing* editing = nullptr;

    Window() : TBenchWindow(QSize(1600, 1000), [](const TMessageRequest&) { return int(mrOk); })
    {
        editing = TCellEditing::Of(*form);
        dialog = TFormFindReplace::Of(*form);
        const QList<TTreeNode*> nodes = AddFiles(kFiles, QStringLiteral("%1 track.mp3"), [](int i, TTagList& m) {
            m.Add(QStringLiteral("TPE1=Artist %1").arg(i % 997));
            m.Add(QStringLiteral("TALB=Album %1").arg(i / 12));
            m.Add(QStringLiteral("TRCK=%1/12").arg(i % 12 + 1));
            m.Add(QStringLiteral("TIT2=Title %1").arg(i));
        });
        Show(nodes, {{QStringLiteral("TIT2"), 120}, {QStringLiteral("TALB"), 120}});
        // Replace mode over the whole table (one selected cell).
        form->Actions->Execute(QStringLiteral("ActionReplace"), form->Action(QStringLiteral("ActionReplace")));
        QApplication::processEvents();
    }
};

Window& W() { return SharedBenchObject<Window>(); }

void BM_ReplaceAllRegular(benchmark::State& state)
{
    Window& w = W();
    TFormFindReplace& d = *w.dialog;
    d.CheckBoxRegular->setChecked(true);
    d.ComboBoxReplaceStr->setEditText(QStringLiteral("\\2 \\1"));
    state.counters["cells"] = d.State().Range.Count();
    const int undoBefore = int(w.editing->UndoRedo().UndoList().size());
    // "Title 5" becomes "5 Title" and back again: every pass changes every cell.
    bool forth = true;
    for (auto _ : state) {
        state.PauseTiming();
        d.ComboBoxFindStr->setEditText(forth ? QStringLiteral("^(\\w+) (\\d+)$") : QStringLiteral("^(\\d+) (\\w+)$"));
        forth = !forth;
        state.ResumeTiming();
        d.ButtonReplaceAllClick();
    }
    state.counters["undo_items_per_pass"] =
        double(int(w.editing->UndoRedo().UndoList().size()) - undoBefore) / double(state.iterations());
}
BENCHMARK(BM_ReplaceAllRegular)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindStepNoMatch(benchmark::State& state)
{
    Window& w = W();
    TFormFindReplace& d = *w.dialog;
    d.CheckBoxRegular->setChecked(true);
    d.ComboBoxFindStr->setEditText(QStringLiteral("^Nothing \\d+$"));
    for (auto _ : state) d.ButtonFindClick(1);
}
BENCHMARK(BM_FindStepNoMatch)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
