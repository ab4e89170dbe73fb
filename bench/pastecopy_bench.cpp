// Copy and paste of the tag table's selection: 10,000 rows x 10 columns put on
// the clipboard as text, and the same text pasted back over the same cells
// (each value changed, so every cell is stored with its undo item). Goal:
// under 500 ms each.
#include "controls/vkstrgrid.h"
#include "model/taglist.h"
#include "model/views/columnlayout.h"
#include "settings/settingsini.h"
#include "ui/clipboard/tableclipboard.h"
#include "ui/edit/celledit.h"
#include "ui/files/filebrowser.h"
#include "ui/main/formmain.h"
#include "ui/main/programentry.h"
#include "ui/table/tagtable.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const int kRows = 10000;
const QStringList kColumns{"TIT2", "TPE1", "TPE2", "TALB", "TCOM", "TEXT", "TPUB", "TENC", "COMM", "TSSE"};

struct Window {
    QTemporaryDir dir;
    std::unique_ptr<TFormMain> form;
    TTagTable* table = nullptr;
    TVkStrGrid* grid = nullptr;
    TTableClipboard* clip = nullptr;
    TCellEditing* editing = nullptr;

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
        clip = TTableClipboard::Of(*form);
        editing = TCellEditing::Of(*form);
        TFolderTree& tree = FileBrowserOf(*form)->Tree();
        TTreeNode* folder = tree.FindOrAddFolderNode(tree.RootNode(), QStringLiteral("/music"));
        QList<TTreeNode*> nodes;
        for (int i = 0; i < kRows; ++i) {
            auto m = std::make_unique<TTagList>();
            m->Kind = 0x0301;
            m->TrackCount = 1;
            const QString name = QStringLiteral("%1 track.mp3").arg(i, 6, 10, QLatin1Char('0'));
            m->FileName = QStringLiteral("/music/") + name;
            m->Add(QStringLiteral("File_Name=") + name);
            m->Add(QStringLiteral("File_Dir=/music/"));
            for (const QString& k : kColumns) m->Add(QStringLiteral("%1=%1 value %2").arg(k).arg(i));
            nodes.append(tree.InsertFileNode(folder, name, std::move(m), false));
        }
        TUserTable layout;
        layout.Columns = {{QString(), 20}, {QString(), 0}};
        for (const QString& k : kColumns) layout.Columns.append({k, 90});
        table->ApplyColumnLayout(&layout, QString());
        table->ShowFileList(nodes, false, true);
        QApplication::processEvents();
        grid->setFocus();
    }
    ~Window()
    {
        form.reset();
        DiscardSettingsIni();
    }
    void SelectEverything() { grid->SetSelection(GridRect(2, 1, grid->ColCount() - 1, grid->RowCount() - 1)); }
};

std::unique_ptr<Window> gWindow;

Window& W()
{
    if (!gWindow) gWindow = std::make_unique<Window>();
    return *gWindow;
}

void BM_CopyTable(benchmark::State& state)
{
    Window& w = W();
    w.SelectEverything();
    for (auto _ : state) w.form->Actions->Execute(QStringLiteral("ActionCopy"));
    state.counters["bytes"] = double(QGuiApplication::clipboard()->text().size() * 2);
}
BENCHMARK(BM_CopyTable)->Unit(benchmark::kMillisecond);

void BM_PasteTable(benchmark::State& state)
{
    Window& w = W();
    w.SelectEverything();
    QString text = w.clip->TableSelectionText(false);
    text.replace(QStringLiteral("value"), QStringLiteral("pasted"));
    for (auto _ : state) {
        state.PauseTiming();
        QGuiApplication::clipboard()->setText(text);
        w.grid->SetSelection(GridRect(2, 1, 2, 1));
        state.ResumeTiming();
        w.form->Actions->Execute(QStringLiteral("ActionPaste"));
        state.PauseTiming();
        w.form->Actions->Execute(QStringLiteral("ActionUndo"));
        state.ResumeTiming();
    }
    state.counters["cells"] = double(kRows) * kColumns.size();
}
BENCHMARK(BM_PasteTable)->Unit(benchmark::kMillisecond)->Iterations(3);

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
