/*
 * Holds the folder tree of loaded files: folder nodes and file nodes below a root without data.
 * Each file node owns a TTagList whose FileNode points back to it. Every node gets an id from a
 * running counter, and FNodes maps ids to live nodes so that handles resolve after moves and
 * removals. Nodes directly under the root carry a whole path, while deeper nodes carry one path
 * segment. Each node keeps FRow equal to its index and may keep a hash index of its children's
 * names, and every change notifies the observers before and after it.
 */
#include "model/tree/foldertree.h"

#include "model/taglist.h"

#include <QDir>
#include <QSet>
#include <algorithm>
#include <unordered_set>

namespace {

const QChar kSep = QLatin1Char('/');
// Folders with at least this many children keep a name index.
constexpr int kNameIndexFrom = 16;

// The text followed by the separator, unless it already ends with one ("/").
QString WithSeparator(const QString& text)
{
    return text.endsWith(kSep) ? text : text + kSep;
}

} // namespace

// Cuts at the last separator: "/music/a.flac" gives "/music", "/a.flac" gives "/", and a name
// without a separator gives an empty text.
QString FolderPart(const QString& path)
{
    const int i = path.lastIndexOf(kSep);
    if (i < 0) return QString();
    if (i == 0) return QString(kSep);
    return path.left(i);
}

// ---------------------------------------------------------------------------
// TTreeNode

TTreeNode::~TTreeNode() = default;

// Relies on FRow, which insertChild and takeChild renumber on every change.
TTreeNode* TTreeNode::PrevSibling() const
{
    if (!FParent || FRow == 0) return nullptr;
    return FParent->Child(FRow - 1);
}

TTreeNode* TTreeNode::NextSibling() const
{
    if (!FParent || FRow + 1 >= FParent->ChildCount()) return nullptr;
    return FParent->Child(FRow + 1);
}

TTreeNode* TTreeNode::findChild(const QString& name, size_t hash) const
{
    // With an index, one hash lookup decides; the text check rejects a different name that shares
    // the hash.
    if (FNames) {
        TTreeNode* c = FNames->value(hash);
        return c && c->Text == name ? c : nullptr;
    }
    // Scans from the back and compares the hash before the text, so among equal names the later
    // child is found, just as putName keeps the later one.
    for (auto it = FChildren.rbegin(); it != FChildren.rend(); ++it)
        if ((*it)->FNameHash == hash && (*it)->Text == name) return it->get();
    return nullptr;
}

void TTreeNode::indexName(TTreeNode* child)
{
    // The index is built once the folder holds 16 children, and never for a folder where two names
    // have collided; until then findChild scans.
    if (FNames) {
        putName(child);
    } else if (int(FChildren.size()) >= kNameIndexFrom && !FNamesCollide) {
        FNames = std::make_unique<QHash<size_t, TTreeNode*>>();
        FNames->reserve(int(FChildren.size()) * 2);
        // putName may drop the index on a collision, and the check then stops the remaining
        // children from being put.
        for (const auto& c : FChildren)
            if (FNames) putName(c.get());
    }
}

void TTreeNode::putName(TTreeNode* child)
{
    // operator[] adds an empty slot for a new hash.
    TTreeNode*& slot = (*FNames)[child->FNameHash];
    // A child of the same name gives way to the later one; another name of
    // the same hash ends the index (the texts are only read here).
    if (slot && slot != child && slot->Text != child->Text) {
        FNames.reset();
        FNamesCollide = true;
        return;
    }
    slot = child;
}

void TTreeNode::unindexName(TTreeNode* child)
{
    if (!FNames) return;
    auto it = FNames->find(child->FNameHash);
    // Erases only when the slot holds this very child, so removing an earlier child of the same
    // name leaves the later one findable.
    if (it != FNames->end() && it.value() == child) FNames->erase(it);
}

void TTreeNode::insertChild(int row, std::unique_ptr<TTreeNode> child)
{
    TTreeNode* c = child.get();
    c->FParent = this;
    FChildren.insert(FChildren.begin() + row, std::move(child));
    // Every row from the insertion point on shifts by one; appending renumbers only the new child.
    for (size_t i = size_t(row); i < FChildren.size(); ++i) FChildren[i]->FRow = int(i);
    indexName(c);
}

