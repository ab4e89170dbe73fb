/*
 * Tests the folder tree that files read tracks below the root "All Files". A file is filed by its
 * path relative to the folder node of the opened path. The tree merges nested and repeated opens
 * so each file has one node, and places new folders before files. Each file node owns a model
 * whose FileNode points back to it. The tests compare a text dump of the tree with expected shapes
 * and check paths, handles, keeping or replacing models, refusals, removal, moves, renames,
 * counting, hashed filing and filing a run of files.
 */
#include "model/taglist.h"
#include "model/tree/foldertree.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Tests compare these models by identity to see whether a node kept its model or received a new
// one.
std::unique_ptr<TTagList> Model(const QString& path)
{
    auto m = std::make_unique<TTagList>();
    m->FileName = path;
    return m;
}

// The tree as text: "name{children}" with files marked by "*".
QString Dump(const TTreeNode* n)
{
    // The "*" mark tells a file from a folder of the same name in the dump.
    QString s = n->Text + (n->IsFileNode() ? QStringLiteral("*") : QString());
    if (n->HasChildren()) {
        QStringList kids;
        // Children are dumped in index order, so the expected strings also fix the order of
        // siblings.
        for (int i = 0; i < n->ChildCount(); ++i) kids << Dump(n->Child(i));
        s += QLatin1Char('{') + kids.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return s;
}

// Files a full path as the reader does for a folder entry opened at `opened`.
TTreeNode* Read(TFolderTree& t, const QString& opened, const QString& file, bool replace = false)
{
    // The opened path is found or added as a top-level node under the root.
    TTreeNode* folder = t.FindOrAddFolderNode(t.RootNode(), opened);
    // The opened path and its following separator are cut off: "/music" with "/music/a/x.mp3"
    // leaves "a/x.mp3", and "/" with "/x.mp3" leaves "x.mp3", since "/" already ends with the
    // separator.
    return t.InsertFileNode(folder, file.mid(opened.size() + (opened.endsWith('/') ? 0 : 1)), Model(file), replace);
}

} // namespace

