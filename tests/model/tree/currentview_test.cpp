/*
 * Tests the current view over a folder tree. A selection of nodes becomes a base list of files,
 * and each change reports whether it was accepted, whether the base changed and which nodes to
 * undo to. A stale mark set while reading lets a click rebuild the view, and removing nodes prunes
 * it. It also checks the folder history and the open-files filter built from extension lines. The
 * fixture files three tracks under /music, two in an album folder and one loose.
 */
#include "model/taglist.h"
#include "model/tree/currentview.h"
#include "model/tree/folderhistory.h"

#include <gtest/gtest.h>

namespace {

// The view is declared after the tree, so it is built after it and destroyed before it.
struct Fixture {
    TFolderTree tree;
    TCurrentView view{tree};
    TTreeNode* music;
    TTreeNode* album;
    TTreeNode* a1;
    TTreeNode* a2;
    TTreeNode* loose;

    Fixture()
    {
        music = tree.FindOrAddFolderNode(tree.RootNode(), "/music");
        a1 = add(music, "album/1.mp3");
        a2 = add(music, "album/2.mp3");
        loose = add(music, "loose.mp3");
        // Filing "album/1.mp3" creates the album folder, so it is reached through the file's
        // parent.
        album = a1->Parent();
    }
    TTreeNode* add(TTreeNode* folder, const QString& rel)
    {
        auto m = std::make_unique<TTagList>();
        // The model's file name is the full path, matching where the node is filed.
        m->FileName = tree.GetNodePath(folder) + "/" + rel;
        return tree.InsertFileNode(folder, rel, std::move(m), false);
    }
    // Resolve turns the base list's entries into node pointers so they compare with the fixture's
    // nodes.
    QList<TTreeNode*> base() const { return view.Resolve(view.BaseFileList()); }
};

} // namespace

TEST(CurrentView, SelectionBuildsTheBaseListAndReportsWhatChanged)
{
    Fixture f;
    auto c = f.view.SelectionChanged({f.music}, false);
    EXPECT_TRUE(c.BaseChanged);
    EXPECT_TRUE(c.UndoNodes.isEmpty()) << "no undo item for the first selection";
    EXPECT_EQ(f.base(), (QList<TTreeNode*>{f.a1, f.a2, f.loose}));

    // A file inside the selected folder, added with Ctrl: the top selection is unchanged.
    c = f.view.SelectionChanged({f.music, f.a1}, false);
    EXPECT_FALSE(c.Accepted);

    c = f.view.SelectionChanged({f.loose, f.album}, false);
    EXPECT_TRUE(c.BaseChanged);
    // Replacing the selection records the previous top node, /music, as the undo item.
    EXPECT_EQ(c.UndoNodes, QList<TNodeHandle>{f.music->Handle()});
    // The base list follows the order of the selected nodes: the loose file first, then the
    // album's files.
    EXPECT_EQ(f.base(), (QList<TTreeNode*>{f.loose, f.a1, f.a2}));

    // Nothing selected: the view stays.
    c = f.view.SelectionChanged({}, false);
    EXPECT_FALSE(c.Accepted);
    EXPECT_EQ(f.base().size(), 3);
}

TEST(CurrentView, EqualBaseListKeepsTheOldTopNodes)
{
    TFolderTree tree;
    TCurrentView view(tree);
    TTreeNode* top = tree.FindOrAddFolderNode(tree.RootNode(), "/m");
    auto model = std::make_unique<TTagList>();
    TTreeNode* file = tree.InsertFileNode(top, "only/x.mp3", std::move(model), false);
    view.SelectionChanged({file->Parent()}, false);
    // Selecting the parent yields the same single file. The change is accepted, the base is
    // unchanged, and the "only" folder stays the selected top node.
    const auto c = view.SelectionChanged({top}, false);
    EXPECT_TRUE(c.Accepted);
    EXPECT_FALSE(c.BaseChanged);
    EXPECT_EQ(view.SelectedTopNodes(), QList<TNodeHandle>{file->Parent()->Handle()});
}

