#pragma once
// TFormMain: the main window. It owns the panes, the actions and menus, the tag
// cache and the window-wide state, and routes commands; the commands themselves
// live by theme (src/ui/<theme>), each theme binding its handlers to actions by
// name (see themes.cpp).
//
// Life of the window: the constructor builds everything (nothing is read from
// the settings yet); the first show reads the settings (FormShow); a close
// request runs the closing sequence (FormCloseQuery); the destructor writes
// the settings file and frees what the window owns (FormDestroy).
#include "platform/stringlist.h"
#include "ui/main/actiontable.h"
#include "ui/main/mainmenus.h"
#include "ui/main/mainpanes.h"

#include <QFont>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>

class QDialog;
class TPostedMessage;
class TTagDatabase;
class TTagList;
class TThread;
class TTreeNode;
class TUserTable;

// The point that marks "no drag started".
inline constexpr QPoint NoDragPoint{-100000, -100000};
// Key in section "ActionManager" under which the designed tool-bar layout is kept while the program runs.
inline const QString ToolbarInitialKey = QStringLiteral("temp_initial");

// Cells of the tag table remembered by its mouse handling (-999: none).
struct TGridMouseState {
    int GridMouseCol = -999, GridMouseRow = -999;
    int GridDownCol = -999, GridDownRow = -999;
    int GridLastUpCol = -999, GridLastUpRow = -999;
    int SavedCurCol = -999, SavedCurRow = -999;
    int SavedLeftCol = -999, SavedTopRow = -999;
    int DropSavedPicPos = 0, DropSavedRow = 0;
};

// True while the key event being handled repeats a held key.
extern bool KeyAutoRepeat;

// The lists of file nodes the window keeps (nodes are owned by the folder tree).
struct TMainFileLists {
    QList<TTreeNode*> TopSelection;    // top selected nodes of the folder tree
    QList<TTreeNode*> BaseFiles;       // files below the selected folders
    QList<TTreeNode*> ShownFiles;      // rows of the tag table
    QList<TTreeNode*> ModifiedFiles;   // files with unsaved changes, in order of first edit
    QList<TTreeNode*> FailedFiles;     // files whose save failed in the current run
    QList<TTreeNode*> IncSearchBase;   // files shown before the incremental search
    TStringList FolderHistory;         // recently opened folders, most recent first, at most 16
    QList<QAction*> ReOpenActions;     // ActionReOpen0 .. ActionReOpenF
    TTreeNode* RootNode = nullptr;     // "All Files"
    TTreeNode* PopupNode = nullptr;    // node the tree's pop-up menu was opened for
    // Set by the folder tree when it is wired to the window:
    // the full path of a file node,
    std::function<QString(const TTreeNode*)> NodePath;
    // the tag models of every open file (stored into the tag cache at closing),
    std::function<QList<TTagList*>()> OpenTagLists;
    // and removing every node below the root, freeing the models (window teardown).
    std::function<void()> ClearTree;
};

// The worker threads the window holds a reference to (null when none runs).
// Every worker is also registered with the platform, so closing stops and
// joins them all whatever the window knows of them.
struct TMainWorkers {
    TThread* ReadThread = nullptr;
    TThread* SaveThread = nullptr;
    TThread* AutoUpdateThread = nullptr;
    TThread* FilterThread = nullptr;
    TThread* IncSearchThread = nullptr;
};

// State of the in-place cell editing.
struct TCellEditState {
    QWidget* CellEditor = nullptr;
    int EditCol = 0, EditRow = 0, EditEndRow = 0;
    QString SubEditText;
    int MouseShift = 0;
};

// The selection of the tag table as lists.
struct TGridSelectionLists {
    QList<QRect> SelRects;    // extra selection rectangles (left, top, right, bottom)
    QList<int> SelRows;
    QList<int> SelCols;
    QList<int> SelCells;      // row * 1000 + column
};

struct TSearchSortState {
    QString IncSearchText;
    int IncSearchWordCount = 0;
    int PrevSortCol = 0;
    QString SortColId;
};