TEST(FolderTree, PlacementOfNestedAndRepeatedOpens)
{
    struct Case {
        const char* name;
        std::function<void(TFolderTree&)> steps;
        const char* tree;
    };
    const Case cases[] = {
        {"child after parent", [](TFolderTree& t) {
             Read(t, "/music", "/music/a/x.mp3");
             // Opening /music/a after /music finds the existing "a" folder inside /music instead
             // of adding a top-level node.
             Read(t, "/music/a", "/music/a/x.mp3");
             Read(t, "/music/a", "/music/a/y.mp3");
         }, "All Files{/music{a{x.mp3*,y.mp3*}}}"},
        // The earlier top-level node moves below the new parent: one node per file.
        {"parent after child", [](TFolderTree& t) {
             Read(t, "/music/a", "/music/a/x.mp3");
             Read(t, "/music/b/c", "/music/b/c/z.mp3");
             // The /music open takes in the earlier /music/a and /music/b/c nodes and creates the
             // "b" folder between them. Filing x.mp3 again lands on its existing node.
             Read(t, "/music", "/music/a/x.mp3");
             Read(t, "/music", "/music/top.mp3");
         }, "All Files{/music{a{x.mp3*},b{c{z.mp3*}},top.mp3*}}"},
        {"same path twice, trailing separator", [](TFolderTree& t) {
             Read(t, "/music", "/music/x.mp3");
             // With the trailing "/" the path names the same folder, so the existing node receives
             // the file.
             Read(t, "/music/", "/music/x.mp3");
         }, "All Files{/music{x.mp3*}}"},
        {"names differ by case or by a suffix", [](TFolderTree& t) {
             Read(t, "/music", "/music/x.mp3");
             // Paths compare with case, and /musicx is not taken to lie inside /music.
             Read(t, "/Music", "/Music/x.mp3");
             Read(t, "/musicx", "/musicx/X.mp3");
             Read(t, "/music", "/music/X.mp3");
         }, "All Files{/music{x.mp3*,X.mp3*},/Music{x.mp3*},/musicx{X.mp3*}}"},
        {"file system root", [](TFolderTree& t) {
             Read(t, "/srv/a", "/srv/a/y.mp3");
             // The root "/" becomes a node, and the earlier /srv/a is placed below it as srv{a}.
             Read(t, "/", "/x.mp3");
         }, "All Files{/{srv{a{y.mp3*}},x.mp3*}}"},
        // New folders go before the files, in ordinal order; files keep arrival order.
        {"folder and file order", [](TFolderTree& t) {
             // Upper-case "A", "B" and "Z" come before "a", and every folder precedes z.mp3 and
             // a.mp3 even though those files arrived first.
             Read(t, "/m", "/m/z.mp3");
             Read(t, "/m", "/m/a.mp3");
             Read(t, "/m", "/m/B/1.mp3");
             Read(t, "/m", "/m/a/1.mp3");
             Read(t, "/m", "/m/Z/1.mp3");
             Read(t, "/m", "/m/A/1.mp3");
         }, "All Files{/m{A{1.mp3*},B{1.mp3*},Z{1.mp3*},a{1.mp3*},z.mp3*,a.mp3*}}"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh tree, so the steps of one case never affect another.
        TFolderTree t;
        c.steps(t);
        EXPECT_EQ(Dump(t.RootNode()), QString::fromUtf8(c.tree)) << c.name;
    }
}

TEST(FolderTree, FullPathsAndHandles)
{
    TFolderTree t;
    TTreeNode* x = Read(t, "/", "/x.mp3");
    TTreeNode* y = Read(t, "/srv/music", "/srv/music/cd 1/y.mp3");
    // A file filed under "/" gets its path without a doubled separator.
    EXPECT_EQ(t.GetNodePath(x), "/x.mp3");
    EXPECT_EQ(t.GetNodePath(y), "/srv/music/cd 1/y.mp3");
    EXPECT_EQ(t.GetNodePath(y->Parent()), "/srv/music/cd 1");
    // A handle resolves back to its node, and the model points at the same node.
    EXPECT_EQ(t.Find(y->Handle()), y);
    EXPECT_EQ(y->Data()->FileNode, y);
    // Only file nodes are counted, not folders.
    EXPECT_EQ(t.FileCount(), 2);
}

TEST(FolderTree, ReadingAgainKeepsOrReplacesTheModel)
{
    TFolderTree t;
    TTreeNode* n = Read(t, "/m", "/m/x.mp3");
    TTagList* edited = n->Data();
    edited->SetEditFlag(TagEdited);

    // Without replace, reading the file again returns the existing node and leaves its model
    // alone.
    EXPECT_EQ(Read(t, "/m", "/m/x.mp3", false), n);
    EXPECT_EQ(n->Data(), edited) << "without replace the edited model stays";

    edited->SetEditFlag(BeingWritten);
    EXPECT_EQ(Read(t, "/m", "/m/x.mp3", true), n);
    EXPECT_EQ(n->Data(), edited) << "a model being written is never freed under the writer";

    // TagEdited is still set, and that alone keeps the model even with replace.
    edited->ClearEditFlag(BeingWritten);
    EXPECT_EQ(Read(t, "/m", "/m/x.mp3", true), n);
    EXPECT_EQ(n->Data(), edited) << "edits made while the file was read again are kept";

    edited->ClearEditFlag(TagEdited);
    // With no edit flags, replace puts in a new model linked back to the same node, and the count
    // stays at one.
    EXPECT_EQ(Read(t, "/m", "/m/x.mp3", true), n);
    EXPECT_NE(n->Data(), edited);
    EXPECT_EQ(n->Data()->FileNode, n);
    EXPECT_EQ(t.FileCount(), 1);
}

TEST(FolderTree, InsertRefusesWhatCannotBeFiled)
{
    TFolderTree t;
    TTreeNode* m = t.FindOrAddFolderNode(t.RootNode(), "/m");
    TTreeNode* file = t.InsertFileNode(m, "x.mp3", Model("/m/x.mp3"), false);
    // A path through an existing file is refused. So are an empty name, a null folder, a file node
    // as parent and an empty top-level path: each gives nullptr and the tree is unchanged.
    EXPECT_EQ(t.InsertFileNode(m, "x.mp3/y.mp3", Model("/m/x.mp3/y.mp3"), false), nullptr);
    EXPECT_EQ(t.InsertFileNode(m, "", Model("/m/"), false), nullptr);
    EXPECT_EQ(t.InsertFileNode(nullptr, "a.mp3", Model("/a.mp3"), false), nullptr);
    EXPECT_EQ(t.InsertFileNode(file, "a.mp3", Model("/m/x.mp3/a.mp3"), false), nullptr);
    EXPECT_EQ(t.FindOrAddFolderNode(t.RootNode(), ""), nullptr);
    EXPECT_EQ(Dump(t.RootNode()), "All Files{/m{x.mp3*}}");
}

TEST(FolderTree, RemovingClimbsThroughEmptiedFoldersAndKillsHandles)
{
    TFolderTree t;
    TTreeNode* deep = Read(t, "/m", "/m/a/b/deep.mp3");
    Read(t, "/m", "/m/a/other.mp3");
    TTreeNode* lone = Read(t, "/n", "/n/c/lone.mp3");
    const TNodeHandle b = deep->Parent()->Handle();

    // The emptied "b" folder goes too, and removal stops at "a", which still holds other.mp3. With
    // true as the third argument nothing is handed back, and b's handle no longer resolves.
    EXPECT_EQ(t.RemoveNodeTree(deep, false, true), nullptr);
    EXPECT_EQ(Dump(t.RootNode()), "All Files{/m{a{other.mp3*}},/n{c{lone.mp3*}}}");
    EXPECT_EQ(t.Find(b), nullptr);

    // The last file below a top-level folder takes that folder too; its model can be kept.
    std::unique_ptr<TTagList> kept = t.RemoveNodeTree(lone, false, false);
    ASSERT_NE(kept, nullptr);
    // The handed-back model no longer points at any node.
    EXPECT_EQ(kept->FileNode, nullptr);
    EXPECT_EQ(Dump(t.RootNode()), "All Files{/m{a{other.mp3*}}}");

    // Removing the root or nullptr leaves the tree as it was, so one file is still counted.
    t.RemoveNodeTree(t.RootNode(), false, true);
    t.RemoveNodeTree(nullptr, false, true);
    EXPECT_EQ(t.FileCount(), 1);
}

TEST(FolderTree, MoveFileNodeRefilesUnderTheNewFolder)
{
    TFolderTree t;
    TTreeNode* n = Read(t, "/m", "/m/a/x.mp3");
    TTagList* model = n->Data();
    Read(t, "/m", "/m/b/y.mp3");
    // Moving into another filed folder keeps the model and relinks it to the new node. It also
    // sets StaleViewMark, which the current view reads to rebuild on the next click.
    TTreeNode* moved = t.MoveFileNode(n, "/m/b/renamed.mp3");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->Data(), model);
    EXPECT_EQ(model->FileNode, moved);
    EXPECT_EQ(t.StaleViewMark, 1);
    // The emptied "a" folder is removed, and the moved file is appended after y.mp3.
    EXPECT_EQ(Dump(t.RootNode()), "All Files{/m{b{y.mp3*,renamed.mp3*}}}");
}