std::unique_ptr<TTreeNode> TTreeNode::takeChild(int row)
{
    std::unique_ptr<TTreeNode> child = std::move(FChildren[size_t(row)]);
    FChildren.erase(FChildren.begin() + row);
    // Rows after the taken one move down by one, and the name is unindexed while the child still
    // has its hash.
    for (size_t i = size_t(row); i < FChildren.size(); ++i) FChildren[i]->FRow = int(i);
    unindexName(child.get());
    child->FParent = nullptr;
    return child;
}

// ---------------------------------------------------------------------------
// TFolderTree

TFolderTree::TFolderTree()
{
    // The root has no model and no parent; registering it lets its handle resolve like any other.
    FRoot = newNode(QStringLiteral("All Files"), nullptr);
    FNodes.insert(FRoot->FHandle.Id, FRoot.get());
}

TFolderTree::~TFolderTree() = default;

void TFolderTree::AddObserver(TFolderTreeObserver* observer)
{
    FObservers.push_back(observer);
}

void TFolderTree::RemoveObserver(TFolderTreeObserver* observer)
{
    FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), observer), FObservers.end());
}

size_t TFolderTree::NameHash(QStringView name)
{
    // A hash passed in by a caller must come from this function, since findChild compares it with
    // the stored FNameHash.
    return qHash(name, qGlobalQHashSeed());
}

std::unique_ptr<TTreeNode> TFolderTree::newNode(QString text, std::unique_ptr<TTagList> data)
{
    const size_t hash = NameHash(text);
    return newNode(std::move(text), std::move(data), hash);
}

std::unique_ptr<TTreeNode> TFolderTree::newNode(QString text, std::unique_ptr<TTagList> data, size_t hash)
{
    std::unique_ptr<TTreeNode> node(new TTreeNode);
    node->Text = std::move(text);
    node->FNameHash = hash;
    // Ids only count up, so a handle of a removed node finds nothing.
    node->FHandle.Id = FNextId++;
    if (data) {
        node->FData = std::move(data);
        node->ImageIndex = imgFile;
        node->ExpandedImageIndex = -1;
        node->SelectedIndex = imgFileSelected;
    }
    return node;
}

TTreeNode* TFolderTree::insertNode(TTreeNode* parent, int row, std::unique_ptr<TTreeNode> node)
{
    // Observers hear of the insertion before the child list changes, and again after the node is
    // registered and, for a file, linked and counted.
    for (auto* o : FObservers) o->NodeAboutToBeInserted(parent, row);
    TTreeNode* n = node.get();
    parent->insertChild(row, std::move(node));
    FNodes.insert(n->FHandle.Id, n);
    if (n->FData) {
        n->FData->FileNode = n;
        ++FFileCount;
    }
    for (auto* o : FObservers) o->NodeInserted(n);
    return n;
}

QString TFolderTree::GetNodePath(const TTreeNode* node) const
{
    if (!node || node->IsRoot()) return QString();
    QString path = node->Text;
    for (const TTreeNode* a = node->Parent(); a && !a->IsRoot(); a = a->Parent())
        path = WithSeparator(a->Text) + path;
    return path;
}

int TFolderTree::folderRow(const TTreeNode* parent, const QString& name)
{
    for (int i = 0; i < parent->ChildCount(); ++i) {
        const TTreeNode* c = parent->Child(i);
        // A new folder goes before the first file node or the first child whose text SortsAfter
        // its name, and otherwise at the end.
        if (c->IsFileNode() || SortsAfter(c->Text, name)) return i;
    }
    return parent->ChildCount();
}

int TFolderTree::fileRow(const TTreeNode* parent, const QString& name)
{
    for (int i = parent->ChildCount() - 1; i >= 0; --i) {
        const TTreeNode* c = parent->Child(i);
        // Scans from the end and places the file right after the last child that is a file node or
        // SortsAfter the name; in a folder ending with a file node, that is the end.
        if (c->IsFileNode() || SortsAfter(c->Text, name)) return i + 1;
    }
    return parent->ChildCount();
}