// What other themes provide to the window's own sequences (show, closing);
// an unset hook is skipped.
struct TMainHooks {
    // Applies the selected tab's column layout to the table (a tab change without a sender).
    std::function<void()> ApplyCurrentTab;
    // Captures the table's columns into the selected tab's layout (closing, a
    // tab change). Unless `evenWithCtrl`, a held Ctrl discards the changes instead.
    std::function<void(bool evenWithCtrl)> CaptureCurrentTab;
    // Creates and starts the worker that refreshes files changed on disk; returns it.
    std::function<TThread*()> StartAutoUpdate;
    // Runs `work`; a view of the table that it passes through the filter
    // lists is shown in a later turn of the event loop, and `then` runs after
    // that view is shown (or after the newer one that replaced it), at once
    // when no view waits. The end of a reading
    // builds the lists of thousands of files in one turn and the table's rows
    // and sort in the next, so that neither holds up the window long.
    std::function<void(const std::function<void()>& work, std::function<void()> then)> ShowTableLaterDuring;
    // Sets the hint of filter combo `box` (0 to 2) from its chosen key.
    std::function<void(int box)> SetFilterComboHint;
    // The texts of the folder tree's top-level folder nodes, in tree order.
    std::function<QStringList()> TopFolders;
    // Commits an open cell edit (closing); the edit then counts as a change.
    std::function<void()> CommitCellEdit;
    // Executes the save command for the modified files (closing answered Yes).
    std::function<void()> SaveModifiedFiles;
    // Shows the options dialog modally. The options theme sets it and binds
    // "ActionOption" to ActionOptionExecute, which then shows the dialog and
    // applies what it changed.
    std::function<void()> ShowOptionDialog;
    // Starts the background test of the folder history (menus showing it opened).
    std::function<void()> CheckFolderHistory;
    // Enables "save selected" by whether a selected file has changes (File menu opened).
    std::function<void()> UpdateSaveSelected;
    // Whether the find and replace dialog is visible (the Search menu opened).
    std::function<bool()> FindDialogVisible;
    // Dialogs that keep state for the whole run (options, shortcuts) write it
    // into the settings object here, when the window is destroyed, just before
    // the settings file is written.
    QList<std::function<void()>> WriteDialogSettings;
};

class TFormMain : public QMainWindow {
public:
    explicit TFormMain(QWidget* owner = nullptr);
    ~TFormMain() override;

    // ---- what the window is made of -----------------------------------
    TMainPanes Panes;
    std::unique_ptr<TMainActions> Actions;
    TMainMenus Menus;

    // ---- its state ---------------------------------------------------------
    TMainFileLists Files;
    TMainWorkers Workers;
    TMainHooks Hooks;
    TCellEditState Edit;
    TGridSelectionLists Selection;
    TSearchSortState SearchSort;
    TGridMouseState GridMouse;
    std::unique_ptr<TTagDatabase> TagDatabase;
    QPointer<QDialog> ClosingBox;       // the stay-on-top notice while closing
    QPoint DragStartPoint = NoDragPoint;
    QWidget* DragSource = nullptr;
    QString WidestGenre;                // sizes the in-place genre editor
    QStringList GenreList;              // items of the in-place genre editor
    // The tabs' column layouts, one per tab of VkTabControl1, in tab order.
    std::vector<std::unique_ptr<TUserTable>> TabLayouts;

    QAction* Action(const QString& name) const { return Actions->Action(name); }
    QMenu* Menu(const QString& name) const { return Menus.Menu(name); }

    // ---- seams for the themes ---------------------------------------------
    // The handler of a posted window message (WM_TAGWRITER_DONE, ...).
    using TMessageHandler = std::function<void(TPostedMessage& message)>;
    void SetMessageHandler(int msg, TMessageHandler handler);
    // Also told of every such message, after its handler (a theme that follows
    // the completions of the writes it started).
    void AddMessageObserver(int msg, TMessageHandler observer);
    // Called when the tag table's font changed (the in-place editors follow it).
    std::function<void()> OnTableFontApplied;
    // The actions the one-shot start timer runs, by its Tag (1 deferred
    // start-up, 2 picture change, 3 repaint of the table). A new request
    // replaces a pending one.
    void SetDeferredAction(int tag, std::function<void()> action);
    void RequestDeferredAction(int tag);
    // Runs the deferred action `tag` at once when it is the one pending.
    void RunDeferredActionNow(int tag);