TEST(FolderTree, CollectingFileNodesSkipsNodesAlreadyListed)
{
    TFolderTree t;
    TTreeNode* a = Read(t, "/m", "/m/sub/a.mp3");
    TTreeNode* b = Read(t, "/m", "/m/b.mp3");
    QList<TTreeNode*> list{b};
    // The walk covers every folder below the root, but b is listed already, so only a is appended.
    t.CollectChildFileNodes(t.RootNode(), list);
    EXPECT_EQ(list, (QList<TTreeNode*>{b, a}));
}

TEST(FolderTree, CountingFilesStopsOnePastWhatIsAsked)
{
    TFolderTree t;
    TTreeNode* a = Read(t, "/m", "/m/sub/a.mp3");
    Read(t, "/m", "/m/sub/deeper/b.mp3");
    Read(t, "/m", "/m/c.mp3");
    TTreeNode* m = t.FindOrAddFolderNode(t.RootNode(), "/m");
    // Counting stops once it finds one more than the limit: with three files, a limit of 1 gives 2
    // and a limit of 0 gives 1.
    EXPECT_EQ(t.CountChildFileNodes(m, 10), 3);
    EXPECT_EQ(t.CountChildFileNodes(m, 3), 3);
    EXPECT_EQ(t.CountChildFileNodes(m, 1), 2);   // enough to tell "more than one"
    EXPECT_EQ(t.CountChildFileNodes(m, 0), 1);
    // A file node counts as itself, and a null node counts 0.
    EXPECT_EQ(t.CountChildFileNodes(a, 5), 1);
    EXPECT_EQ(t.CountChildFileNodes(nullptr, 5), 0);
}