TTreeNode* TFolderTree::FindOrAddFolderNode(TTreeNode* start, const QString& path)
{
    if (!start || start->IsFileNode()) return nullptr;
    // Only a path given at the root is cleaned; the rest handed to recursion is already relative
    // to a matched node.
    const QString p = start->IsRoot() ? QDir::cleanPath(path) : path;
    if (p.isEmpty() || p == QLatin1String(".")) return nullptr;
    for (int i = start->ChildCount() - 1; i >= 0; --i) {
        TTreeNode* c = start->Child(i);
        if (c->IsFileNode()) continue;
        if (c->Text == p) return c;
        // Matching on text plus separator keeps "/mus" from claiming "/music". With a top node
        // "/music", the path "/music/rock/live" recurses with "rock/live".
        const QString prefix = WithSeparator(c->Text);
        if (p.startsWith(prefix)) {
            const QString rest = p.mid(prefix.size());
            return rest.isEmpty() ? c : FindOrAddFolderNode(c, rest);
        }
    }
    if (start->IsRoot()) {
        // When no top node covers the path, it becomes a new top node holding the whole path, and
        // top nodes lying under it move into it. For example, adding "/" to a root holding
        // "/music" moves that node under "/" as "music".
        TTreeNode* top = insertNode(start, start->ChildCount(), newNode(p, nullptr));
        adoptTopLevelNodesBelow(top);
        return top;
    }
    return addFolderChain(start, p);
}

TTreeNode* TFolderTree::addFolderChain(TTreeNode* start, const QString& path)
{
    TTreeNode* n = start;
    for (const QString& part : path.split(kSep, Qt::SkipEmptyParts))
        n = insertNode(n, n->ChildCount(), newNode(part, nullptr));
    // A path made only of separators creates no node and gives nullptr.
    return n == start ? nullptr : n;
}

void TFolderTree::adoptTopLevelNodesBelow(TTreeNode* top)
{
    const QString prefix = WithSeparator(top->Text);
    QList<TTreeNode*> below;
    // Candidates are gathered first because moving them changes the root's child rows.
    for (int i = 0; i < FRoot->ChildCount(); ++i) {
        TTreeNode* c = FRoot->Child(i);
        // A text equal to the prefix itself has nothing below it to place.
        if (c != top && c->Text.startsWith(prefix) && c->Text.size() > prefix.size()) below << c;
    }
    for (TTreeNode* t : below) {
        QStringList parts = t->Text.mid(prefix.size()).split(kSep, Qt::SkipEmptyParts);
        if (parts.isEmpty()) continue;
        const QString name = parts.takeLast();
        TTreeNode* parent = top;
        bool blocked = false;
        for (const QString& part : std::as_const(parts)) {
            TTreeNode* f = parent->findChild(part, NameHash(part));
            // A file node standing where a folder is needed leaves the top node where it is.
            if (f && f->IsFileNode()) {
                blocked = true;
                break;
            }
            parent = f ? f : insertNode(parent, folderRow(parent, part), newNode(part, nullptr));
        }
        // A node of that name is already there: leave this one where it is.
        if (blocked || parent->findChild(name, NameHash(name))) continue;
        const int row = folderRow(parent, name);
        for (auto* o : FObservers) o->NodeAboutToBeMoved(t, parent, row);
        std::unique_ptr<TTreeNode> owned = FRoot->takeChild(t->Index());
        // Text and hash change before insertChild so that the target's name index files the node
        // under its new name. Its id stays the same, so handles to it remain valid.
        t->Text = name;
        t->FNameHash = NameHash(name);
        parent->insertChild(row, std::move(owned));
        for (auto* o : FObservers) o->NodeMoved(t);
        for (auto* o : FObservers) o->NodeChanged(t);
    }
}

