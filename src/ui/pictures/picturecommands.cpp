// The artwork panel's commands: clipboard, picture files, order, deletion, and
// the hand-over of the picture dialog's result to the change thread.
#include "common/messagedialogs.h"
#include "model/dropdata/pictureblocks.h"
#include "model/imaging/picturefiles.h"
#include "model/pictures/exportnames.h"
#include "model/pictures/threadchangepic.h"
#include "model/pictures/threadfilesavepic.h"
#include "model/taglist.h"
#include "model/tree/foldertree.h"
#include "platform/dialogs.h"
#include "tag/id3/id3genretext.h"
#include "ui/files/filebrowser.h"
#include "ui/main/formmain.h"
#include "ui/picturedialog/pictureclipboard.h"
#include "ui/pictures/artworkpanel.h"
#include "ui/pictures/picturewrites.h"
#include "ui/table/tagtable.h"
#include "controls/vkstrgrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

namespace {
// Asked once before a save with more than one selected row; the export then works on every
// selected file rather than on the shown picture.
const QString kAskExportAll = QStringLiteral(
    "選択したファイルのすべての埋め込み画像を保存しますか？\n（同じフォルダ、ファイル名で保存されます）");
const QString kAskDeleteAll = QStringLiteral("選択されたファイルのすべての画像を削除しますか?");
// The file's name and extension are appended to this in ModifyEmbeddedPictures, and " ..." is
// added when two or more rows are selected.
const QString kDialogCaption = QStringLiteral("埋め込み画像設定ダイアログ - ");
// %1 takes either the one name a single save would overwrite or the list that listForQuestion
// builds from the export's existing names.
const QString kAskReplace = QStringLiteral("次のファイルはすでにあります。置き換えますか?\n\n%1");

// ActionPicFwd and ActionPicBwd match no branch in bindCommands, so both fall through to
// ActionPicMoveExecute; the action's tag then gives the step.
const QStringList kPictureCommands = {
    "ActionPicCopy", "ActionPicPaste", "ActionPicOpen", "ActionPicSaveAs", "ActionPicFwd",
    "ActionPicBwd", "ActionPicDelete", "ActionPicDeleteAll", "ActionPicModify"};

// Shows at most eight names and then a tail with the full count. For example, ten names give eight
// lines and then "... (10)", while exactly eight names give eight lines and no tail.
QString listForQuestion(const QStringList& names)
{
    QStringList shown = names.mid(0, 8);
    if (names.size() > 8) shown << QStringLiteral("... (%1)").arg(names.size());
    return shown.join(QLatin1Char('\n'));
}
} // namespace

// Each name is bound to a lambda that dispatches on the captured name. Any name that is not
// matched earlier ends in the move command.
void TArtworkPanel::bindCommands()
{
    TMainActions& a = *FForm.Actions;
    for (const QString& name : kPictureCommands)
        a.Bind(name, [this, name](QObject* s) {
            if (name == QLatin1String("ActionPicCopy")) ActionPicCopyExecute(s);
            else if (name == QLatin1String("ActionPicPaste")) ActionPicPasteExecute(s);
            else if (name == QLatin1String("ActionPicOpen")) ActionPicOpenExecute(s);
            else if (name == QLatin1String("ActionPicSaveAs")) ActionPicSaveAsExecute(s);
            else if (name == QLatin1String("ActionPicDelete")) ActionPicDeleteExecute(s);
            else if (name == QLatin1String("ActionPicDeleteAll")) ActionPicDeleteAllExecute(s);
            else if (name == QLatin1String("ActionPicModify")) ActionPicModifyExecute(s);
            else ActionPicMoveExecute(s);
        });
    // Sets the enabled states once so that they are right before either menu is first opened.
    PopupMenuPicPopup();
    // The menu bar's artwork menu shows the same actions: they follow the
    // current file whenever it opens, as they do for the pop-up menu.
    if (QMenu* main = FForm.Menu(QStringLiteral("MPicture")))
        QObject::connect(main, &QMenu::aboutToShow, this, [this] { PopupMenuPicPopup(); });
    // When this menu is null, a right-click still updates the enabled states but shows nothing.
    FMenu = FForm.Menu(QStringLiteral("PopupActionBarPicture"));
    for (QWidget* w : {FForm.Panes.JvPanelPicture, static_cast<QWidget*>(FForm.Panes.Image1)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // The states are recomputed on every request, because the shown file, the position and the
        // clipboard may have changed since the last one.
        QObject::connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& pos) {
            PopupMenuPicPopup();
            if (FMenu) FMenu->popup(w->mapToGlobal(pos));
        });
    }
}