TEST(FolderTree, ManyFilesInOneFolderKeepNamesApart)
{
    TFolderTree t;
    TTreeNode* m = t.FindOrAddFolderNode(t.RootNode(), "/m");
    for (int i = 0; i < 100; ++i) t.InsertFileNode(m, QString("f%1.mp3").arg(i), Model("x"), false);
    // Past the size where a name index takes over, lookups still find each file once.
    EXPECT_EQ(t.InsertFileNode(m, "f42.mp3", Model("x"), false), m->Child(42));
    t.RemoveNodeTree(m->Child(42), false, true);
    // After removal the name is free, so filing f42 again appends a new node at the end. The count
    // is back to 100 and index 99 holds it.
    EXPECT_NE(t.InsertFileNode(m, "f42.mp3", Model("x"), false), nullptr);
    EXPECT_EQ(m->ChildCount(), 100);
    EXPECT_EQ(m->Child(99)->Text, "f42.mp3");
}

TEST(FolderTree, MovingAFolderAmongItsSiblings)
{
    TFolderTree t;
    TTreeNode* a = t.FindOrAddFolderNode(t.RootNode(), "/a");
    TTreeNode* b = t.FindOrAddFolderNode(t.RootNode(), "/b");
    TTreeNode* c = t.FindOrAddFolderNode(t.RootNode(), "/c");
    // c moves in front of a; with nullptr it moves to the end, and the indices follow.
    EXPECT_TRUE(t.MoveNodeBefore(c, a));
    EXPECT_EQ(Dump(t.RootNode()), "All Files{/c,/a,/b}");
    EXPECT_TRUE(t.MoveNodeBefore(c, nullptr));
    EXPECT_EQ(Dump(t.RootNode()), "All Files{/a,/b,/c}");
    EXPECT_EQ(b->Index(), 1);
    // The root is not a sibling of a, so the move is refused.
    EXPECT_FALSE(t.MoveNodeBefore(a, t.RootNode()));
}

TEST(FolderTree, RenamedFileKeepsItsNodeAndIsFoundByItsNewName)
{
    TFolderTree t;
    TTreeNode* m = t.FindOrAddFolderNode(t.RootNode(), "/m");
    for (int i = 0; i < 20; ++i) t.InsertFileNode(m, QString("f%1.mp3").arg(i), Model("x"), false);
    TTreeNode* n = m->Child(3);
    // Renaming keeps the node and updates both its path and its name lookup.
    t.RenameNode(n, "renamed.mp3");
    EXPECT_EQ(t.GetNodePath(n), "/m/renamed.mp3");
    EXPECT_EQ(t.InsertFileNode(m, "renamed.mp3", Model("x"), false), n);
    // The old name f3.mp3 no longer finds the node, so filing it gives a different one.
    EXPECT_NE(t.InsertFileNode(m, "f3.mp3", Model("x"), false), n);
}

