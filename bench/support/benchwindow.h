#pragma once
// What the window benchmarks share: the main window in a private settings
// folder with made-up files in its tag table, one object kept across the
// benchmarks of a program, and the program's main.
#include "model/views/columnlayout.h"
#include "platform/dialogs.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class TFormMain;
class TTagList;
class TTagTable;
class TTreeNode;

struct TBenchWindow {
    QTemporaryDir dir;
    std::unique_ptr<TFormMain> form;
    TTagTable* table = nullptr;

    // Settings and temporary files go to `dir`; messages are answered by
    // `answer` when one is given. The window is shown at `size`.
    explicit TBenchWindow(QSize size, TMessageHandler answer = {});
    ~TBenchWindow();

    // Adds `count` MP3 files below "/music/" to the folder tree, without files
    // on disk: file i is named `pattern` with its number (six digits) for %1
    // and gets its tag values from `fill`.
    QList<TTreeNode*> AddFiles(int count, const QString& pattern, const std::function<void(int, TTagList&)>& fill);
    // Shows `nodes` in the table with `columns` after the two fixed ones.
    void Show(const QList<TTreeNode*>& nodes, const QList<TColumnEntry>& columns);
};

// Runs `atEnd` when the benchmarks are done, before the application object goes.
void AtBenchmarksEnd(std::function<void()> atEnd);

// One T made on first use and shared by the benchmarks of a program (filling a
// large table takes longer than a benchmark run); freed when they are done.
template <class T>
T& SharedBenchObject()
{
    static std::unique_ptr<T> made;
    if (!made) {
        made = std::make_unique<T>();
        AtBenchmarksEnd([] { made.reset(); });
    }
    return *made;
}

// The main of a benchmark program: a QApplication (offscreen unless
// QT_QPA_PLATFORM says otherwise), the benchmarks named on the command line,
// then what AtBenchmarksEnd asked for.
int RunBenchmarks(int argc, char** argv);
