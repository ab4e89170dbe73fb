#pragma once
// TSaveCommands: the window's commands that write, re-read, close, delete,
// copy and play the open files, and the refresh of files changed on disk.
//
// - Save (Ctrl+S) starts one background run over the modified files; pressed
//   again during the run it interrupts it. Save selected writes the modified
//   files among the selected rows at once. Every file's end arrives as
//   WM_TAGWRITER_DONE (OnFileSaved); a run or a save of selected files that
//   ends with failures names them in one message, and they stay modified.
// - Reload, cancel edits, close and delete ask before they discard edits and
//   are refused for files that are being written (a model in a running save
//   is never re-read or freed).
// - Copy full path, play with the associated player or the user's table, open
//   a cell as a web address.
//
// Main thread only; the bookkeeping of the saves is TSaveRun (model/save).
#include "model/save/saverun.h"
#include "model/save/threadrereadsaved.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class TFormMain;
class TPostedMessage;
class TTagList;
class TTreeNode;

class TSaveCommands : public QObject {
public:
    explicit TSaveCommands(TFormMain& form);
    ~TSaveCommands() override;
    TSaveCommands(const TSaveCommands&) = delete;
    TSaveCommands& operator=(const TSaveCommands&) = delete;

    static TSaveCommands* Of(const TFormMain& form);
    TSaveRun& Run() { return *FRun; }

    // ---- saving (savecommands.cpp) ----------------------------------------
    void ActionSaveExecute(QObject* sender);
    void ActionSaveSelectedExecute(QObject* sender);
    // Ends the file's write at once; the file is then read again off the main
    // thread (the model held meanwhile) and its row shown anew.
    void OnFileSaved(TPostedMessage& message);
    // Saved files whose re-read has not been handed over yet.
    int RereadsPending() const { return FRereadsPending; }
    // Enables save selected and cancel edits when a selected file of the
    // table has changes (a menu that shows them opens).
    void UpdateSaveSelected();
    // The table's cell pop-up opens: save selected and cancel edits when a
    // selected file has changes, the selection's conversions when a selected
    // cell may be edited.
    void PopupMenuCellPopup();

    // ---- giving up state (filecommands.cpp) -------------------------------
    void ActionReLoadExecute(QObject* sender);
    void ActionEditCancelExecute(QObject* sender);
    void ActionCloseExecute(QObject* sender);
    void ActionDeleteFileExecute(QObject* sender);
    void ActionCopyFullpathExecute(QObject* sender);

    // ---- other programs (playcommands.cpp) --------------------------------
    void ActionPlayExecute(QObject* sender);
    void ActionGoWWWExecute(QObject* sender);
    // Replaceable for tests: the modifier keys held (Ctrl 1, Shift 2, Alt 4),
    // and what starts a program or opens a file or address.
    std::function<int()> ModifierMask;
    std::function<bool(const QString& program, const QStringList& arguments)> StartProgram;
    std::function<bool(const QString& path)> OpenDocument;
    std::function<bool(const QString& address)> OpenAddress;
    // Whether the folder tree has the focus (reload and close act only then).
    std::function<bool()> TreeIsActive;

    // ---- the refresh of changed files (autoupdate.cpp) --------------------
    TThread* StartAutoUpdate();
    int AutoUpdatePauseMs = 1000;
    int AutoUpdateDelayMs = 500;

private:
    void bind();
    void runEnded(bool run, const QList<TTreeNode*>& failed);
    void updateSaveEnabled();
    void markModified(TTreeNode* node);
    void fileSaved(TTreeNode* node, bool stillModified);
    // A running save's progress and count of modified files, shown at most
    // every kRunStatusMs (savecommands.cpp) rather than per file.
    void scheduleRunStatus();
    void showRunStatus();
    void refreshRowOf(TTreeNode* node);
    void setPlainImages(TTreeNode* node);
    void showModifiedCount();
    // The files below the tree's selection: the selected nodes without those
    // below another selected one (the root stands for all its children).
    QList<TTreeNode*> treeTopNodes() const;
    QList<TTreeNode*> treeFiles(bool modifiedOnly) const;
    QList<TTreeNode*> tableFiles(bool modifiedOnly) const;
    // True (after a message) when a file of the list is being written.
    bool refuseBusy(const QList<TTreeNode*>& files) const;
    // Reads the files again (their edits gone) and takes them out of the modified files.
    void revert(const QList<TTreeNode*>& nodes);
    void removeFromModified(const QList<TTreeNode*>& nodes);

    TFormMain& FForm;
    std::unique_ptr<TSaveRun> FRun;
    std::unique_ptr<TThread> FAutoUpdate;
    std::unique_ptr<TThreadRereadSaved> FReread;
    int FRereadsPending = 0;
    QTimer FRunStatusTimer;
    int FProgressPosition = 0, FProgressMaximum = 1;
};

// Binds the save theme to the window (BindThemes).
void BindSaveTheme(TFormMain& form);

// What the association table starts for a file with the modifier keys held:
// the program and its arguments ("%1" filled with the path, inside its own
// argument); empty when no row applies. Rows: extension patterns, modifier
// words, program, arguments (columns 1 to 4 of the options' table).
QStringList AssociatedCommandFor(const QList<QStringList>& rows, const QString& path, int modifierMask);