// A reading thread hands each name over with its hash: filed that way, a file
// meets the same nodes as when filed by name, in small folders (scanned) and
// large ones (indexed), renamed nodes included.
TEST(FolderTree, FilingWithTheNameHashFindsWhatFilingByNameFinds)
{
    // The cases use 5 and 40 files, so both small and large folders are filed.
    for (const int files : {5, 40}) {
        SCOPED_TRACE(files);
        TFolderTree t;
        TTreeNode* m = t.FindOrAddFolderNode(t.RootNode(), "/m");
        // "sub" is the first child, so file i sits at index i+1.
        TTreeNode* sub = t.FindOrAddFolderNode(m, "sub");
        const auto named = [&](const QString& name) {
            return t.InsertNamedFileNode(m, name, TFolderTree::NameHash(name), Model("x"), false);
        };
        for (int i = 0; i < files; ++i) ASSERT_NE(named(QString("f%1.mp3").arg(i)), nullptr);
        EXPECT_EQ(m->ChildCount(), files + 1);
        // f3.mp3 is at index 4 because "sub" occupies index 0.
        EXPECT_EQ(t.InsertFileNode(m, "f3.mp3", Model("x"), false), m->Child(4));
        EXPECT_EQ(named("f3.mp3"), m->Child(4));
        EXPECT_EQ(named("sub"), nullptr);   // a folder of that name
        EXPECT_EQ(sub->ChildCount(), 0);
        // n is f1.mp3, at index 2.
        TTreeNode* n = m->Child(2);
        t.RenameNode(n, "renamed.mp3");
        EXPECT_EQ(named("renamed.mp3"), n);
        EXPECT_NE(named("f1.mp3"), n);   // the old name is free again
        // The rename freed f1.mp3, so filing it added a second new node: files plus two children.
        EXPECT_EQ(m->ChildCount(), files + 2);
    }
}

