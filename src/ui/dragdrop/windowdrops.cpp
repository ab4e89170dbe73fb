#include "ui/dragdrop/windowdrops.h"

#include "controls/vkstrgrid.h"
#include "model/tree/foldertree.h"
#include "ui/dragdrop/picturedownload.h"
#include "ui/files/filebrowser.h"
#include "ui/files/foldertreemodel.h"
#include "ui/main/formmain.h"
#include "ui/pictures/artworkpanel.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTreeView>

namespace {
const char* const kDropsProperty = "orvWindowDrops";
// The deferred action of the start timer that hands a dropped picture on.
constexpr int kPictureChangeAction = 2;

// The folder-tree node at a point of the window, and the tree's selected node.
TTreeNode* treeNodeAt(const TFormMain& form, const QPoint& pos)
{
    TFileBrowser* files = FileBrowserOf(form);
    QTreeView* view = form.Panes.JvTreeView1;
    if (!files || !view) return nullptr;
    const QPoint p = view->viewport()->mapFrom(&form, pos);
    if (!view->viewport()->rect().contains(p)) return nullptr;
    return files->Model()->NodeOf(view->indexAt(p));
}
TTreeNode* treeSelectedNode(const TFormMain& form)
{
    TFileBrowser* files = FileBrowserOf(form);
    QTreeView* view = form.Panes.JvTreeView1;
    return files && view ? files->Model()->NodeOf(view->currentIndex()) : nullptr;
}
} // namespace

TWindowDrops::TWindowDrops(TFormMain& form) : QObject(&form), FForm(form)
{
    form.setProperty(kDropsProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    form.setAcceptDrops(true);
    // The window is the one drop target: none of its parts takes a drag for
    // itself (the search box would take a dropped folder as text).
    for (QWidget* w : form.findChildren<QWidget*>())
        if (w->window() == &form && w->acceptDrops()) w->setAcceptDrops(false);
    form.installEventFilter(this);
    if (QTreeView* tree = form.Panes.JvTreeView1) tree->viewport()->installEventFilter(this);
    DownloadLimits.TotalTimeoutMs = 20000;   // a link the user dropped: the picture comes soon or not at all
    form.SetDeferredAction(kPictureChangeAction, [this] {
        const QImage picture = FPendingPicture;
        FPendingPicture = QImage();
        if (TArtworkPanel* panel = TArtworkPanel::Of(FForm); panel && !picture.isNull())
            panel->ModifyEmbeddedPictures(picture);
    });
    if (TTagTable* table = TTagTable::Of(form))
        table->StartFileDrag = [this](const QStringList& paths) { StartFileDrag(FForm.Panes.StrGridMP3, paths); };
}

TWindowDrops* TWindowDrops::Of(const TFormMain& form)
{
    return dynamic_cast<TWindowDrops*>(form.property(kDropsProperty).value<QObject*>());
}

void BindDragDropTheme(TFormMain& form)
{
    new TWindowDrops(form);
}

int TWindowDrops::DropMode() const
{
    TTagTable* table = TTagTable::Of(FForm);
    if (!table) return DropPaths;
    const int row = table->Grid().Row();
    return row >= table->Grid().FixedRows() && table->GetRowTagList(row) ? DropPicture | DropPaths : DropPaths;
}

bool TWindowDrops::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != &FForm) return treeDragEvent(e);
    switch (e->type()) {
    case QEvent::DragEnter: {
        auto* d = static_cast<QDragEnterEvent*>(e);
        FAccepted = d->mimeData() && JvDropTarget1DragAccept(*d->mimeData(), d->position().toPoint());
        if (FAccepted) {
            d->setDropAction(Qt::CopyAction);
            d->accept();
        } else {
            d->ignore();
        }
        return true;
    }
    case QEvent::DragMove: {
        auto* d = static_cast<QDragMoveEvent*>(e);
        if (!FAccepted) {
            d->ignore();
            return true;
        }
        JvDropTarget1DragOver(d->position().toPoint());
        d->setDropAction(Qt::CopyAction);
        d->accept();
        return true;
    }
    case QEvent::DragLeave:
        FAccepted = false;   // the row that became current stays current
        return true;
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        if (!FAccepted || !d->mimeData()) {
            d->ignore();
            return true;
        }
        FAccepted = false;
        d->setDropAction(Qt::CopyAction);
        d->accept();
        JvDropTarget1DragDrop(*d->mimeData(), d->position().toPoint());
        return true;
    }
    default: return false;
    }
}