TTreeNode* TFolderTree::InsertFileNode(TTreeNode* folder, QString relativeName, std::unique_ptr<TTagList> model,
                                       bool replace)
{
    if (!folder || !model || folder->IsFileNode() || relativeName.isEmpty()) return nullptr;
    try {
        // A file of the folder itself (the common case) needs no splitting.
        if (!relativeName.contains(kSep)) {
            // The hash is made once and serves both the lookup and the new node.
            const size_t hash = NameHash(relativeName);
            return insertFilePart(folder, std::move(relativeName), hash, std::move(model), replace);
        }
        QStringList parts = relativeName.split(kSep, Qt::SkipEmptyParts);
        // A name made only of separators gives nothing to insert.
        if (parts.isEmpty()) return nullptr;
        QString name = parts.takeLast();
        TTreeNode* n = folder;
        for (const QString& part : std::as_const(parts)) {
            const size_t partHash = NameHash(part);
            TTreeNode* found = n->findChild(part, partHash);
            if (found && found->IsFileNode()) return nullptr;   // a file stands where the folder should
            n = found ? found : insertNode(n, folderRow(n, part), newNode(part, nullptr, partHash));
        }
        const size_t hash = NameHash(name);
        return insertFilePart(n, std::move(name), hash, std::move(model), replace);
    } catch (...) {
        // The model is freed by its owner going out of scope; nodes made so far stay.
    }
    return nullptr;
}

TTreeNode* TFolderTree::InsertNamedFileNode(TTreeNode* folder, QString name, size_t nameHash,
                                            std::unique_ptr<TTagList> model, bool replace)
{
    // The name is taken as one segment and is not split, and nameHash must equal NameHash(name).
    if (!folder || !model || folder->IsFileNode() || name.isEmpty()) return nullptr;
    try {
        return insertFilePart(folder, std::move(name), nameHash, std::move(model), replace);
    } catch (...) {
        // As above: the model is freed by its owner.
    }
    return nullptr;
}

void TFolderTree::InsertNamedFileNodes(TTreeNode* folder, std::span<TNamedFile> files, std::span<TTreeNode*> nodes)
{
    Q_ASSERT(files.size() == nodes.size());
    // Slots of files that end up without a node stay null.
    std::fill(nodes.begin(), nodes.end(), nullptr);
    const auto oneByOne = [&] {
        for (size_t i = 0; i < files.size(); ++i)
            nodes[i] = InsertNamedFileNode(folder, std::move(files[i].Name), files[i].NameHash,
                                           std::move(files[i].Model), files[i].Replace);
    };
    if (!folder || folder->IsFileNode() || files.size() < 2) return oneByOne();
    // A run is appended as it is when the folder ends with a file node (new
    // files go after it, one after another), none of the names is in the
    // folder yet and no name comes twice; otherwise the files go one by one.
    if (folder->ChildCount() == 0 || !folder->Child(folder->ChildCount() - 1)->IsFileNode()) return oneByOne();
    std::unordered_set<size_t> hashes;
    hashes.reserve(files.size());
    // A repeated hash, whether from equal names or merely equal hashes, sends the whole run one by
    // one, where the second of two equal names finds the first.
    for (const TNamedFile& f : files)
        if (!f.Model || f.Name.isEmpty() || !hashes.insert(f.NameHash).second || folder->findChild(f.Name, f.NameHash))
            return oneByOne();
    std::vector<std::unique_ptr<TTreeNode>> made;
    try {
        made.reserve(files.size());
        // Room for the run before any node goes in, grown as an insert grows
        // it: room for just this run would copy the folder's whole list at
        // every run of a large folder.
        std::vector<std::unique_ptr<TTreeNode>>& children = folder->FChildren;
        // For example, 1000 children with capacity 1024 and a run of 50 reserve 2048. Together
        // with FNodes, the child list then does not grow after the observers are told.
        if (children.capacity() < children.size() + files.size())
            children.reserve(std::max(children.size() + files.size(), 2 * children.capacity()));
        FNodes.reserve(FNodes.size() + qsizetype(files.size()));
        // A throw here returns with every slot null; models already moved into nodes are freed
        // with them, and the rest stay in files.
        for (TNamedFile& f : files) made.push_back(newNode(std::move(f.Name), std::move(f.Model), f.NameHash));
    } catch (...) {
        // As for one file: the models already in nodes are freed with them.
        return;
    }
    // The run fills rows first to last and is announced to the observers as one range.
    const int first = folder->ChildCount(), last = first + int(made.size()) - 1;
    for (auto* o : FObservers) o->NodesAboutToBeInserted(folder, first, last);
    for (size_t i = 0; i < made.size(); ++i) {
        TTreeNode* n = made[i].get();
        folder->insertChild(first + int(i), std::move(made[i]));
        FNodes.insert(n->FHandle.Id, n);
        n->FData->FileNode = n;
        ++FFileCount;
        nodes[i] = n;
    }
    for (auto* o : FObservers) o->NodesInserted(folder, first, last);
}