// Files of one folder filed as a run end where filing them one by one puts
// them, with the same models kept or replaced; the new files of a folder
// that ends with a file are reported to the views as one run of rows.
TEST(FolderTree, FilingARunOfFilesGivesWhatFilingThemOneByOneGives)
{
    struct Run {
        int aboutToInsert = 0, inserted = 0, single = 0;
        int first = -1, last = -1;
    };
    // Counts run announcements, inserted runs and single-row announcements, and keeps the bounds
    // of the last announced run.
    struct Counter : TFolderTreeObserver {
        Run r;
        void NodeAboutToBeInserted(TTreeNode*, int) override { ++r.single; }
        void NodesAboutToBeInserted(TTreeNode*, int first, int last) override
        {
            ++r.aboutToInsert;
            r.first = first;
            r.last = last;
        }
        void NodesInserted(TTreeNode* parent, int first, int last) override
        {
            ++r.inserted;
            // The base class is still called, so its handling of the insert runs as usual.
            TFolderTreeObserver::NodesInserted(parent, first, last);
        }
    };
    struct File {
        const char* name;
        bool replace;
    };
    struct Case {
        const char* name;
        std::vector<const char*> before;   // "x/" a sub-folder, else a file
        std::vector<File> run;
        bool oneRun;   // reported as one run of rows
    };
    const Case cases[] = {
        {"appended after a file", {"a.mp3"}, {{"b.mp3", false}, {"c.flac", false}, {"d.m4a", false}}, true},
        {"a name filed already, replaced", {"a.mp3", "b.mp3"}, {{"c.mp3", true}, {"b.mp3", true}}, false},
        {"a name filed already, kept", {"a.mp3", "b.mp3"}, {{"b.mp3", false}, {"c.mp3", false}}, false},
        {"a name twice in the run", {"a.mp3"}, {{"b.mp3", false}, {"b.mp3", true}, {"c.mp3", false}}, false},
        {"the folder ends with a sub-folder", {"a.mp3", "z/"}, {{"b.mp3", false}, {"c.mp3", false}}, false},
        {"an empty folder", {}, {{"b.mp3", false}, {"c.mp3", false}}, false},
        {"a folder of the name", {"a.mp3", "k/"}, {{"k", false}, {"c.mp3", false}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFolderTree runTree, oneTree;
        Counter counter;
        runTree.AddObserver(&counter);
        std::vector<TTreeNode*> runNodes(c.run.size()), oneNodes(c.run.size());
        std::vector<const TTagList*> runModels, oneModels;
        // Both trees get the same /m folder and starting contents before any filing.
        for (TFolderTree* t : {&runTree, &oneTree}) {
            TTreeNode* m = t->FindOrAddFolderNode(t->RootNode(), "/m");
            for (const char* b : c.before) {
                const QString name = QString::fromLatin1(b);
                if (name.endsWith('/')) t->FindOrAddFolderNode(m, name.chopped(1));
                else t->InsertFileNode(m, name, Model("old " + name), false);
            }
        }
        // Reset so that the setup's insert notices are not counted.
        counter.r = {};
        std::vector<TFolderTree::TNamedFile> files;
        for (const File& f : c.run) {
            const QString name = QString::fromLatin1(f.name);
            files.push_back({name, TFolderTree::NameHash(name), Model("new " + name), f.replace});
            // Model pointers are taken before the models move into the tree, to check later
            // whether each node holds the model made for it.
            runModels.push_back(files.back().Model.get());
        }
        // The run is filed in one call under /m, the root's first child, and the node for each
        // entry goes into runNodes.
        runTree.InsertNamedFileNodes(runTree.RootNode()->Child(0), files, runNodes);
        TTreeNode* m = oneTree.RootNode()->Child(0);
        for (size_t i = 0; i < c.run.size(); ++i) {
            const QString name = QString::fromLatin1(c.run[i].name);
            auto model = Model("new " + name);
            oneModels.push_back(model.get());
            // The reference tree files the same names one by one, with the same replace flags.
            oneNodes[i] = oneTree.InsertNamedFileNode(m, name, TFolderTree::NameHash(name), std::move(model),
                                                      c.run[i].replace);
        }
        EXPECT_EQ(Dump(runTree.RootNode()), Dump(oneTree.RootNode()));
        EXPECT_EQ(runTree.FileCount(), oneTree.FileCount());
        for (size_t i = 0; i < c.run.size(); ++i) {
            // A name refused one way, such as the folder name "k", must be refused the other way
            // too.
            ASSERT_EQ(runNodes[i] == nullptr, oneNodes[i] == nullptr) << i;
            if (!runNodes[i]) continue;
            EXPECT_EQ(runNodes[i]->Index(), oneNodes[i]->Index()) << i;
            EXPECT_EQ(runNodes[i]->Data()->FileName, oneNodes[i]->Data()->FileName) << i;
            // Compares whether each node holds its own new model, not the pointers, since the two
            // trees own different models.
            EXPECT_EQ(runNodes[i]->Data() == runModels[i], oneNodes[i]->Data() == oneModels[i]) << i;
            EXPECT_EQ(runTree.Find(runNodes[i]->Handle()), runNodes[i]) << i;
        }
        // Only the append-after-a-file case is one run: rows 1 to 3 after a.mp3, announced once
        // with no single-row notice.
        if (c.oneRun) {
            EXPECT_EQ(counter.r.aboutToInsert, 1);
            EXPECT_EQ(counter.r.inserted, 1);
            EXPECT_EQ(counter.r.single, 0);
            EXPECT_EQ(counter.r.first, 1);
            EXPECT_EQ(counter.r.last, int(c.run.size()));
        } else {
            // Other cases must not announce a run; how they report their rows is not checked.
            EXPECT_EQ(counter.r.aboutToInsert, 0);
        }
        runTree.RemoveObserver(&counter);
    }
}
