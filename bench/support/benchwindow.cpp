/*
 * Implements the shared benchmark window and the benchmark main. The constructor points APPDATA
 * and TEMP at a temporary folder, prepares a settings file there and shows the main window.
 * AddFiles puts in-memory tag models under a "/music" folder node, and Show lays out the columns
 * and fills the table with those nodes. RunBenchmarks runs the selected benchmarks inside a
 * QApplication, then calls the registered end actions in reverse order while the application
 * object still exists.
 */
#include "support/benchwindow.h"

#include "model/taglist.h"
#include "settings/settingsini.h"
#include "ui/files/filebrowser.h"
#include "ui/main/formmain.h"
#include "ui/main/programentry.h"
#include "ui/table/tagtable.h"

#include <QApplication>
#include <benchmark/benchmark.h>

TBenchWindow::TBenchWindow(QSize size, TMessageHandler answer)
{
    // Both variables are set before the settings file is prepared and the tag services start, so
    // that these find the temporary folder.
    qputenv("APPDATA", dir.path().toUtf8());
    qputenv("TEMP", dir.path().toUtf8());
    PrepareSettingsFile(dir.filePath(QStringLiteral("orvandelle.ini")));
    StartTagServices();
    if (answer) SetMessageHandler(std::move(answer));
    form = std::make_unique<TFormMain>();
    // The deferred start-up would open the benchmark's own arguments as paths.
    FileBrowserOf(*form)->CommandLine = [] { return QStringList(); };
    form->resize(size);
    form->show();
    QApplication::processEvents();
    table = TTagTable::Of(*form);
}

TBenchWindow::~TBenchWindow()
{
    // The window goes first because it was made after the settings file was prepared.
    form.reset();
    DiscardSettingsIni();
}

QList<TTreeNode*> TBenchWindow::AddFiles(int count, const QString& pattern,
                                         const std::function<void(int, TTagList&)>& fill)
{
    TFolderTree& tree = FileBrowserOf(*form)->Tree();
    TTreeNode* folder = tree.FindOrAddFolderNode(tree.RootNode(), QStringLiteral("/music"));
    QList<TTreeNode*> nodes;
    for (int i = 0; i < count; ++i) {
        auto m = std::make_unique<TTagList>();
        m->Kind = 0x0301;
        m->TrackCount = 1;
        // For example, pattern "%1 track.mp3" with i = 42 gives "000042 track.mp3".
        const QString name = pattern.arg(i, 6, 10, QLatin1Char('0'));
        m->FileName = QStringLiteral("/music/") + name;
        m->Add(QStringLiteral("File_Name=") + name);
        m->Add(QStringLiteral("File_Dir=/music/"));
        fill(i, *m);
        // The tree takes the model, and the returned nodes are what Show expects.
        nodes.append(tree.InsertFileNode(folder, name, std::move(m), false));
    }
    return nodes;
}

void TBenchWindow::Show(const QList<TTreeNode*>& nodes, const QList<TColumnEntry>& columns)
{
    TUserTable layout;
    // Two fixed entries without a key, 20 and 0 wide, come before the given columns.
    layout.Columns = {{QString(), 20}, {QString(), 0}};
    layout.Columns += columns;
    table->ApplyColumnLayout(&layout, QString());
    table->ShowFileList(nodes, false, true);
    QApplication::processEvents();
}

namespace {

QList<std::function<void()>>& EndActions()
{
    static QList<std::function<void()>> actions;
    return actions;
}

} // namespace

void AtBenchmarksEnd(std::function<void()> atEnd) { EndActions().append(std::move(atEnd)); }

int RunBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication has already taken its own options from argc and argv, so Initialize sees only
    // the rest.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Last made, first freed: a later object may lean on an earlier one.
    auto& actions = EndActions();
    while (!actions.isEmpty()) actions.takeLast()();
    return 0;
}
