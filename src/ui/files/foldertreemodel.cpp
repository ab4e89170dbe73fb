/*
 * Shows the folder tree to a Qt view as a one-column hierarchy with one top-level row, the root
 * node. Each index carries its node's pointer, so index, parent and rowCount just follow the
 * node's own parent and child links. The constructor registers the model as an observer of the
 * tree and the destructor unregisters it. The tree's "about to" and "done" calls map onto Qt's
 * begin and end calls for insert, remove and move, so each begin must be followed by its end.
 * FMoving carries the kind of move from NodeAboutToBeMoved to NodeMoved.
 */
#include "ui/files/foldertreemodel.h"

#include <QApplication>
#include <QStyle>

TFolderTreeModel::TFolderTreeModel(TFolderTree& tree, QObject* parent) : QAbstractItemModel(parent), FTree(tree)
{
    QStyle* style = QApplication::style();
    // The theme's icon is preferred, and the style's standard icon is used when the theme has
    // none; this is done once here, not per paint.
    FFolder = QIcon::fromTheme(QStringLiteral("folder"), style->standardIcon(QStyle::SP_DirClosedIcon));
    FFolderOpen = QIcon::fromTheme(QStringLiteral("folder-open"), style->standardIcon(QStyle::SP_DirOpenIcon));
    FFile = QIcon::fromTheme(QStringLiteral("audio-x-generic"), style->standardIcon(QStyle::SP_FileIcon));
    FModified = QIcon::fromTheme(QStringLiteral("document-save"), style->standardIcon(QStyle::SP_DialogSaveButton));
    FTree.AddObserver(this);
}

TFolderTreeModel::~TFolderTreeModel()
{
    FTree.RemoveObserver(this);
}

TTreeNode* TFolderTreeModel::NodeOf(const QModelIndex& index) const
{
    // Reads back the node pointer stored by createIndex; an invalid index (the hidden top) gives
    // null.
    return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TFolderTreeModel::IndexOf(const TTreeNode* node) const
{
    if (!node) return {};
    // The root sits at row 0 under the hidden top, because rowCount reports exactly one top-level
    // row; other nodes use their place among their siblings.
    return createIndex(node->IsRoot() ? 0 : node->Index(), 0, const_cast<TTreeNode*>(node));
}

QModelIndex TFolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0) return {};
    // Only row 0 exists at the top level, so index(1, 0, {}) gives an invalid index.
    if (!parent.isValid()) return row == 0 ? IndexOf(FTree.RootNode()) : QModelIndex();
    TTreeNode* p = NodeOf(parent);
    // A row past the last child gives an invalid index instead of reaching Child.
    if (row >= p->ChildCount()) return {};
    return createIndex(row, 0, p->Child(row));
}

QModelIndex TFolderTreeModel::parent(const QModelIndex& child) const
{
    TTreeNode* n = NodeOf(child);
    // The root's parent is the hidden top, which is reported as an invalid index.
    if (!n || n->IsRoot()) return {};
    return IndexOf(n->Parent());
}

int TFolderTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) return 1;
    if (parent.column() != 0) return 0;
    // NodeOf is not null here, because parent was checked as valid above.
    return NodeOf(parent)->ChildCount();
}

int TFolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

QIcon TFolderTreeModel::iconOf(int image) const
{
    switch (image) {
    case imgFile:
    case imgFileSelected: return FFile;
    case imgFolderExpanded: return FFolderOpen;
    case imgFolder:
    case imgFolderSelected: return FFolder;
    // Any image number not listed above, including unknown ones, falls back to the modified-file
    // icon.
    default: return FModified;   // the modified-file image
    }
}

QVariant TFolderTreeModel::data(const QModelIndex& index, int role) const
{
    const TTreeNode* n = NodeOf(index);
    if (!n) return {};
    switch (role) {
    case Qt::DisplayRole: return n->Text;
    case Qt::DecorationRole: return iconOf(n->ImageIndex);
    // The root has no tooltip; every other node shows its full path as built by the tree.
    case Qt::ToolTipRole: return n->IsRoot() ? QVariant() : QVariant(FTree.GetNodePath(n));
    default: return {};
    }
}

Qt::ItemFlags TFolderTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

void TFolderTreeModel::NodeAboutToBeInserted(TTreeNode* parent, int row)
{
    beginInsertRows(IndexOf(parent), row, row);
}

void TFolderTreeModel::NodeInserted(TTreeNode*)
{
    endInsertRows();
}

void TFolderTreeModel::NodesAboutToBeInserted(TTreeNode* parent, int first, int last)
{
    beginInsertRows(IndexOf(parent), first, last);
}

void TFolderTreeModel::NodesInserted(TTreeNode*, int, int)
{
    endInsertRows();
}

void TFolderTreeModel::SubtreeAboutToBeRemoved(TTreeNode* top)
{
    // Must run while top is still linked, since its parent and row are read here before the tree
    // detaches it.
    beginRemoveRows(IndexOf(top->Parent()), top->Index(), top->Index());
}

void TFolderTreeModel::SubtreeRemoved(TTreeNode*, int)
{
    endRemoveRows();
}

void TFolderTreeModel::NodeAboutToBeMoved(TTreeNode* node, TTreeNode* newParent, int row)
{
    // beginMoveRows returns false for moves Qt refuses, for example a node moved onto its own row;
    // the view is then reset instead.
    FMoving = beginMoveRows(IndexOf(node->Parent()), node->Index(), node->Index(), IndexOf(newParent), row);
    if (!FMoving) beginResetModel();   // a move Qt cannot express: the view starts over
}

void TFolderTreeModel::NodeMoved(TTreeNode*)
{
    // The end call matches whichever begin was chosen, and the flag is cleared so the next move
    // starts fresh.
    if (FMoving) endMoveRows();
    else endResetModel();
    FMoving = false;
}

void TFolderTreeModel::NodeChanged(TTreeNode* node)
{
    const QModelIndex i = IndexOf(node);
    // Only the node's own row is refreshed; its children are left as they are.
    emit dataChanged(i, i);
}