    // ---- life of the window ------------------------------------------------
    // Reads the settings and starts the deferred start-up; runs once, at the first show.
    void FormShow();
    bool Shown() const { return FShown; }
    // The closing sequence; false keeps the window open.
    bool FormCloseQuery();
    bool Closing() const { return FClosing; }
    // Writes the window's settings into the settings object (closing, after the workers ended).
    void WriteSettings();
    // The notice shown while closing waits; stays on top, has no buttons.
    QDialog* ShowInfoBox(QWidget* owner, const QString& text, const QColor& color);
    // Text of a list of files for a question: the paths one per line and
    // "以上のファイル", or the count and " 個のファイル" beyond `limit` files.
    QString BuildModifiedFilesText(const QList<TTreeNode*>& files, int limit) const;

    // ---- commands of the window itself ------------------------------------
    void ActionExitExecute(QObject* sender);
    void ActionTreeCollapseExecute(QObject* sender);
    void ActionTreeExpandExecute(QObject* sender);
    void ActionInitialActionBarsExecute(QObject* sender);
    void ActionToolbarCustomizeExecute(QObject* sender);
    void ActionFonuSizeUpExecute(QObject* sender);
    void ActionFonuSizeDownExecute(QObject* sender);
    void ActionHelpExecute(QObject* sender);
    void ActionWebHelpExecute(QObject* sender);
    void ActionGoWebExecute(QObject* sender);
    void ActionCheckUpdateExecute(QObject* sender);
    void ActionAboutExecute(QObject* sender);
    void ActionFontExecute(QObject* sender);
    void ActionTreeFontExecute(QObject* sender);
    void ActionShowPictureExecute(QObject* sender);
    void ActionShowInfoExecute(QObject* sender);
    // After the user moved the splitter above the artwork panel: the panel
    // counts as unfolded while more than 30 pixels stand below the splitter's top.
    void SplitterVMoved();
    void ActionOptionExecute(QObject* sender);
    void UpdateColumnActions();
    void MFileClick();
    void MSearchClick();
    void PanelBaseMouseLeave();
    // The web address of the maker's site (setting "SiteAddress", a built-in default).
    QString SiteAddress() const;
    // The web help page for the user's language below the site address.
    QString WebHelpAddress() const;
    // The reopen entries show the folder history (a menu that lists them opened).
    void UpdateReOpenEntries();
    // The designed tool bar as a layout stream (what "temp_initial" holds).
    QByteArray DesignedToolBarLayout() const;
    QList<QToolBar*> ToolBars() const;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
    void FormDestroy();
    void InstallHooks();
    void BindOwnCommands();
    void ReadHeaderSettings();
    void ReadTabsSettings();
    void WriteTabsSettings();
    void ReadTableSettings();
    void ReadPanelSettings();
    void WritePanelSettings();
    void ReadToolBarSettings();
    void ApplyTreeFont();
    // The artwork panel's arrow and picture area for the folding state.
    void showPictureContent(bool unfolded);
    // A designed size in pixels, scaled to the window's font.
    int Designed(int pixels) const;
    bool ShowGridHint(QObject* watched, QEvent* e);
    // F1: the help page of the menu entry or control in question.
    bool ShowContextHelp(QObject* watched);
    // Gives the tool bar's open-folder button the folder-history drop-down.
    void DecorateToolBar();
    void WaitForWorkers();
    // The closing sequence after the unsaved-files question.
    void CloseDown();

    QHash<int, TMessageHandler> FMessageHandlers;
    QMultiHash<int, TMessageHandler> FMessageObservers;
    QHash<int, std::function<void()>> FDeferredActions;
    bool FShown = false;
    bool FClosing = false;
    bool FClosed = false;
    bool FDestroyed = false;
    int FPicHeight = 0;   // height of the artwork area
};

// The folders to reopen at the next start: the open top-level folders without
// those that lie below another of them.
QStringList FoldersOpenAtExit(const QStringList& topFolders);

// The main window of the running program (null before it exists and after it is gone).
TFormMain* FormMain();