TEST(CurrentView, StaleViewIsRebuiltByAClickAfterReading)
{
    Fixture f;
    // With true the tree's StaleViewMark is left at 1.
    f.view.SelectionChanged({f.album}, true);
    EXPECT_EQ(f.tree.StaleViewMark, 1);
    // A file filed after the selection is not in the base list until the view is rebuilt.
    TTreeNode* late = f.add(f.music, "album/3.mp3");
    // Without the mark a click does nothing; with it the same selection is taken anew.
    f.view.ReadingEnded();
    // After ReadingEnded, a click on the unchanged selection rebuilds the base, now including the
    // late file, and clears the mark.
    const auto c = f.view.TreeClicked({f.album}, false);
    EXPECT_TRUE(c.BaseChanged);
    EXPECT_EQ(f.base(), (QList<TTreeNode*>{f.a1, f.a2, late}));
    EXPECT_EQ(f.tree.StaleViewMark, 0);
    EXPECT_FALSE(f.view.TreeClicked({f.album}, false).Accepted);
}

TEST(CurrentView, RemovedNodesLeaveTheViewAndTargets)
{
    Fixture f;
    f.view.SelectionChanged({f.album, f.loose}, false);
    // Only a2 is marked edited, so collecting with true returns just that node.
    f.a2->Data()->SetEditFlag(TagEdited);
    QList<TTreeNode*> targets;
    EXPECT_TRUE(f.view.CollectTargetNodes(targets, true));
    EXPECT_EQ(targets, QList<TTreeNode*>{f.a2});

    // Removing the album through the tree also updates the view: its top nodes, base list and
    // targets lose the album without any call on the view.
    f.tree.RemoveNodeTree(f.album, false, true);
    EXPECT_EQ(f.view.SelectedTopNodes(), QList<TNodeHandle>{f.loose->Handle()});
    EXPECT_EQ(f.base(), QList<TTreeNode*>{f.loose});
    // The stored base list shrinks as well, so no entries remain that would resolve to nothing.
    EXPECT_EQ(f.view.BaseFileList().size(), 1);
    // No edited node remains, so collecting finds none.
    EXPECT_FALSE(f.view.CollectTargetNodes(targets, true));
}

TEST(FolderHistory, MostRecentFirstSixteenAtMostExactNames)
{
    TFolderHistory h;
    // Seventeen adds into a list of at most sixteen drop the oldest, /f0.
    for (int i = 0; i < 17; ++i) h.Add(QString("/f%1").arg(i));
    EXPECT_EQ(h.Count(), 16);
    EXPECT_EQ(h[0], "/f16");
    EXPECT_EQ(h[15], "/f1");
    h.Add("/f11");   // entry 5 moves to the front, 0..4 move down
    EXPECT_EQ(h.Items().mid(0, 7), (QStringList{"/f11", "/f16", "/f15", "/f14", "/f13", "/f12", "/f10"}));
    h.Add("/F11");   // another folder on a case-sensitive file system
    EXPECT_EQ(h[0], "/F11");
    EXPECT_EQ(h[1], "/f11");
    // Names not in the list, such as /nothing, are ignored.
    h.RemoveEntries({"/f16", "/f12", "/nothing"});
    EXPECT_EQ(h.Items().mid(0, 5), (QStringList{"/F11", "/f11", "/f15", "/f14", "/f13"}));
}

TEST(OpenFilesFilter, PatternsPerLineAndTheWholeFilter)
{
    const struct {
        const char* line;
        const char* patterns;
    } lines[] = {
        {".ogg", "*.ogg"}, {"ape|.wv", "*.ape;*.wv"}, {"|mp3", "*.;*.mp3"},
        {"a|b|b", "*.a;*.b"}, {"  flac|fla ", "*.flac;*.fla"}, {"   ", ""}, {"m4?", "*.m4?"},
    };
    // Each item becomes "*." plus the item, joined with ";". Surrounding spaces are trimmed and
    // duplicates dropped, an empty item gives "*.", and a blank line gives nothing.
    for (const auto& l : lines) EXPECT_EQ(ExtensionLinePatterns(l.line), QString::fromUtf8(l.patterns)) << l.line;

    // The filter starts with the given title and every pattern together. Then comes one pair of
    // identical pattern texts for each non-blank line, all joined by "|".
    EXPECT_EQ(BuildOpenFilesFilter({"mp3", "mp4", "", "m4?", "flac|fla", "cue"}, QString::fromUtf8("対応するファイル")),
              QString::fromUtf8("対応するファイル|*.mp3;*.mp4;*.m4?;*.flac;*.fla;*.cue|*.mp3|*.mp3|*.mp4|*.mp4|"
                                "*.m4?|*.m4?|*.flac;*.fla|*.flac;*.fla|*.cue|*.cue"));
}
