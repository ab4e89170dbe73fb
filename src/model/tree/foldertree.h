#pragma once
// The folder tree: every open file lives in exactly one file node, which owns
// its tag model; the table, the filter lists and the undo store only refer to
// nodes. Main thread only.
//
// A file has one node and one model whatever order its folders were opened in:
// opening /music while /music/a is already open moves the node of /music/a
// below the new node /music (as its folder "a"), so that reading /music finds
// the files of "a" where they already are instead of filing them a second time.
// Names are compared exactly, as the file system compares them.
#include "model/tree/treenode.h"

#include <QList>
#include <QString>
#include <memory>
#include <span>
#include <vector>

class TTagList;

// What the tree reports to the views over it (the Qt model of the tree, the
// current view, the tag table). Rows are indexes among the parent's children.
class TFolderTreeObserver {
public:
    virtual ~TFolderTreeObserver() = default;
    virtual void NodeAboutToBeInserted(TTreeNode* /*parent*/, int /*row*/) {}
    virtual void NodeInserted(TTreeNode* /*node*/) {}
    // Rows first to last of `parent`, file nodes appended in one step
    // (InsertNamedFileNodes). An observer that keeps track of rows before
    // they are inserted handles these too; by default each new node is
    // reported as inserted.
    virtual void NodesAboutToBeInserted(TTreeNode* /*parent*/, int /*first*/, int /*last*/) {}
    virtual void NodesInserted(TTreeNode* parent, int first, int last)
    {
        for (int row = first; row <= last; ++row) NodeInserted(parent->Child(row));
    }
    // A subtree leaves the tree in one step: first SubtreeAboutToBeRemoved for
    // its top node, then NodeAboutToBeRemoved for every node of it, children
    // before their parent (the nodes are all still attached), then the subtree
    // is freed and SubtreeRemoved follows. With `keepRows` the table keeps the
    // rows that show the nodes.
    virtual void SubtreeAboutToBeRemoved(TTreeNode* /*top*/) {}
    virtual void NodeAboutToBeRemoved(TTreeNode* /*node*/, bool /*keepRows*/) {}
    virtual void SubtreeRemoved(TTreeNode* /*parent*/, int /*row*/) {}
    // A removal (a subtree and the folders it emptied) is complete.
    virtual void RemovalDone() {}
    // `row` counts among the new parent's children before the move.
    virtual void NodeAboutToBeMoved(TTreeNode* /*node*/, TTreeNode* /*newParent*/, int /*row*/) {}
    virtual void NodeMoved(TTreeNode* /*node*/) {}
    // Text, images or the tag model of the node changed.
    virtual void NodeChanged(TTreeNode* /*node*/) {}
};

class TFolderTree {
public:
    TFolderTree();
    ~TFolderTree();
    TFolderTree(const TFolderTree&) = delete;
    TFolderTree& operator=(const TFolderTree&) = delete;

    TTreeNode* RootNode() const { return FRoot.get(); }
    // The node of a handle, or null once the node has left the tree.
    TTreeNode* Find(TNodeHandle handle) const { return FNodes.value(handle.Id); }
    int FileCount() const { return FFileCount; }

    // Stale-view mark: 1 while the current view may not reflect the tree (built
    // while reading ran, a file node re-filed, a reload queued), else 0.
    int StaleViewMark = 0;

    void AddObserver(TFolderTreeObserver* observer);
    void RemoveObserver(TFolderTreeObserver* observer);

    // The node's full path: the texts from the top-level folder node down,
    // joined with "/" (none added after a text that already ends with one).
    QString GetNodePath(const TTreeNode* node) const;

    // The folder node of `path` below `start`, made when missing. Under the
    // root node `path` is a full path; below a folder node, relative to it.
    TTreeNode* FindOrAddFolderNode(TTreeNode* start, const QString& path);