bool TWindowDrops::JvDropTarget1DragAccept(const QMimeData& data, const QPoint& pos)
{
    // The picture dialog (or any other modal window) is open: nothing drops here.
    if (QApplication::activeModalWidget()) return false;
    if (QWidget* source = FForm.DragSource) {
        PictureDrag = false;   // the rows do not follow a drag of the program's own files
        if (source != FForm.Panes.JvTreeView1) return false;   // the table's own files coming back
        TTreeNode* selected = treeSelectedNode(FForm);
        TTreeNode* target = treeNodeAt(FForm, pos);
        return selected && target && !selected->IsRoot() && selected->Parent() == target->Parent();
    }
    const int mode = DropMode();
    QStringList names;
    const bool offersPicture = ReadDroppedData(data, names, nullptr, mode, Limits);
    const bool accept = !names.isEmpty() || (offersPicture && (mode & DropPicture));
    if (!accept || !offersPicture) {
        PictureDrag = false;
        return accept;
    }
    // A picture drag: remember the view, and show where the picture goes.
    TTagTable* table = TTagTable::Of(FForm);
    SavedDropView.Selection = table->Grid().Selection();
    SavedDropView.PicturePosition = FForm.Panes.ScrollBarPic->value();
    SavedDropView.Row = table->Grid().Row();
    PictureDrag = true;
    QAction* show = FForm.Action(QStringLiteral("ActionShowPicture"));
    if (!show->isChecked()) {
        show->setChecked(true);
        FForm.ActionShowPictureExecute(show);
    }
    return true;
}

void TWindowDrops::JvDropTarget1DragOver(const QPoint& pos)
{
    if (!PictureDrag) return;
    TTagTable* table = TTagTable::Of(FForm);
    if (!table) return;
    TVkStrGrid& g = table->Grid();
    const QPoint p = g.viewport()->mapFrom(&FForm, pos);
    const TGridCoord cell = g.viewport()->rect().contains(p) ? g.MouseToCell(p.x(), p.y()) : TGridCoord{-1, -1};
    if (cell.X >= 1 && cell.Y >= g.FixedRows()) {
        if (cell.Y != g.Row()) g.SetRow(cell.Y);   // shows the row's file information and pictures
        return;
    }
    // Off the rows: the view of the drag's start comes back.
    const TGridRect sel = g.Selection();
    if (sel.Top == SavedDropView.Selection.Top && sel.Bottom == SavedDropView.Selection.Bottom) return;
    if (g.Row() != SavedDropView.Row) {
        g.SetRow(SavedDropView.Row);
        FForm.Panes.ScrollBarPic->setValue(SavedDropView.PicturePosition);
    }
    g.SetSelection(SavedDropView.Selection);
}

void TWindowDrops::JvDropTarget1DragDrop(const QMimeData& data, const QPoint& pos)
{
    if (FForm.DragSource == FForm.Panes.JvTreeView1) {
        TFileBrowser* files = FileBrowserOf(FForm);
        TTreeNode* selected = treeSelectedNode(FForm);
        TTreeNode* target = treeNodeAt(FForm, pos);
        if (files && selected && target && selected != target && !selected->IsRoot()) {
            // The move is no new selection: the view is not built again for it.
            const bool attached = files->SelectionAttached();
            files->AttachSelectionHandling(false);
            files->Tree().MoveNodeBefore(selected, target);
            files->AttachSelectionHandling(attached);
        }
    }
    if (FForm.DragSource) {
        FForm.DragSource = nullptr;
        return;
    }
    const int mode = DropMode();
    QStringList names;
    TDroppedPicture picture;
    const bool found = ReadDroppedData(data, names, &picture, mode, Limits);
    if ((mode & DropPicture) && found) {
        takePicture(picture);   // the dropped names are not opened
        return;
    }
    if (!names.isEmpty())
        if (TFileBrowser* files = FileBrowserOf(FForm)) files->AddPaths(names, false);
}

void TWindowDrops::takePicture(const TDroppedPicture& picture)
{
    const quint64 generation = ++FDropGeneration;   // a later drop replaces an earlier one still on its way
    THttpTarget target;
    if (picture.Link.isEmpty() || !ParseHttpUrl(picture.Link, target)) {
        // No link, or one the client will not fetch (https without TLS here):
        // the picture the drop carries is taken at once.
        deliverPicture(generation, picture.Image);
        return;
    }
    ++FDownloads;
    QPointer<TWindowDrops> self(this);
    const QImage standIn = picture.Image;
    StartPictureDownload(picture.Link, DownloadLimits, Limits, [self, generation, standIn](const QImage& fetched) {
        if (!self) return;
        --self->FDownloads;
        self->deliverPicture(generation, fetched.isNull() ? standIn : fetched);
    });
}

void TWindowDrops::deliverPicture(quint64 generation, const QImage& image)
{
    if (generation != FDropGeneration || image.isNull() || FForm.Closing()) return;
    FPendingPicture = image;
    FForm.RequestDeferredAction(kPictureChangeAction);
}
