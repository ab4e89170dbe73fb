/*
 * Connects the window's save commands to one TSaveRun. The constructor gives the run a
 * TSaveRunHost that holds the form's modified and failed lists and callbacks into this object, and
 * bind() then attaches the actions, the WM_TAGWRITER_DONE handler and the form's hooks. ActionSave
 * starts or stops a run. Each finished write comes back as a posted message to OnFileSaved, which
 * ends the model's write, may queue a re-read on a worker while the model is pinned, and then
 * reports the code to the run. The run calls back through fileSaved, Progress and Ended, and a
 * single-shot timer limits how often progress is shown.
 */
#include "ui/save/savecommands.h"

#include "common/messagedialogs.h"
#include "controls/vkstrgrid.h"
#include "model/taglist.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "ui/edit/celledit.h"
#include "ui/files/filebrowser.h"
#include "ui/main/actiontable.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QApplication>
#include <QTreeView>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>

namespace {
// Name of the form property that holds this object; Of reads it back.
const char* const kProperty = "orvSaveCommands";
const QString kSaveFailed = QStringLiteral("%1 の保存に失敗しました。");
const QString kSaveFailedCause =
    QStringLiteral("\n\n[推定原因] ファイルが他のアプリで使用中、元ファイルのサイズ不足(尻切れ)、、、");
const QString kHintSave = QStringLiteral("すべての変更ファイルを保存する");
const QString kHintStop = QStringLiteral("ファイルの保存を中断する");
// Tag value on the Save action for a run whose end closes the window once no file is left
// modified.
constexpr int kCloseMark = 999;
// Tag value set on the Save action when a second press interrupts the running save.
constexpr int kInterrupted = 1;
// Most files named in the failure message, both in the name list and in the per-file reasons.
constexpr int kReportLimit = 12;

// What each failed write really met, one line per file ("name: reason"),
// after the general guess; as many files as the report names at most.
QString failureReasons(const QList<TTreeNode*>& failed)
{
    QString text;
    int shown = 0;
    for (TTreeNode* node : failed) {
        const TTagList* model = node ? node->Data() : nullptr;
        const QString reason = model ? model->WriteFailure() : QString();
        if (reason.isEmpty()) continue;
        // The count is checked before it is raised, so twelve reasons are written and a thirteenth
        // with a reason becomes "..." instead. With 15 failed files that have reasons, the text
        // has 12 lines and then "...".
        if (shown++ == kReportLimit) {
            text += QStringLiteral("\n...");
            break;
        }
        text += QStringLiteral("\n") + QFileInfo(model->FileName).fileName() + QStringLiteral(": ") + reason;
    }
    // The extra leading newline leaves a blank line between the general guess and the reasons;
    // when no file has a reason, nothing is added.
    return text.isEmpty() ? text : QStringLiteral("\n") + text;
}

// How often a running save shows its progress and the count of modified files:
// every file would repaint the bar and lay out the status bar thousands of
// times a second.
constexpr int kRunStatusMs = 100;
} // namespace

void BindSaveTheme(TFormMain& form)
{
    // Parented to the form, so it is deleted with the form; the property lets Of find it.
    auto* commands = new TSaveCommands(form);
    form.setProperty(kProperty, QVariant::fromValue(static_cast<QObject*>(commands)));
}

TSaveCommands* TSaveCommands::Of(const TFormMain& form)
{
    // Returns null when BindSaveTheme has not run, because an invalid QVariant yields a null
    // QObject pointer.
    return static_cast<TSaveCommands*>(form.property(kProperty).value<QObject*>());
}