// Rows come from the table's selection. A row with no node, or a node with no model, is skipped,
// and the list is empty when the window has no table.
QList<TTreeNode*> TArtworkPanel::selectedFileNodes() const
{
    QList<TTreeNode*> nodes;
    TTagTable* table = TTagTable::Of(FForm);
    if (!table) return nodes;
    for (int row : table->GetSelectedRows(false))
        if (TTreeNode* n = table->RowNode(row); n && n->Data()) nodes << n;
    return nodes;
}

// Paste, Open and Modify need a picture dialog. SaveAs and DeleteAll also work with no pictures
// when more than one row is selected, since they then act on the selected files. Fwd needs a
// picture before the shown one and Bwd needs one after it: with three pictures and the first one
// shown, only Bwd is enabled.
void TArtworkPanel::PopupMenuPicPopup()
{
    const int n = int(PictureList.size());
    const int p = Position();
    TTagTable* table = TTagTable::Of(FForm);
    const int selected = table ? int(table->GetSelectedRows(false).size()) : 0;
    const bool dialog = bool(PictureDialog);
    auto set = [this](const char* name, bool on) { FForm.Action(QLatin1String(name))->setEnabled(on); };
    set("ActionPicCopy", !FShown.isNull() && FShown.width() > 0);
    set("ActionPicPaste", dialog && ClipboardHasPicture());
    set("ActionPicOpen", dialog && table && table->CurrentFileNode());
    set("ActionPicDelete", n > 0);
    set("ActionPicModify", dialog && n > 0);
    set("ActionPicSaveAs", n > 0 || selected > 1);
    set("ActionPicDeleteAll", n > 0 || selected > 1);
    set("ActionPicFwd", n > 0 && p > 0);
    set("ActionPicBwd", n > 0 && p < n - 1);
}

void TArtworkPanel::ActionPicCopyExecute(QObject*)
{
    // While the picture dialog shows, its source picture is copied.
    const QImage dialogSource = PictureDialogSource ? PictureDialogSource() : QImage();
    // A null image from the dialog falls back to the panel's shown picture. With neither, the
    // clipboard is left as it was.
    if (!dialogSource.isNull())
        QApplication::clipboard()->setImage(dialogSource);
    else if (!FShown.isNull())
        QApplication::clipboard()->setImage(FShown);
}

void TArtworkPanel::ActionPicPasteExecute(QObject*)
{
    QImage image;
    // The pasted picture goes through the same dialog path as Open. Nothing happens when the
    // clipboard holds no picture that can be loaded.
    if (LoadPictureFromClipboard(image)) ModifyEmbeddedPictures(image);
}

void TArtworkPanel::ActionPicOpenExecute(QObject*)
{
    const QString name = QFileDialog::getOpenFileName(&FForm, QString(), QString(), OpenPictureFilter());
    // An empty name means the user cancelled the file dialog.
    if (name.isEmpty()) return;
    // A file that is no picture, or too large a one, does nothing.
    const QImage image = LoadPictureFile(name, TDropLimits());
    if (!image.isNull()) ModifyEmbeddedPictures(image);
}

void TArtworkPanel::ActionPicModifyExecute(QObject*)
{
    // Modify offers the shown picture itself to the dialog, so it needs both a list and a
    // displayed image.
    if (!PictureList.isEmpty() && !FShown.isNull()) ModifyEmbeddedPictures(FShown);
}

