// Giving up the state of open files: reload, cancel edits, close and delete,
// and copying their paths. Each asks before it discards edits; none acts on a
// file that is being written (its model stays until its save has ended).
#include "common/fileoperations.h"
#include "common/messagedialogs.h"
#include "controls/vkstrgrid.h"
#include "model/taglist.h"
#include "platform/dialogs.h"
#include "settings/optionstore.h"
#include "ui/files/filebrowser.h"
#include "ui/files/foldertreemodel.h"
#include "ui/filters/filterviews.h"
#include "ui/main/formmain.h"
#include "ui/save/savecommands.h"
#include "ui/table/tagtable.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLocale>
#include <QTreeView>

namespace {
const QString kDiscardBelowTree = QStringLiteral("このツリー階層下の\n%1 が変更されています。\n変更を破棄しますか?");
const QString kDiscardSelected = QStringLiteral("%1 が変更されています。\n変更を破棄しますか?");
const QString kDeletePrompt = QStringLiteral("%1 を削除しますか？（ごみ箱へ移動します。アンドゥできません。）");
const QString kDeleteFailed = QStringLiteral("%1 の削除に失敗しました。");
const QString kBusy = QStringLiteral("保存中のファイルがあるため実行できません。\n保存が終わってからもう一度実行してください。");

// "1 file", "2 files", "1,234 files".
QString fileCount(int n)
{
    return n == 1 ? QStringLiteral("1 file") : QLocale().toString(n) + QStringLiteral(" files");
}

QList<TNodeHandle> handlesOf(const QList<TTreeNode*>& nodes)
{
    QList<TNodeHandle> out;
    for (TTreeNode* n : nodes) out << n->Handle();
    return out;
}
} // namespace

QList<TTreeNode*> TSaveCommands::treeTopNodes() const
{
    TFileBrowser* browser = FileBrowserOf(FForm);
    if (!browser) return {};
    QList<TTreeNode*> selected = browser->SelectedNodesInOrder();
    // A node selected before the order was recorded (the root at start) counts too.
    if (QItemSelectionModel* sm = FForm.Panes.JvTreeView1->selectionModel())
        for (const QModelIndex& i : sm->selectedIndexes())
            if (TTreeNode* n = browser->Model()->NodeOf(i); n && !selected.contains(n)) selected << n;
    const QSet<TTreeNode*> selectedSet(selected.cbegin(), selected.cend());
    QList<TTreeNode*> tops;
    for (TTreeNode* n : selected) {
        if (n->IsRoot()) {   // the root stands for every opened folder
            tops.clear();
            for (int i = 0; i < n->ChildCount(); ++i) tops << n->Child(i);
            return tops;
        }
        bool below = false;
        for (TTreeNode* p = n->Parent(); p && !below; p = p->Parent()) below = selectedSet.contains(p);
        if (!below) tops << n;
    }
    return tops;
}

QList<TTreeNode*> TSaveCommands::treeFiles(bool modifiedOnly) const
{
    QList<TTreeNode*> files;
    TFileBrowser* browser = FileBrowserOf(FForm);
    if (!browser) return files;
    for (TTreeNode* top : treeTopNodes()) browser->Tree().CollectChildFileNodes(top, files);
    if (modifiedOnly) files.removeIf([](TTreeNode* n) { return !n->Data() || n->Data()->EditFlags.load() == 0; });
    return files;
}

bool TSaveCommands::refuseBusy(const QList<TTreeNode*>& files) const
{
    for (TTreeNode* n : files) {
        if (n->Data() && FRun->IsBusy(n->Data())) {
            MessageDlgCentered(kBusy, mtWarning, mbOK, &FForm, 0);
            return true;
        }
    }
    return false;
}

void TSaveCommands::removeFromModified(const QList<TTreeNode*>& nodes)
{
    const QSet<TTreeNode*> gone(nodes.cbegin(), nodes.cend());
    FForm.Files.ModifiedFiles.removeIf([&](TTreeNode* n) { return gone.contains(n); });
    for (TTreeNode* n : nodes) setPlainImages(n);
    updateSaveEnabled();
}