TSaveCommands::TSaveCommands(TFormMain& form) : QObject(&form), FForm(form)
{
    TSaveRunHost host;
    host.ModifiedFiles = &form.Files.ModifiedFiles;
    host.FailedFiles = &form.Files.FailedFiles;
    // The run keeps handles rather than pointers and resolves them here; it gets null when there
    // is no browser or the node has gone.
    host.FindNode = [this](TNodeHandle h) -> TTreeNode* {
        TFileBrowser* browser = FileBrowserOf(FForm);
        return browser ? browser->Tree().Find(h) : nullptr;
    };
    host.FileSaved = [this](TTreeNode* node, bool stillModified) { fileSaved(node, stillModified); };
    host.FileFailed = [this](TTreeNode* node) {
        TTagTable* table = TTagTable::Of(FForm);
        if (const int row = table ? table->RowOfNode(node) : -1; row >= 0) table->InvalidateRow(row);
    };
    host.FileRefreshed = [this](TTreeNode* node) { refreshRowOf(node); };
    host.MarkModified = [this](TTreeNode* node) { markModified(node); };
    host.Progress = [this](int position, int maximum) {
        FProgressPosition = position;
        // Keeps the bar's maximum at least 1: a run reporting 0 files still gets a maximum of 1.
        FProgressMaximum = std::max(1, maximum);
        scheduleRunStatus();
    };
    // Delivers any WM_TAGWRITER_DONE messages already posted to the form right away, so
    // OnFileSaved handles them before the run goes on.
    host.FlushCompletions = [this] { QCoreApplication::sendPostedEvents(&FForm, WM_TAGWRITER_DONE); };
    host.Ended = [this](bool run, const QList<TTreeNode*>& failed) { runEnded(run, failed); };
    FRun = std::make_unique<TSaveRun>(host);

    // Uses the same bits as modifierMaskOf in playcommands.cpp, so association rows compare
    // directly against this mask.
    ModifierMask = [] {
        const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
        return (m & Qt::ControlModifier ? 1 : 0) | (m & Qt::ShiftModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
    };
    TreeIsActive = [this] {
        QWidget* tree = FForm.Panes.JvTreeView1;
        // isAncestorOf covers focus held by a widget inside the tree, not only by the tree itself.
        return tree && (tree->hasFocus() || tree->isAncestorOf(QApplication::focusWidget()));
    };
    // Single-shot and started only when idle, so every progress report within one interval leads
    // to a single repaint.
    FRunStatusTimer.setSingleShot(true);
    FRunStatusTimer.setInterval(kRunStatusMs);
    connect(&FRunStatusTimer, &QTimer::timeout, this, [this] { showRunStatus(); });
    bind();
}

TSaveCommands::~TSaveCommands()
{
    // The workers end before the window parts their calls reach.
    if (FAutoUpdate) {
        FAutoUpdate->Terminate();
        FAutoUpdate->WaitFor();
    }
    FAutoUpdate.reset();
    // The re-read worker's callback calls FRun->Unpin, so this worker must stop and be freed
    // before FRun is reset below.
    if (FReread) {
        FReread->Terminate();
        FReread->WaitFor();
    }
    FReread.reset();
    FRun.reset();
}

void TSaveCommands::bind()
{
    TMainActions& a = *FForm.Actions;
    a.Bind(QStringLiteral("ActionSave"), [this](QObject* s) { ActionSaveExecute(s); });
    a.Bind(QStringLiteral("ActionSaveSelected"), [this](QObject* s) { ActionSaveSelectedExecute(s); });
    a.Bind(QStringLiteral("ActionReLoad"), [this](QObject* s) { ActionReLoadExecute(s); });
    a.Bind(QStringLiteral("ActionEditCancel"), [this](QObject* s) { ActionEditCancelExecute(s); });
    a.Bind(QStringLiteral("ActionClose"), [this](QObject* s) { ActionCloseExecute(s); });
    a.Bind(QStringLiteral("ActionDeleteFile"), [this](QObject* s) { ActionDeleteFileExecute(s); });
    a.Bind(QStringLiteral("ActionCopyFullpath"), [this](QObject* s) { ActionCopyFullpathExecute(s); });
    a.Bind(QStringLiteral("ActionPlay"), [this](QObject* s) { ActionPlayExecute(s); });
    a.Bind(QStringLiteral("ActionGoWWW"), [this](QObject* s) { ActionGoWWWExecute(s); });
    updateSaveEnabled();
    // Each file's end arrives as this posted message on the main thread.
    FForm.SetMessageHandler(WM_TAGWRITER_DONE, [this](TPostedMessage& m) { OnFileSaved(m); });
    // Lets other code save all modified files the same way pressing Save does.
    FForm.Hooks.SaveModifiedFiles = [this] { ActionSaveExecute(FForm.Action(QStringLiteral("ActionSave"))); };
    FForm.Hooks.UpdateSaveSelected = [this] { UpdateSaveSelected(); };
    if (QMenu* cellMenu = FForm.Menu(QStringLiteral("PopupActionBarCell")))
        QObject::connect(cellMenu, &QMenu::aboutToShow, this, [this] { PopupMenuCellPopup(); });
    FForm.Hooks.StartAutoUpdate = [this] { return StartAutoUpdate(); };
}

// ---------------------------------------------------------------------------
// The save run

void TSaveCommands::ActionSaveExecute(QObject*)
{
    QAction* save = FForm.Action(QStringLiteral("ActionSave"));
    // A press during a run stops it instead of starting another run.
    if (FRun->Active()) {
        TMainActions::SetTag(save, kInterrupted);
        FRun->Stop();
        return;
    }
    QProgressBar* bar = FForm.Panes.ProgressBarSave;
    // Starting maximum; Progress callbacks replace it while the run goes on.
    bar->setMaximum(std::max<int>(1, int(FForm.Files.ModifiedFiles.size())));
    bar->setValue(0);
    bar->show();
    // Keeps kCloseMark so that a run started by closing still closes the window when it ends.
    if (TMainActions::Tag(save) != kCloseMark) TMainActions::SetTag(save, 0);
    // While a folder is read, the first file waits a moment for the reader.
    FRun->Start(FForm.Workers.ReadThread ? 500 : 0);
    // Puts the run's thread on the form for other code to see, and runEnded clears it.
    FForm.Workers.SaveThread = FRun->Thread();
    save->setToolTip(kHintStop);
    save->setStatusTip(kHintStop);
    // Save stays enabled during the run so that it can be pressed to stop it.
    save->setEnabled(true);
    // Undo and redo are off during the run; runEnded turns them back on through UpdateUndoActions.
    FForm.Action(QStringLiteral("ActionUndo"))->setEnabled(false);
    FForm.Action(QStringLiteral("ActionRedo"))->setEnabled(false);
}

void TSaveCommands::OnFileSaved(TPostedMessage& message)
{
    // WParam carries the model and LParam carries the write's result code.
    auto* model = static_cast<TTagList*>(message.WParam);
    if (!model) return;
    const int code = int(message.LParam);
    // FinishSave reports whether the saved file must be read again.
    const bool reread = model->FinishSave(code);
    model->FreeFormatTag();
    if (reread) {
        if (!FReread) {
            // The worker is made on the first re-read. Its callback lowers the pending count,
            // releases the model and refreshes the row, but skips the refresh while the window
            // closes.
            FReread = std::make_unique<TThreadRereadSaved>([this](TTagList* done) {
                --FRereadsPending;
                FRun->Unpin(done);
                if (!FForm.Closing()) refreshRowOf(static_cast<TTreeNode*>(done->FileNode));
            });
        }
        // Held until its re-read has been handed over: not freed, re-read or saved meanwhile.
        if (FReread->Add(model)) {
            // Pins only when Add accepted the model, so every pin and count increase is matched by
            // the callback's unpin and decrease.
            FRun->Pin(model);
            ++FRereadsPending;
        }
    }
    // Reported after the pin, so the run already sees the model as held.
    FRun->Completed(model, code);
}

void TSaveCommands::fileSaved(TTreeNode* node, bool stillModified)
{
    // While the window closes or files are deleted, a success changes nothing more.
    if (FForm.Closing()) return;
    refreshRowOf(node);
    if (TCellEditing* editing = TCellEditing::Of(FForm)) {
        editing->FileSaved(node);
        editing->UpdateUndoActions();
    }
    // While a run goes on, the count of modified files is shown with its
    // progress, a few times a second.
    if (FRun->Active()) scheduleRunStatus();
    else showModifiedCount();
    // The file's tree images return to the plain ones only when the save left no edits behind.
    if (!stillModified) setPlainImages(node);
}

void TSaveCommands::scheduleRunStatus()
{
    // Many files ending within one interval result in a single showRunStatus.
    if (!FRunStatusTimer.isActive()) FRunStatusTimer.start();
}

void TSaveCommands::showRunStatus()
{
    // The timer may fire after the run has ended, when runEnded has already hidden the bar.
    if (!FRun->Active()) return;
    QProgressBar* bar = FForm.Panes.ProgressBarSave;
    bar->setMaximum(FProgressMaximum);
    // The position is clamped so that a late report never goes past the bar's maximum.
    bar->setValue(std::min(FProgressPosition, FProgressMaximum));
    showModifiedCount();
}

// Only a background run (run true) stops the timer, hides the bar and restores the tips. For other
// saves, only the enabling, the count, the failure report and a close apply.
void TSaveCommands::runEnded(bool run, const QList<TTreeNode*>& failed)
{
    QAction* save = FForm.Action(QStringLiteral("ActionSave"));
    if (run) {
        FRunStatusTimer.stop();
        FForm.Workers.SaveThread = nullptr;
        FForm.Panes.ProgressBarSave->hide();
        save->setToolTip(kHintSave);
        save->setStatusTip(kHintSave);
        if (TCellEditing* editing = TCellEditing::Of(FForm)) editing->UpdateUndoActions();
        // A run started by closing that failed leaves the window open, and no
        // later run closes it unasked.
        if (!failed.isEmpty() && TMainActions::Tag(save) == kCloseMark) TMainActions::SetTag(save, 0);
    }
    updateSaveEnabled();
    showModifiedCount();
    if (!failed.isEmpty())
        MessageDlgCentered(kSaveFailed.arg(FForm.BuildModifiedFilesText(failed, kReportLimit)) + kSaveFailedCause +
                               failureReasons(failed),
                           mtError, mbOK, &FForm, 0);
    // The window closes only if the run was started by closing, nothing remains modified and no
    // new run has begun. The tag is cleared first so that it cannot act a second time.
    if (run && TMainActions::Tag(save) == kCloseMark && FForm.Files.ModifiedFiles.isEmpty() && !FRun->Active()) {
        TMainActions::SetTag(save, 0);
        FForm.close();
    }
}

// ---------------------------------------------------------------------------
// Saving the selected files

void TSaveCommands::ActionSaveSelectedExecute(QObject*)
{
    // Only the selected files that have edits are saved.
    const QList<TTreeNode*> files = tableFiles(true);
    if (files.isEmpty()) return;
    TTagTable* table = TTagTable::Of(FForm);
    if (table) table->Grid().BeginUpdate();
    // Called between BeginUpdate and EndUpdate so that the table repaints once for all the files.
    FRun->SaveFiles(files);
    if (table) table->Grid().EndUpdate();
    showModifiedCount();
}

void TSaveCommands::UpdateSaveSelected()
{
    // Both act on the selected files of the table; the menus that show them update them.
    const bool modified = !tableFiles(true).isEmpty();
    FForm.Action(QStringLiteral("ActionSaveSelected"))->setEnabled(modified);
    FForm.Action(QStringLiteral("ActionEditCancel"))->setEnabled(modified);
}

void TSaveCommands::PopupMenuCellPopup()
{
    UpdateSaveSelected();
    TTagTable* table = TTagTable::Of(FForm);
    if (QMenu* convert = FForm.Menu(QStringLiteral("MConvert3")))
        convert->setEnabled(table && table->CountSupportedSelectedCells(false) > 0);
}

// ---------------------------------------------------------------------------
// Shared steps

void TSaveCommands::updateSaveEnabled()
{
    // Stays enabled during a run, even with no modified files, so that a press can stop the run.
    FForm.Action(QStringLiteral("ActionSave"))->setEnabled(FRun->Active() || !FForm.Files.ModifiedFiles.isEmpty());
}

void TSaveCommands::markModified(TTreeNode* node)
{
    // When cell editing exists, it keeps the modified list itself; otherwise the node is appended
    // once.
    if (TCellEditing* editing = TCellEditing::Of(FForm)) {
        editing->MarkNodeModified(node);
    } else if (!FForm.Files.ModifiedFiles.contains(node)) {
        FForm.Files.ModifiedFiles.append(node);
    }
}

void TSaveCommands::refreshRowOf(TTreeNode* node)
{
    TTagTable* table = TTagTable::Of(FForm);
    if (!table) return;
    // RowOfNode gives -1 for a file not shown in the table, and nothing is refreshed then.
    if (const int row = table->RowOfNode(node); row >= 0) table->RefreshRow(row);
}

void TSaveCommands::setPlainImages(TTreeNode* node)
{
    // The plain file images mark a node as no longer modified in the tree.
    if (TFileBrowser* browser = FileBrowserOf(FForm)) browser->Tree().SetNodeImages(node, imgFile, imgFileSelected);
}

void TSaveCommands::showModifiedCount()
{
    // Does nothing when the cell-editing theme is absent.
    if (TCellEditing* editing = TCellEditing::Of(FForm)) editing->ShowModifiedCount();
}

QList<TTreeNode*> TSaveCommands::tableFiles(bool modifiedOnly) const
{
    QList<TTreeNode*> out;
    QSet<TTreeNode*> seen;
    TTagTable* table = TTagTable::Of(FForm);
    if (!table) return out;
    // A node reached through several selected rows is listed once. Rows without a node or model
    // are skipped, and with modifiedOnly, files whose EditFlags are 0 are skipped too.
    for (const int row : table->GetSelectedRows(false)) {
        TTreeNode* node = table->RowNode(row);
        if (!node || !node->Data() || seen.contains(node)) continue;
        if (modifiedOnly && node->Data()->EditFlags.load() == 0) continue;
        seen.insert(node);
        out << node;
    }
    return out;
}