TTreeNode* TFolderTree::insertFilePart(TTreeNode* n, QString name, size_t hash, std::unique_ptr<TTagList> model,
                                       bool replace)
{
    // The name may already be a child: a folder of that name refuses the file, while a file node
    // keeps its node and may take the new model.
    TTreeNode* found = n->findChild(name, hash);
    if (!found) {
        const int row = fileRow(n, name);
        // The name becomes the node's text as it is, without one more count on
        // text another thread made.
        return insertNode(n, row, newNode(std::move(name), std::move(model), hash));
    }
    if (!found->IsFileNode()) return nullptr;   // a folder of that name
    // A model a writer is still using is never freed under it, and one
    // edited since this reading began (a reload reads files again
    // after their edits were given up) keeps its edits: it stays. So
    // does one whose write ended after this reading began: the file
    // may have been read before that write, and the model holds the
    // file as written. A model being written itself (a save re-filing
    // its file) always takes the node.
    const int flags = found->FData->EditFlags.load();
    // For example, with no edit flags, a write finished at 5 and a model whose reading counted 7
    // writes before it, writtenSince is false and replace swaps the model in.
    const bool writtenSince = found->FData->WriteFinishedAt() > model->WritesBeforeRead;
    if (replace && !(flags & BeingWritten) && ((flags == 0 && !writtenSince) || model->IsBeingWritten())) {
        // old keeps the replaced model alive until the observers have been told; a model that is
        // not taken is freed when this returns.
        std::unique_ptr<TTagList> old = std::move(found->FData);
        found->FData = std::move(model);
        found->FData->FileNode = found;
        for (auto* o : FObservers) o->NodeChanged(found);
    }
    return found;
}

TTreeNode* TFolderTree::MoveFileNode(TTreeNode* node, const QString& newPath)
{
    if (!node || !node->IsFileNode()) return nullptr;
    // The node is removed first, together with any ancestor folders left empty, and its model is
    // kept. If no folder results, nullptr is returned and the model is freed with model.
    std::unique_ptr<TTagList> model = RemoveNodeTree(node, false, false);
    TTreeNode* folder = FindOrAddFolderNode(FRoot.get(), FolderPart(newPath));
    if (!folder) return nullptr;
    const QString folderPath = WithSeparator(GetNodePath(folder));
    // For "/music/a.flac" the folder path is "/music/" and the name inserted is "a.flac". A path
    // that does not start with the folder path is inserted whole and split into folders.
    const QString relative = newPath.startsWith(folderPath) ? newPath.mid(folderPath.size()) : newPath;
    // Sets the stale-view mark so that the current view's TreeClicked rebuilds and picks up the
    // moved file.
    StaleViewMark = 1;
    return InsertFileNode(folder, relative, std::move(model), true);
}

void TFolderTree::forgetSubtree(TTreeNode* node)
{
    // The recursion depth equals the depth of the subtree.
    FNodes.remove(node->FHandle.Id);
    if (node->FData) --FFileCount;
    for (const auto& c : node->FChildren) forgetSubtree(c.get());
}

void TFolderTree::notifyRemoving(TTreeNode* node, bool keepRows)
{
    // Children are announced last to first and before their parent, so observers meet every node
    // of the subtree, leaves first.
    for (int i = node->ChildCount() - 1; i >= 0; --i) notifyRemoving(node->Child(i), keepRows);
    for (auto* o : FObservers) o->NodeAboutToBeRemoved(node, keepRows);
}

void TFolderTree::removeSubtree(TTreeNode* node, bool keepRows, std::unique_ptr<TTagList>* keptModel)
{
    for (auto* o : FObservers) o->SubtreeAboutToBeRemoved(node);
    notifyRemoving(node, keepRows);
    TTreeNode* parent = node->Parent();
    // The row is read before takeChild so that SubtreeRemoved can name where the subtree was.
    const int row = node->Index();
    // Ids are unregistered before the nodes are freed, so no handle resolves to a freed node.
    forgetSubtree(node);
    // A kept model has its FileNode cleared so that it does not point at the node freed below.
    if (node->FData && keptModel) {
        *keptModel = std::move(node->FData);
        (*keptModel)->FileNode = nullptr;
    }
    // Freeing the node frees the models of its subtree.
    std::unique_ptr<TTreeNode> owned = parent->takeChild(row);
    owned.reset();
    for (auto* o : FObservers) o->SubtreeRemoved(parent, row);
}