void TSaveCommands::revert(const QList<TTreeNode*>& nodes)
{
    TTagTable* table = TTagTable::Of(FForm);
    if (table) table->Grid().BeginUpdate();
    for (TTreeNode* n : nodes) {
        n->Data()->ReadTags(false);
        refreshRowOf(n);
    }
    removeFromModified(nodes);
    if (table) table->Grid().EndUpdate();
}

// ---------------------------------------------------------------------------

void TSaveCommands::ActionReLoadExecute(QObject*)
{
    TFileBrowser* browser = FileBrowserOf(FForm);
    if (!browser || !TreeIsActive()) return;
    const QList<TTreeNode*> files = treeFiles(false);
    // The reader replaces the models it reads again: not while a save may hold one.
    if (FRun->Active()) {
        MessageDlgCentered(kBusy, mtWarning, mbOK, &FForm, 0);
        return;
    }
    if (refuseBusy(files)) return;
    const QList<TTreeNode*> modified = treeFiles(true);
    if (!modified.isEmpty()) {
        if (MessageDlgCentered(kDiscardBelowTree.arg(FForm.BuildModifiedFilesText(modified, 8)), mtConfirmation,
                               mbYes | mbCancel, &FForm, 0) != mrYes)
            return;
        revert(modified);
        showModifiedCount();
    }
    TFolderTree& tree = browser->Tree();
    QList<TTreeNode*> selected = browser->SelectedNodesInOrder();
    if (QItemSelectionModel* sm = FForm.Panes.JvTreeView1->selectionModel())
        for (const QModelIndex& i : sm->selectedIndexes())
            if (TTreeNode* n = browser->Model()->NodeOf(i); n && !selected.contains(n)) selected << n;
    // The paths to read again are taken first: dropping vanished files may
    // take a selected folder along (all its files renamed), and that folder
    // is still read again.
    QStringList paths;
    QList<TNodeHandle> pathNodes;
    for (TTreeNode* n : selected) {
        if (n->IsRoot()) {
            for (int i = 0; i < n->ChildCount(); ++i) {
                paths << n->Child(i)->Text;
                pathNodes << n->Child(i)->Handle();
            }
        } else {
            paths << tree.GetNodePath(n);
            pathNodes << n->Handle();
        }
    }
    QItemSelectionModel* selection = FForm.Panes.JvTreeView1->selectionModel();
    if (selection)
        for (TTreeNode* n : selected) selection->select(browser->Model()->IndexOf(n), QItemSelectionModel::Deselect);
    // Files that no longer exist leave the tree, with the folders they empty,
    // and the filter lists.
    QList<TNodeHandle> vanished;
    for (const TNodeHandle h : handlesOf(files))
        if (TTreeNode* n = tree.Find(h); n && !QFileInfo::exists(tree.GetNodePath(n))) vanished << h;
    if (TFilterViews* filters = TFilterViews::Of(FForm)) filters->DropRemovedFiles(vanished);
    for (const TNodeHandle h : std::as_const(vanished))
        if (TTreeNode* n = tree.Find(h)) tree.RemoveNodeTree(n, false, true);
    // A selected folder or file that is gone from the disk is not opened
    // again: opening a missing path makes an empty folder node of it, so the
    // folder would come back empty and a vanished file would turn into a
    // folder of its name. Its node goes, as its vanished files did (it may
    // hold none, or only folders).
    const bool fromDisk = (ModifierMask() & 2) != 0;
    for (int i = 0; i < paths.size(); ++i) {
        if (QFileInfo::exists(paths[i])) {
            browser->OpenPath(paths[i], true, false, fromDisk);
        } else if (TTreeNode* n = tree.Find(pathNodes[i])) {
            browser->Opening().CancelNode(n);
            tree.RemoveNodeTree(n, false, true);
        }
    }
    if (!paths.isEmpty()) tree.StaleViewMark = 1;
}