    // Files the model under `folder` at the relative name (components joined
    // with "/"), making the folder nodes between. When a file node of that name
    // exists, `replace` gives it the new model (the old one is freed) unless the
    // old one is being written, has unsaved edits, or was written after the new
    // one's reading began (TTagList::WritesBeforeRead); a new model that is
    // being written replaces it in every case but the first. Otherwise the
    // new model is freed and the node keeps its own with its edits. The model
    // is taken in every case. Returns the file node, or null (no folder, an
    // empty name, a file standing where a folder is needed).
    TTreeNode* InsertFileNode(TTreeNode* folder, QString relativeName, std::unique_ptr<TTagList> model,
                              bool replace);
    // The same for a plain name (no "/") whose NameHash the caller made: a
    // reading thread makes it while the name is at hand, and filing the file
    // then reads nothing of the name unless the folder holds that name.
    TTreeNode* InsertNamedFileNode(TTreeNode* folder, QString name, size_t nameHash, std::unique_ptr<TTagList> model,
                                   bool replace);
    // A file for InsertNamedFileNodes.
    struct TNamedFile {
        QString Name;
        size_t NameHash = 0;
        std::unique_ptr<TTagList> Model;
        bool Replace = false;
    };
    // InsertNamedFileNode for each of `files` in turn, into one folder;
    // nodes[i] receives the node of files[i]. The new nodes of a run of
    // files appended at the folder's end are reported as one run of rows:
    // a folder of files read from the tag cache came a few thousand
    // notices at a time, which took the window as long as the rest of
    // filing them.
    void InsertNamedFileNodes(TTreeNode* folder, std::span<TNamedFile> files, std::span<TTreeNode*> nodes);
    // The hash a node's name is indexed by (fixed for the run of the program).
    static size_t NameHash(QStringView name);

    // Re-files a file node after its file was renamed or moved to `newPath`:
    // the node leaves (folders left empty go with it) and the model is filed
    // under the new path. Returns the node now holding the model.
    TTreeNode* MoveFileNode(TTreeNode* node, const QString& newPath);

    // Removes the node with its subtree (in one step, so closing a folder of
    // many files costs one notification), then each ancestor left without
    // children up to the first that still has some. The models below the node
    // are freed; the node's own model only with `freeModels`, otherwise it is
    // returned. The root node is never removed.
    std::unique_ptr<TTagList> RemoveNodeTree(TTreeNode* node, bool keepRows, bool freeModels);

    // Appends the file node, or every file node below the node in tree order,
    // leaving out nodes the list already holds.
    void CollectChildFileNodes(TTreeNode* node, QList<TTreeNode*>& list) const;
    // The number of file nodes that node is or holds, counted no further than
    // one past `atMost` (enough to tell "more than").
    int CountChildFileNodes(const TTreeNode* node, int atMost) const;

    // Moves a node before `before` among the same parent's children (null: to
    // the end). Returns false when they are not siblings.
    bool MoveNodeBefore(TTreeNode* node, TTreeNode* before);
    // A node's text becomes `text` (its file was renamed in place).
    void RenameNode(TTreeNode* node, const QString& text);
    // Sets a file node's images (the modified-file image, or back to the file image).
    void SetNodeImages(TTreeNode* node, int image, int selectedImage);

private:
    std::unique_ptr<TTreeNode> newNode(QString text, std::unique_ptr<TTagList> data);
    std::unique_ptr<TTreeNode> newNode(QString text, std::unique_ptr<TTagList> data, size_t hash);
    // Files a model under `name` (one plain name of hash `hash`) in folder `n`.
    TTreeNode* insertFilePart(TTreeNode* n, QString name, size_t hash, std::unique_ptr<TTagList> model, bool replace);
    TTreeNode* insertNode(TTreeNode* parent, int row, std::unique_ptr<TTreeNode> node);
    // Row for a new folder node: before the first child that is a file node or
    // sorts after the name.
    static int folderRow(const TTreeNode* parent, const QString& name);
    // Row for a new file node: after the last child that is a file node or
    // sorts after the name (file nodes keep their arrival order).
    static int fileRow(const TTreeNode* parent, const QString& name);
    TTreeNode* addFolderChain(TTreeNode* start, const QString& path);
    void adoptTopLevelNodesBelow(TTreeNode* top);
    void removeSubtree(TTreeNode* node, bool keepRows, std::unique_ptr<TTagList>* keptModel);
    void notifyRemoving(TTreeNode* node, bool keepRows);
    void forgetSubtree(TTreeNode* node);

    std::unique_ptr<TTreeNode> FRoot;
    QHash<quint64, TTreeNode*> FNodes;
    quint64 FNextId = 1;
    int FFileCount = 0;
    std::vector<TFolderTreeObserver*> FObservers;
};

// The folder part of a path: up to its last "/", without it except for "/" itself.
QString FolderPart(const QString& path);
// Whether `text` sorts after `other`: ordinal UTF-16 comparison, case counts.
inline bool SortsAfter(const QString& text, const QString& other) { return QString::compare(text, other) > 0; }
