#pragma once
// One node of the folder tree. Below the root node ("All Files") the first
// level holds opened folders with their whole path as text, deeper levels one
// path component each; a file node carries the file's tag model and owns it.
//
// Everything outside the main thread (workers, queued hand-overs, lists kept by
// later commands) refers to nodes through a TNodeHandle: a number that is never
// given to another node, so a removed node is recognised by its handle no
// longer resolving (TFolderTree::Find).
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class TTagList;
class TFolderTree;

struct TNodeHandle {
    quint64 Id = 0;
    explicit operator bool() const { return Id != 0; }
    bool operator==(const TNodeHandle&) const = default;
};
inline size_t qHash(TNodeHandle h, size_t seed = 0) { return ::qHash(h.Id, seed); }

// Image indexes of the node kinds.
enum : int {
    imgFolder = 0,
    imgFolderExpanded = 75,
    imgFolderSelected = 86,
    imgFile = 76,
    imgFileSelected = 85,
};

class TTreeNode {
public:
    ~TTreeNode();
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    QString Text;
    int ImageIndex = imgFolder;
    int ExpandedImageIndex = imgFolderExpanded;   // -1: not set
    int SelectedIndex = imgFolderSelected;

    TNodeHandle Handle() const { return FHandle; }
    TTreeNode* Parent() const { return FParent; }
    int ChildCount() const { return int(FChildren.size()); }
    TTreeNode* Child(int i) const { return FChildren[size_t(i)].get(); }
    bool HasChildren() const { return !FChildren.empty(); }
    // Index among the siblings (0 for the root node).
    int Index() const { return FRow; }
    TTreeNode* PrevSibling() const;
    TTreeNode* NextSibling() const;
    // The node's tag model; a node is a file node exactly when it has one.
    TTagList* Data() const { return FData.get(); }
    bool IsFileNode() const { return FData != nullptr; }
    bool IsRoot() const { return FParent == nullptr; }

private:
    friend class TFolderTree;
    TTreeNode() = default;
    // The last child whose text is `name` (exact, case-sensitive), or null;
    // `hash` is the name's TFolderTree::NameHash.
    TTreeNode* findChild(const QString& name, size_t hash) const;
    void insertChild(int row, std::unique_ptr<TTreeNode> child);
    std::unique_ptr<TTreeNode> takeChild(int row);
    void indexName(TTreeNode* child);
    void putName(TTreeNode* child);
    void unindexName(TTreeNode* child);

    TNodeHandle FHandle;
    size_t FNameHash = 0;   // TFolderTree::NameHash of Text, set with it
    TTreeNode* FParent = nullptr;
    int FRow = 0;
    std::vector<std::unique_ptr<TTreeNode>> FChildren;
    std::unique_ptr<TTagList> FData;
    // Folders of many entries find their children by name through this index
    // instead of scanning (a folder of thousands of files stays linear to fill).
    // It is keyed by the names' hashes, which the nodes keep: filing a node
    // that a reading thread named (and hashed) never reads the name itself,
    // text another processor made and still holds. Two names of one hash in a
    // folder end its index: it is then scanned.
    std::unique_ptr<QHash<size_t, TTreeNode*>> FNames;
    bool FNamesCollide = false;
};