std::unique_ptr<TTagList> TFolderTree::RemoveNodeTree(TTreeNode* node, bool keepRows, bool freeModels)
{
    std::unique_ptr<TTagList> kept;
    if (!node || node->IsRoot()) return kept;
    TTreeNode* parent = node->Parent();
    removeSubtree(node, keepRows, freeModels ? nullptr : &kept);
    // Folders left empty are removed too, up to but not including the root: removing the only file
    // of "/music/rock" removes rock, then "/music" if it is now empty. Only the first node's model
    // can be kept.
    while (parent && !parent->IsRoot() && !parent->HasChildren()) {
        TTreeNode* up = parent->Parent();
        removeSubtree(parent, keepRows, nullptr);
        parent = up;
    }
    // RemovalDone is sent once, after the whole chain.
    for (auto* o : FObservers) o->RemovalDone();
    return kept;
}

void TFolderTree::CollectChildFileNodes(TTreeNode* node, QList<TTreeNode*>& list) const
{
    if (!node) return;
    // The walk meets each node once: only what the list held before can repeat.
    const QSet<TTreeNode*> before(list.cbegin(), list.cend());
    std::vector<TTreeNode*> stack{node};
    while (!stack.empty()) {
        TTreeNode* n = stack.back();
        stack.pop_back();
        if (n->IsFileNode()) {
            if (!before.contains(n)) list << n;
            continue;
        }
        // Children are pushed last to first so that they pop in order, giving the files in tree
        // order.
        for (int i = n->ChildCount() - 1; i >= 0; --i) stack.push_back(n->Child(i));
    }
}

int TFolderTree::CountChildFileNodes(const TTreeNode* node, int atMost) const
{
    int count = 0;
    std::vector<const TTreeNode*> stack;
    if (node) stack.push_back(node);
    // Stops once count passes atMost, so the result is at most atMost + 1. With atMost 0 it
    // returns 1 at the first file, which is enough to tell "more than".
    while (!stack.empty() && count <= atMost) {
        const TTreeNode* n = stack.back();
        stack.pop_back();
        if (n->IsFileNode()) ++count;
        else
            for (int i = 0; i < n->ChildCount(); ++i) stack.push_back(n->Child(i));
    }
    return count;
}

bool TFolderTree::MoveNodeBefore(TTreeNode* node, TTreeNode* before)
{
    if (!node || node->IsRoot() || node == before) return false;
    TTreeNode* parent = node->Parent();
    if (before && before->Parent() != parent) return false;
    const int to = before ? before->Index() : parent->ChildCount();
    // Moving right before itself, or right after its own slot, changes nothing.
    if (to == node->Index() || to == node->Index() + 1) return true;   // already there
    // Observers get the row to as counted before the node is taken out, while the insert recounts
    // before->Index() afterwards. Moving A before C in [A, B, C] announces row 2 and inserts at 1,
    // giving [B, A, C].
    for (auto* o : FObservers) o->NodeAboutToBeMoved(node, parent, to);
    std::unique_ptr<TTreeNode> owned = parent->takeChild(node->Index());
    parent->insertChild(before ? before->Index() : parent->ChildCount(), std::move(owned));
    for (auto* o : FObservers) o->NodeMoved(node);
    return true;
}

void TFolderTree::RenameNode(TTreeNode* node, const QString& text)
{
    if (!node || node->IsRoot() || node->Text == text) return;
    // Unindexing must use the old hash, so it comes before the text changes; the node keeps its
    // row.
    node->Parent()->unindexName(node);
    node->Text = text;
    node->FNameHash = NameHash(text);
    node->Parent()->indexName(node);
    for (auto* o : FObservers) o->NodeChanged(node);
}

void TFolderTree::SetNodeImages(TTreeNode* node, int image, int selectedImage)
{
    if (!node) return;
    node->ImageIndex = image;
    node->SelectedIndex = selectedImage;
    for (auto* o : FObservers) o->NodeChanged(node);
}
