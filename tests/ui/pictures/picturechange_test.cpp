// Adding and replacing pictures through the picture dialog's result: which
// files change for each target set, that the table's selection is left as the
// user made it, that the panel shows what the file holds once it is written,
// and that a file that could not be changed is reported.
#include "ui/pictures/panelenv.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

int PictureCount(const QString& path)
{
    const QString pictures = PanelEnv::MutagenPictures(path);
    return pictures.isEmpty() ? 0 : int(pictures.split(',').size());
}

TEST(PictureChange, EachTargetSetChangesItsFilesAndLeavesTheSelectionAlone)
{
    struct Case {
        const char* label;
        int target;                // 0 current, 1 album run, 2 selected files
        int current;               // the current row
        QList<int> selected;       // rows selected besides (empty: only the current cell)
        QList<int> changed;        // rows whose file gets the picture
    };
    const QList<Case> cases = {
        {"current file only", 0, 2, {1, 2, 3}, {2}},
        {"album run of one selected row", 1, 1, {}, {1, 2, 3}},
        {"selected rows without the current one", 2, 1, {2, 3}, {2, 3}},
        {"selected rows with the current one", 2, 3, {1, 3}, {1, 3}},
        {"nothing but the current cell", 2, 2, {}, {2}},
    };
    for (const Case& c : cases) {
        PanelEnv e;
        for (int i = 1; i <= 3; ++i) e.Open("id3v23.mp3", QString("f%1.mp3").arg(i));
        e.Show();
        e.Current(c.current);
        if (!c.selected.isEmpty()) e.form->Selection.SelRows = c.selected;
        const QList<int> selectedBefore = e.table->GetSelectedRows(false);
        const QString prepared = e.env.Path("prepared.png");
        QFile::copy(FixturePath("cover.png"), prepared);
        e.panel->PictureDialog = [&](const TPictureDialogRequest&) {
            return TPictureDialogResult{1, c.target, 4, "Cover (back)", prepared};
        };
        ASSERT_TRUE(e.panel->ModifyEmbeddedPictures(QImage(FixturePath("cover.png")))) << c.label;
        // The selection the user made is what later commands act on.
        EXPECT_EQ(e.table->GetSelectedRows(false), selectedBefore) << c.label;
        ASSERT_TRUE(PanelEnv::WaitUntil([&] {
            for (int row : c.changed)
                if (PictureCount(e.nodes[row - 1]->Data()->FileName) != 2) return false;
            return true;
        })) << c.label;
        for (TTreeNode* node : e.nodes) ASSERT_TRUE(e.WaitWritten(node)) << c.label;
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(PictureCount(e.nodes[row - 1]->Data()->FileName), c.changed.contains(row) ? 2 : 1)
                << c.label << " row " << row;
        EXPECT_TRUE(e.env.Asked.isEmpty()) << c.label;
    }
}

TEST(PictureChange, AnMp3WithoutATagGetsOneAndThePanelShowsThePictureOnceWritten)
{
    PanelEnv e;
    TTreeNode* node = e.Open("plain.mp3", "plain.mp3");
    const QString path = node->Data()->FileName;
    const QString audio = DecodedAudioMd5(path);
    e.Show();
    e.Current(1);
    ASSERT_TRUE(e.panel->PictureList.isEmpty());
    const QString prepared = e.env.Path("prepared.jpg");
    QFile::copy(FixturePath("cover.jpg"), prepared);
    e.panel->PictureDialog = [&](const TPictureDialogRequest&) {
        return TPictureDialogResult{1, 0, 3, "Cover (front)", prepared};
    };
    ASSERT_TRUE(e.panel->ModifyEmbeddedPictures(QImage(FixturePath("cover.jpg"))));
    ASSERT_TRUE(PanelEnv::WaitUntil([&] { return e.panel->PictureList.size() == 1 && !e.panel->Loading(); }));
    ASSERT_TRUE(e.WaitWritten(node));
    EXPECT_EQ(PanelEnv::MutagenPictures(path), QString("image/jpeg:3:%1").arg(QFileInfo(prepared).size()));
    EXPECT_EQ(DecodedAudioMd5(path), audio);
    EXPECT_TRUE(e.form->Panes.Image1->toolTip().startsWith("(1/1)  image/jpeg,\n"));
    EXPECT_TRUE(e.env.Asked.isEmpty());
}

TEST(PictureChange, FilesThatCannotBeChangedAreReportedAndNotShownAsChanged)
{
    PanelEnv e;
    TTreeNode* kept = e.Open("id3v23.mp3", "kept.mp3");
    TTreeNode* gone = e.Open("tagged.flac", "gone.flac");
    TTreeNode* changed = e.Open("id3v23.mp3", "changed.mp3");
    e.Show();
    e.Current(1);
    ASSERT_EQ(e.panel->PictureList.size(), 1);
    // The current file and another one vanish from the disk under the window.
    const QString keptBytes = e.dir.filePath("kept.keep");
    QFile::rename(kept->Data()->FileName, keptBytes);
    QFile::remove(gone->Data()->FileName);
    e.table->SelectAll();
    const QString prepared = e.env.Path("prepared.png");
    QFile::copy(FixturePath("cover.png"), prepared);
    e.panel->PictureDialog = [&](const TPictureDialogRequest&) {
        return TPictureDialogResult{1, 2, 4, "Cover (back)", prepared};
    };
    ASSERT_TRUE(e.panel->ModifyEmbeddedPictures(QImage(FixturePath("cover.png"))));
    ASSERT_TRUE(PanelEnv::WaitUntil([&] { return !e.env.Asked.isEmpty(); }));
    for (TTreeNode* node : e.nodes) ASSERT_TRUE(e.WaitWritten(node));
    ASSERT_EQ(e.env.Asked.size(), 1);
    const QString text = e.env.Asked[0].text;
    EXPECT_EQ(e.env.Asked[0].type, mtError);
    EXPECT_TRUE(text.contains("kept.mp3")) << text.toStdString();
    EXPECT_TRUE(text.contains("gone.flac")) << text.toStdString();
    EXPECT_FALSE(text.contains("changed.mp3")) << text.toStdString();
    EXPECT_EQ(PictureCount(changed->Data()->FileName), 2);
    // The panel never showed the picture the current file did not take.
    ASSERT_TRUE(PanelEnv::WaitUntil([&] { return !e.panel->Loading(); }));
    EXPECT_TRUE(e.panel->PictureList.size() <= 1);
    EXPECT_EQ(PictureCount(keptBytes), 1);
}

} // namespace
