#pragma once
// The Qt item model over the folder tree, for the tree view of the main
// window. The tree stays the owner of every node; the model only reports its
// changes to the view (the tree tells it through its observer calls).
#include "model/tree/foldertree.h"

#include <QAbstractItemModel>
#include <QIcon>

class TFolderTreeModel : public QAbstractItemModel, public TFolderTreeObserver {
public:
    TFolderTreeModel(TFolderTree& tree, QObject* parent = nullptr);
    ~TFolderTreeModel() override;

    TTreeNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const TTreeNode* node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void NodeAboutToBeInserted(TTreeNode* parent, int row) override;
    void NodeInserted(TTreeNode* node) override;
    void NodesAboutToBeInserted(TTreeNode* parent, int first, int last) override;
    void NodesInserted(TTreeNode* parent, int first, int last) override;
    void SubtreeAboutToBeRemoved(TTreeNode* top) override;
    void SubtreeRemoved(TTreeNode* parent, int row) override;
    void NodeAboutToBeMoved(TTreeNode* node, TTreeNode* newParent, int row) override;
    void NodeMoved(TTreeNode* node) override;
    void NodeChanged(TTreeNode* node) override;

private:
    QIcon iconOf(int image) const;
    TFolderTree& FTree;
    bool FMoving = false;
    QIcon FFolder, FFolderOpen, FFile, FModified;
};
