#pragma once
// The folder tree pane of the main window and the opening of files and
// folders: the tree view over the folder tree, the current view taken from the
// tree's selection, the reading of what is opened (with its progress panel and
// status text), the open commands with their dialogs, the folder history with
// its dead-folder check, and the deferred start-up (command line and the
// folders of the last run).
//
// The current view leaves here as a list of node handles (CurrentView) with a
// signal (CurrentViewChanged); the tag table shows it.
#include "model/tree/currentview.h"
#include "model/tree/folderhistory.h"
#include "model/tree/foldertree.h"
#include "model/workers/fileopening.h"
#include "model/workers/idlelinemaker.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class QItemSelection;
class QModelIndex;
class QTimer;
class QTreeView;
class TFolderTreeModel;
class TFormMain;

class TFileBrowser : public QObject, public TFolderTreeObserver {
    Q_OBJECT
public:
    explicit TFileBrowser(TFormMain& form);
    ~TFileBrowser() override;

    TFolderTree& Tree() { return FTree; }
    TCurrentView& View() { return FView; }
    TFolderHistory& History() { return FHistory; }
    TFileOpening& Opening() { return *FOpening; }
    TFolderTreeModel* Model() const { return FModel; }

    // The file nodes of the current view (before the filter lists narrow it).
    QList<TNodeHandle> CurrentView() const { return FView.BaseFileList(); }

    // Opening (every way of opening ends in these two).
    void OpenPath(const QString& path, bool replace, bool addToHistory, bool ignoreCache);
    void AddPaths(const QStringList& paths, bool replace);

    // Commands.
    void ActionOpenFolderExecute(QObject* sender);
    void ActionOpenFilesExecute(QObject* sender);
    void ActionReOpenExecute(QObject* sender);
    void ActionDelHistoryAllExecute(QObject* sender);
    void ActionDelHistoryDeadlinkExecute(QObject* sender);
    void ActionTreeFwdBwdExecute(QObject* sender);
    void ButtonReadAbortClick();
    void PopupActionBarTreePopup(const QPoint& pos);
    // The deferred start-up: the command line, then the folders of the last run.
    void DeferredStartUp();
    // Report mode of the dead-folder check: the reopen entries follow the result.
    void CheckFolderHistory();

    // The tree's selection handling (attached by the deferred start-up).
    void JvTreeView1SelectionChange();
    void JvTreeView1Click();
    void AttachSelectionHandling(bool attach) { FSelectionAttached = attach; }
    bool SelectionAttached() const { return FSelectionAttached; }
    // The selected nodes in the order they were selected.
    QList<TTreeNode*> SelectedNodesInOrder() const;

    // Replaceable for tests: the folder and file choosers (false / empty on cancel).
    std::function<bool(QString& folder)> ChooseFolder;
    std::function<QStringList(const QString& filter)> ChooseFiles;
    // The command line without the program (default: the application's arguments).
    std::function<QStringList()> CommandLine;

    // Observer of the tree: keeps the window's node lists free of removed nodes.
    void NodeAboutToBeRemoved(TTreeNode* node, bool keepRows) override;
    void RemovalDone() override;

signals:
    void CurrentViewChanged();

private:
    void wire();
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void readingEnded(const TReadStats& stats);
    // What the end of a reading tells the user of files and folders it could not open.
    static QString readingProblems(const TReadStats& stats);
    // The current view was built while reading ran and lacks file nodes of
    // the tree's selection.
    bool viewMissesReadFiles() const;
    void showReadingStatus(const QString& text);
    void publishView();

    TFormMain& FForm;
    QPointer<QTreeView> FTreeView;   // the window may take it down first
    TFolderTree FTree;
    TCurrentView FView{FTree};
    // Makes the lines of the models read from the tag cache once a reading ended.
    std::unique_ptr<TIdleLineMaker> FIdleLines = std::make_unique<TIdleLineMaker>(FTree);
    TFolderHistory FHistory;
    TFolderTreeModel* FModel;
    std::unique_ptr<TFileOpening> FOpening;
    QList<TTreeNode*> FSelectionOrder;
    bool FSelectionAttached = false;
    QSet<TTreeNode*> FRemoved;
    // Whether a save run is active, for the reader (which must not read the
    // window's fields): the main thread refreshes it while reading runs.
    std::atomic<bool> FSaveRunning{false};
    QTimer* FSavePoll;
    int FHorizontalScroll = 0;
};

// Binds the file theme to the window: creates its TFileBrowser.
void BindFilesTheme(TFormMain& form);
// The window's file browser (null before BindFilesTheme).
TFileBrowser* FileBrowserOf(const TFormMain& form);

// Shortens a "/" path to `maxWidth` pixels of `metrics` by replacing leading
// folders with "...", keeping the name: "/a/b/c/x.mp3" → ".../c/x.mp3".
class QFontMetrics;
QString MinimizePath(const QString& path, const QFontMetrics& metrics, int maxWidth);
// The open dialog's filter in the platform's "text|patterns|..." form turned into Qt's
// "text (patterns)" entries, upper-case spellings of each pattern added.
QStringList QtFileDialogFilters(const QString& filter);