void TSaveCommands::ActionEditCancelExecute(QObject*)
{
    const QList<TTreeNode*> modified = tableFiles(true);
    if (modified.isEmpty() || refuseBusy(modified)) return;
    if (MessageDlgCentered(kDiscardSelected.arg(FForm.BuildModifiedFilesText(modified, 8)), mtConfirmation,
                           mbYes | mbCancel, &FForm, 0) != mrYes)
        return;
    revert(modified);
    showModifiedCount();
}

void TSaveCommands::ActionCloseExecute(QObject*)
{
    TFileBrowser* browser = FileBrowserOf(FForm);
    if (!browser || !TreeIsActive()) return;
    // The prompt and the removal work on the same nodes.
    const QList<TTreeNode*> tops = treeTopNodes();
    if (tops.isEmpty() || refuseBusy(treeFiles(false))) return;
    const QList<TTreeNode*> modified = treeFiles(true);
    if (!modified.isEmpty()) {
        if (MessageDlgCentered(kDiscardBelowTree.arg(FForm.BuildModifiedFilesText(modified, 8)), mtConfirmation,
                               mbYes | mbCancel, &FForm, 0) != mrYes)
            return;
        removeFromModified(modified);
    }
    TFolderTree& tree = browser->Tree();
    // The closed files leave the filter lists, as deleted ones do.
    if (TFilterViews* filters = TFilterViews::Of(FForm)) {
        QList<TTreeNode*> closed;
        for (TTreeNode* top : tops) tree.CollectChildFileNodes(top, closed);
        filters->DropRemovedFiles(handlesOf(closed));
    }
    TTagTable* table = TTagTable::Of(FForm);
    if (table) table->Grid().BeginUpdate();
    // A removal may take another selected node along (a folder it empties):
    // each is looked up again before it goes.
    for (const TNodeHandle h : handlesOf(tops)) {
        TTreeNode* n = tree.Find(h);
        if (!n) continue;
        browser->Opening().CancelNode(n);
        tree.RemoveNodeTree(n, false, true);
    }
    if (table) table->Grid().EndUpdate();
    showModifiedCount();
}

void TSaveCommands::ActionDeleteFileExecute(QObject*)
{
    TFileBrowser* browser = FileBrowserOf(FForm);
    if (!browser) return;
    const QList<TTreeNode*> files = tableFiles(false);
    if (refuseBusy(files)) return;
    if (CurrentOptions()->FileDelConfirm &&
        MessageDlgCentered(kDeletePrompt.arg(FForm.BuildModifiedFilesText(files, 8)), mtConfirmation, mbOKCancel,
                           &FForm, 0) != mrOk)
        return;
    TFolderTree& tree = browser->Tree();
    TTagTable* table = TTagTable::Of(FForm);
    if (table) table->Grid().BeginUpdate();
    int failures = 0;
    QList<TTreeNode*> unmodified;
    QList<TNodeHandle> deleted;
    for (const TNodeHandle h : handlesOf(files)) {
        TTreeNode* n = tree.Find(h);
        if (!n) continue;
        if (!DeleteToRecycleBin(tree.GetNodePath(n))) {
            ++failures;
            continue;
        }
        if (n->Data() && n->Data()->EditFlags.load() != 0) unmodified << n;
        browser->Opening().CancelNode(n);
        deleted << h;
        tree.RemoveNodeTree(n, false, true);
    }
    if (TFilterViews* filters = TFilterViews::Of(FForm)) filters->DropRemovedFiles(deleted);
    // The removal has taken the deleted files out of the window's lists already.
    if (!unmodified.isEmpty()) updateSaveEnabled();
    if (table) table->Grid().EndUpdate();
    if (failures > 0) MessageDlgCentered(kDeleteFailed.arg(fileCount(failures)), mtError, mbOK, &FForm, 0);
    showModifiedCount();
}

void TSaveCommands::ActionCopyFullpathExecute(QObject*)
{
    TFileBrowser* browser = FileBrowserOf(FForm);
    QString text;
    if (browser)
        for (TTreeNode* n : tableFiles(false)) text += browser->Tree().GetNodePath(n) + QStringLiteral("\r\n");
    QGuiApplication::clipboard()->setText(text);
}