void TArtworkPanel::ActionPicSaveAsExecute(QObject*)
{
    const QList<TTreeNode*> selected = selectedFileNodes();
    TTagTable* table = TTagTable::Of(FForm);
    const int rows = table ? int(table->GetSelectedRows(false).size()) : 0;
    // With one row selected, or none, only the shown picture is saved, using its own bytes.
    if (rows <= 1) {
        const int p = Position();
        // A position outside the list, such as -1 when no picture is shown, saves nothing.
        if (p < 0 || p >= PictureList.size()) return;
        const TPictureListItem& item = PictureList[p];
        const QString ext = PictureExportExt(item.MimeText, item.Data);
        QFileDialog dialog(&FForm);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(ext.mid(1));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        const QString chosen = dialog.selectedFiles().first();
        // The chosen name is given the extension that matches the picture's data, so the saved
        // file's extension follows the bytes' actual format.
        const QString name = ReplaceExtension(chosen, ext);
        // The dialog asked about the name typed; a name changed by the
        // extension is asked about here.
        if (name != chosen && QFileInfo::exists(name) &&
            MessageDlgCentered(kAskReplace.arg(name), mtConfirmation, mbYes | mbCancel, &FForm, 0) != mrYes)
            return;
        // Any exception from the write is caught here, and the command ends without a message.
        try {
            WritePictureFile(name, item.Data, true);   // the picture's own bytes, its own format
        } catch (const std::exception&) {
        }
        return;
    }
    // More than one selected row exports the pictures of every selected file on a worker thread.
    if (MessageDlgAtCursor(kAskExportAll, mtConfirmation, mbYes | mbCancel, mbYes, 0) != mrYes) return;
    QList<TPictureExportEntry> entries;
    for (int row : table->GetSelectedRows(false)) {
        TTreeNode* n = table->RowNode(row);
        // A row with no file gets an empty entry, so the entries stay in the order of the rows.
        entries << (n && n->Data() ? TPictureExportEntry{n->Data()->FileName, n->Data()->Kind} : TPictureExportEntry{});
    }
    // The window is guarded so that a callback arriving after the window has gone does nothing.
    QPointer<TFormMain> form(&FForm);
    // The first pass runs with false and reports in result.Existing the names that already exist.
    // A second pass, run with true and given only those names and no callback, starts only when
    // the user agrees.
    new TThreadFileSavePic(entries, false, [form, entries](const TPictureExportResult& result) {
        if (!form || form->Closing() || result.Existing.isEmpty()) return;
        if (MessageDlgCentered(kAskReplace.arg(listForQuestion(result.Existing)), mtConfirmation, mbYes | mbCancel,
                               form.data(), 0) == mrYes)
            new TThreadFileSavePic(entries, true, nullptr, result.Existing);
    });
}

bool TArtworkPanel::writeList()
{
    // The list is written to the file's model, not to the disk directly. A current file with no
    // model writes nothing.
    TTagList* model = currentModel();
    if (!model) return false;
    if (model->IsBeingWritten()) {
        QApplication::beep();   // its write runs: the order cannot change now
        return false;
    }
    const bool written = model->SetPictures(&PictureList);
    // Its completion shows what the file then holds, and reports a failure.
    if (model->IsBeingWritten()) FWrites->Single(FFile, model);
    return written;
}

void TArtworkPanel::ActionPicDeleteExecute(QObject*)
{
    const int p = Position();
    // The busy check comes before the list is edited. Otherwise writeList would refuse after the
    // removal, and the panel would show a list that the file does not hold.
    if (p < 0 || p >= PictureList.size()) return;
    TTagList* model = currentModel();
    if (!model || model->IsBeingWritten()) {
        QApplication::beep();
        return;
    }
    // A read started earlier would bring back the deleted picture, so its result is dropped first.
    dropPendingRead();
    PictureList.removeAt(p);
    writeList();
    FShown = QImage();
    FForm.Panes.Image1->clear();
    UpdatePictureScrollBar(true);
    listChanged();
}

void TArtworkPanel::ActionPicMoveExecute(QObject* sender)
{
    const auto* action = qobject_cast<const QAction*>(sender);
    // The step is the action's tag; with no action it is 0 and nothing moves. For example, with p
    // = 2 and a tag of -1, q is 1, and the move is refused when q falls outside the list.
    const int step = action ? TMainActions::Tag(action) : 0;
    const int p = Position(), q = p + step;
    if (step == 0 || p < 0 || q < 0 || q >= PictureList.size()) return;
    TTagList* model = currentModel();
    if (!model || model->IsBeingWritten()) {
        QApplication::beep();
        return;
    }
    dropPendingRead();
    PictureList.move(p, q);
    // Items are renumbered 0 to n-1 so that each item's Position matches its new place in the
    // list.
    for (int i = 0; i < PictureList.size(); ++i) PictureList[i].Position = i;
    QScrollBar* bar = FForm.Panes.ScrollBarPic;
    // Calling setValue with the bar's current value emits no change, so the redisplay is called
    // directly. This way the shown picture always follows the moved one.
    if (bar->value() == q)
        ScrollBarPicChange();
    else
        bar->setValue(q);
    writeList();
    listChanged();
}

