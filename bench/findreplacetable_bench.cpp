// Find and replace over the main window's tag table: 50,000 files shown with
// two text columns, 100,000 cells in the search range (the whole table).
// Replace All of a regular expression with groups, stored with undo into every
// cell (goal: under 1 s), and a find step that walks every cell without a
// match (what a find costs at worst).
#include "controls/vkstrgrid.h"
#include "model/taglist.h"
#include "model/views/columnlayout.h"
#include "platform/dialogs.h"
#include "settings/settingsini.h"
#include "ui/edit/celledit.h"
#include "ui/files/filebrowser.h"
#include "ui/findreplace/formfindreplace.h"
#include "ui/main/formmain.h"
#include "ui/main/programentry.h"
#include "ui/table/tagtable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const int kFiles = qEnvironmentVariableIsSet("ORV_BENCH_FILES") ? qEnvironmentVariableIntValue("ORV_BENCH_FILES") : 50000;

struct Window {
    QTemporaryDir dir;
    std::unique_ptr<TFormMain> form;
    TTagTable* table = nullptr;
    TFormFindReplace* dialog = nullptr;
    TCellEditing* editing = nullptr;

    Window()
    {
        qputenv("APPDATA", dir.path().toUtf8());
        qputenv("TEMP", dir.path().toUtf8());
        PrepareSettingsFile(dir.filePath(QStringLiteral("orvandelle.ini")));
        StartTagServices();
        SetMessageHandler([](const TMessageRequest&) { return int(mrOk); });
        form = std::make_unique<TFormMain>();
        form->resize(1600, 1000);
        form->show();
        QApplication::processEvents();
        table = TTagTable::Of(*form);
        editing = TCellEditing::Of(*form);
        dialog = TFormFindReplace::Of(*form);

        TFolderTree& tree = FileBrowserOf(*form)->Tree();
        TTreeNode* folder = tree.FindOrAddFolderNode(tree.RootNode(), QStringLiteral("/music"));
        QList<TTreeNode*> nodes;
        for (int i = 0; i < kFiles; ++i) {
            auto m = std::make_unique<TTagList>();
            m->Kind = 0x0301;
            m->TrackCount = 1;
            const QString name = QStringLiteral("%1 track.mp3").arg(i, 6, 10, QLatin1Char('0'));
            m->FileName = QStringLiteral("/music/") + name;
            m->Add(QStringLiteral("File_Name=") + name);
            m->Add(QStringLiteral("File_Dir=/music/"));
            m->Add(QStringLiteral("TPE1=Artist %1").arg(i % 997));
            m->Add(QStringLiteral("TALB=Album %1").arg(i / 12));
            m->Add(QStringLiteral("TRCK=%1/12").arg(i % 12 + 1));
            m->Add(QStringLiteral("TIT2=Title %1").arg(i));
            nodes.append(tree.InsertFileNode(folder, name, std::move(m), false));
        }
        TUserTable layout;
        layout.Columns = {{QString(), 20}, {QString(), 0}, {QStringLiteral("TIT2"), 120}, {QStringLiteral("TALB"), 120}};
        table->ApplyColumnLayout(&layout, QString());
        table->ShowFileList(nodes, false, true);
        QApplication::processEvents();
        // Replace mode over the whole table (one selected cell).
        form->Actions->Execute(QStringLiteral("ActionReplace"), form->Action(QStringLiteral("ActionReplace")));
        QApplication::processEvents();
    }
    ~Window()
    {
        form.reset();
        DiscardSettingsIni();
    }
};

std::unique_ptr<Window> gWindow;

Window& W()
{
    if (!gWindow) gWindow = std::make_unique<Window>();
    return *gWindow;
}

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

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gWindow.reset();
    return 0;
}
