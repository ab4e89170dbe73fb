// Dragging files out of the window: the folder tree's selected nodes and the
// tag table's selected rows, as a list of file URLs that file managers,
// players and browsers take. The receiving program may copy the files or link
// to them, never move them.
#include "model/tree/foldertree.h"
#include "ui/dragdrop/windowdrops.h"
#include "ui/files/filebrowser.h"
#include "ui/main/formmain.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>
#include <QUrl>

QMimeData* FileDragMimeData(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

void TWindowDrops::StartFileDrag(QWidget* source, const QStringList& paths)
{
    if (paths.isEmpty()) return;
    FForm.DragSource = source;   // the window refuses the table's files and moves tree nodes
    QMimeData* data = FileDragMimeData(paths);
    if (RunDrag) {
        RunDrag(source, data);
    } else {
        auto* drag = new QDrag(source);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);   // returns when the drag has ended
    }
    // However the drag ended (dropped elsewhere, cancelled, refused), the next
    // drag that enters the window comes from another program.
    FForm.DragSource = nullptr;
}

// The folder tree starts a drag of its selected nodes once per press of the
// left button on a node, when the pointer has moved beyond the drag distance.
bool TWindowDrops::treeDragEvent(QEvent* e)
{
    QTreeView* tree = FForm.Panes.JvTreeView1;
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        FTreeArmed = m->button() == Qt::LeftButton && tree->indexAt(m->position().toPoint()).isValid();
        FTreePress = m->position().toPoint();
        return false;
    }
    case QEvent::MouseButtonRelease:
        FTreeArmed = false;
        return false;
    case QEvent::MouseMove: {
        FForm.DragSource = nullptr;
        auto* m = static_cast<QMouseEvent*>(e);
        if (!FTreeArmed || !(m->buttons() & Qt::LeftButton)) return false;
        if ((m->position().toPoint() - FTreePress).manhattanLength() < QApplication::startDragDistance()) return false;
        FTreeArmed = false;
        TFileBrowser* files = FileBrowserOf(FForm);
        if (!files) return false;
        QStringList paths;
        for (TTreeNode* n : files->SelectedNodesInOrder())
            if (!n->IsRoot()) paths << files->Tree().GetNodePath(n);
        if (paths.isEmpty()) return false;
        StartFileDrag(tree, paths);
        return true;
    }
    default: return false;
    }
}