void TArtworkPanel::ActionPicDeleteAllExecute(QObject*)
{
    if (MessageDlgCentered(kAskDeleteAll, mtConfirmation, mbYes | mbCancel, &FForm, 0) != mrYes) return;
    QList<TNodeHandle> targets;
    for (TTreeNode* n : selectedFileNodes()) targets << n->Handle();
    // An empty picture file with type and index -1 asks the change thread to delete every picture.
    // The panel's own list is cleared whether or not any file was selected.
    if (!targets.isEmpty()) startChange(targets, QString(), -1, QString(), -1);
    dropPendingRead();
    PictureList.clear();
    FShown = QImage();
    FForm.Panes.Image1->clear();
    UpdatePictureScrollBar(true);
    listChanged();
}

bool TArtworkPanel::ModifyEmbeddedPictures(const QImage& source)
{
    // Returns false without showing the dialog when the source is null, no dialog is bound, the
    // window has no table, or the panel has no current file.
    if (source.isNull() || !PictureDialog) return false;
    TTagTable* table = TTagTable::Of(FForm);
    TTreeNode* current = node(FFile);
    if (!table || !current) return false;
    FForm.raise();
    FForm.activateWindow();
    TPictureDialogRequest request;
    request.Source = source;
    request.PictureType = ShownType;
    request.Caption = kDialogCaption + current->Data()->Values(QStringLiteral("File_Name")) +
                      current->Data()->Values(QStringLiteral("File_Ext"));
    if (table->GetSelectedRows(false).size() >= 2) request.Caption += QStringLiteral(" ...");
    request.ReplaceAllowed = true;
    const TPictureDialogResult result = PictureDialog(request);
    // Only 1 (add) and 6 (replace) go on; every other result counts as a cancel.
    if (result.ModalResult != 1 && result.ModalResult != 6) return false;

    // The target files, the current file first when it is one of them. The
    // rows are gathered here: the table's selection stays what the user made.
    QList<int> rows;
    // Set 1 takes every row of the album around the grid's current row, from the first bound to
    // the last, both included. Set 2 takes the selected rows. Set 0 leaves the rows empty, so only
    // the current file is changed.
    if (result.TargetSet == 1) {
        const int row = table->Grid().Row();
        const int first = table->AlbumRowBound(row, false, false), last = table->AlbumRowBound(row, false, true);
        for (int r = first; r <= last; ++r) rows << r;
    } else if (result.TargetSet == 2) {
        rows = table->GetSelectedRows(false);
    }
    QList<TTreeNode*> others;
    // Sets 0 and 1 always include the current file, and set 2 includes it when no row is selected.
    // For example, with set 2, rows 3 and 5 selected and the current file at row 5, the current
    // file comes first and row 3's file follows. Duplicates and rows without a model are skipped.
    bool withCurrent = result.TargetSet != 2 || rows.isEmpty();
    for (int row : rows) {
        TTreeNode* n = table->RowNode(row);
        if (n == current) withCurrent = true;
        else if (n && n->Data() && !others.contains(n)) others << n;
    }
    QList<TNodeHandle> targets;
    if (withCurrent) targets << current->Handle();
    for (TTreeNode* n : std::as_const(others)) targets << n->Handle();

    // A replace targets the shown picture's index, while an add passes -1.
    const int index = result.ModalResult == 6 ? Position() : -1;
    // The panel shows the change once the current file holds it (an added
    // picture as the last one); a file left unchanged is reported.
    FShowLastWhenWritten = withCurrent && (result.ModalResult == 1 || PictureList.isEmpty());
    startChange(targets, result.PreparedFile, result.PictureType, result.Description, index);
    return true;
}

void TArtworkPanel::startChange(const QList<TNodeHandle>& targets, const QString& pictureFile, int pictureType,
                                const QString& description, int index)
{
    QPointer<TFormMain> form(&FForm);
    QPointer<TPictureWrites> writes(FWrites);
    // The run is opened before the thread starts, so the first Began call from the thread already
    // finds it.
    const int run = FWrites->BeginRun();
    TThreadChangePic::TProgress progress;
    // The callbacks hold only a guarded pointer and the run number, so after the writer object is
    // gone they do nothing.
    progress.Began = [writes, run](TNodeHandle node, TTagList* model) {
        if (writes) writes->Began(run, node, model);
    };
    progress.Ended = [writes, run] {
        if (writes) writes->Ended(run);
    };
    new TThreadChangePic(
        targets,
        [form](TNodeHandle h) -> TTagList* {
            TFileBrowser* files = form ? FileBrowserOf(*form) : nullptr;
            TTreeNode* n = files ? files->Tree().Find(h) : nullptr;
            return n ? n->Data() : nullptr;
        },
        pictureFile, pictureType, description, index, progress);
}
