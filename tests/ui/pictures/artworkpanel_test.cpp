// The artwork panel over real files in the main window: pictures read for the
// current row, the scroll bar and hint, the commands that reorder, delete and
// add pictures, checked with mutagen and with the decoded audio unchanged.
#include "controls/vkstrgrid.h"
#include "model/pictures.h"
#include "model/taglist.h"
#include "ui/files/filebrowser.h"
#include "ui/pictures/artworkpanel.h"
#include "ui/pictures/panelenv.h"
#include "ui/support/formmainenv.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(ArtworkPanel, ShowsTheCurrentFilesPicturesWithTheirHint)
{
    PanelEnv e;
    e.Open("id3v23.mp3", "a.mp3");
    e.Open("tagged.m4a", "b.m4a");
    e.Show();
    e.Current(1);
    ASSERT_EQ(e.panel->PictureList.size(), 1);
    EXPECT_FALSE(e.form->Panes.ScrollBarPic->isVisible());
    const TPictureListItem& item = e.panel->PictureList[0];
    EXPECT_EQ(e.form->Panes.Image1->toolTip(),
              QString("(1/1)  image/png,\n%1 bytes,\n%2(W) x %3(H),\nCover (front)")
                  .arg(item.ByteSize).arg(item.Picture.width()).arg(item.Picture.height()));
    EXPECT_FALSE(e.form->Panes.Image1->pixmap().isNull());

    e.Current(2);
    ASSERT_EQ(e.panel->PictureList.size(), 1);
    EXPECT_TRUE(e.form->Panes.Image1->toolTip().startsWith("(1/1)  image/jpeg,\n"));
    EXPECT_TRUE(e.form->Panes.Image1->toolTip().endsWith("\nOther"));
}

TEST(ArtworkPanel, RowsPassedWithTheKeysEndOnThePicturesOfTheRowTheyStopOn)
{
    // The keys move the current row faster than its pictures are read: the
    // panel ends with the pictures of the row the keys stopped on, whichever
    // read was under way as they moved.
    PanelEnv e;
    e.Open("id3v23.mp3", "a.mp3");   // a PNG, front cover
    e.Open("tagged.m4a", "b.m4a");   // a JPEG, "Other"
    e.Open("id3v23.mp3", "c.mp3");
    e.Show();
    e.Current(1);
    TVkStrGrid* g = &e.table->Grid();
    g->setFocus();
    const auto stoppedOn = [&](int row, const char* hintStart) {
        ASSERT_TRUE(PanelEnv::WaitUntil([&] { return !e.panel->Loading(); }));
        EXPECT_EQ(g->Row(), row);
        EXPECT_EQ(e.panel->CurrentFile(), e.nodes[row - 1]->Handle());
        ASSERT_EQ(e.panel->PictureList.size(), 1);
        EXPECT_TRUE(e.form->Panes.Image1->toolTip().startsWith(hintStart)) << qPrintable(e.form->Panes.Image1->toolTip());
    };
    QTest::keyClick(g, Qt::Key_Down);
    QTest::keyClick(g, Qt::Key_Down);
    stoppedOn(3, "(1/1)  image/png,\n");
    QTest::keyClick(g, Qt::Key_Up);
    QTest::keyClick(g, Qt::Key_Up);
    QTest::keyClick(g, Qt::Key_Down);
    stoppedOn(2, "(1/1)  image/jpeg,\n");
    // The window closes with a read asked for and not yet made.
    QTest::keyClick(g, Qt::Key_Down);
}

TEST(ArtworkPanel, PicturesAreReorderedDeletedAndAddedInEveryFormat)
{
    for (const char* fixture : {"id3v23.mp3", "tagged.flac", "tagged.m4a"}) {
        PanelEnv e;
        const QString name = QString("x.") + QString(fixture).section('.', 1);
        TTreeNode* node = e.Open(fixture, name);
        const QString path = e.dir.filePath(name);
        const QString audio = DecodedAudioMd5(path);
        ASSERT_TRUE(node->Data()->ChangePicture(FixturePath("cover.jpg"), 4, "Cover (back)", -1));
        ASSERT_TRUE(e.WaitWritten(node));
        ASSERT_TRUE(node->Data()->ChangePicture(FixturePath("cover.png"), 5, "Leaflet page", -1));
        ASSERT_TRUE(e.WaitWritten(node));
        e.Show();
        e.Current(1);
        ASSERT_EQ(e.panel->PictureList.size(), 3) << fixture;
        const QString before = PanelEnv::MutagenPictures(path);
        const QStringList parts = before.split(',');
        QScrollBar* bar = e.form->Panes.ScrollBarPic;
        EXPECT_TRUE(bar->isVisibleTo(e.form));

        // At the first picture: forward is disabled, backward moves it to position 1.
        bar->setValue(0);
        e.panel->PopupMenuPicPopup();
        EXPECT_FALSE(e.form->Action("ActionPicFwd")->isEnabled());
        EXPECT_TRUE(e.form->Action("ActionPicBwd")->isEnabled());
        e.form->Action("ActionPicBwd")->trigger();
        ASSERT_TRUE(e.WaitWritten(node));
        EXPECT_EQ(bar->value(), 1);
        const QString moved = PanelEnv::MutagenPictures(path);
        EXPECT_EQ(moved.split(',').size(), 3) << fixture;
        EXPECT_EQ(moved.split(',')[0].section(':', 2), parts[1].section(':', 2)) << fixture;
        EXPECT_EQ(moved.split(',')[1].section(':', 2), parts[0].section(':', 2)) << fixture;

        // Deleting the last picture while it is shown: the new last one is shown.
        bar->setValue(2);
        e.form->Action("ActionPicDelete")->trigger();
        ASSERT_TRUE(e.WaitWritten(node));
        EXPECT_EQ(e.panel->PictureList.size(), 2);
        EXPECT_EQ(bar->value(), 1);
        EXPECT_TRUE(e.form->Panes.Image1->toolTip().startsWith("(2/2)"));
        EXPECT_EQ(PanelEnv::MutagenPictures(path).split(',').size(), 2) << fixture;

        // Add through the picture dialog's result: shown as the last picture once the file holds it.
        const QString prepared = e.env.Path("prepared.png");
        QFile::copy(FixturePath("cover.png"), prepared);
        e.panel->PictureDialog = [&](const TPictureDialogRequest& r) {
            EXPECT_TRUE(r.Caption.endsWith(name));
            return TPictureDialogResult{1, 0, 8, "Artist/performer", prepared};
        };
        ASSERT_TRUE(e.panel->ModifyEmbeddedPictures(QImage(FixturePath("cover.png"))));
        EXPECT_TRUE(PanelEnv::WaitUntil([&] { return e.form->Panes.Image1->toolTip().startsWith("(3/3)  image/png"); }))
            << fixture << " " << e.form->Panes.Image1->toolTip().toStdString();
        ASSERT_TRUE(PanelEnv::WaitUntil([&] { return PanelEnv::MutagenPictures(path).split(',').size() == 3; }))
            << fixture << " " << PanelEnv::MutagenPictures(path).toStdString() << " w " << node->Data()->IsBeingWritten();
        ASSERT_TRUE(e.WaitWritten(node));

        // Delete all, confirmed.
        e.env.Answer(mrYes);
        e.form->Action("ActionPicDeleteAll")->trigger();
        ASSERT_TRUE(PanelEnv::WaitUntil([&] { return PanelEnv::MutagenPictures(path).isEmpty(); }))
            << fixture << " " << PanelEnv::MutagenPictures(path).toStdString() << " asked " << e.env.Asked.size();
        ASSERT_TRUE(e.WaitWritten(node));
        EXPECT_TRUE(e.panel->PictureList.isEmpty());
        EXPECT_EQ(node->Data()->Values("TIT2"), "Fixture Title") << fixture;
        EXPECT_EQ(DecodedAudioMd5(path), audio) << fixture;
    }
}

TEST(ArtworkPanel, AChangeOverManyFilesLeavesTheWindowWorking)
{
    PanelEnv e;
    for (int i = 0; i < 24; ++i) e.Open(i % 2 ? "tagged.flac" : "id3v23.mp3", QString("f%1.%2").arg(i).arg(i % 2 ? "flac" : "mp3"));
    e.Show();
    e.Current(1);
    e.table->SelectAll();
    const QString prepared = e.env.Path("prepared.jpg");
    QFile::copy(FixturePath("cover.jpg"), prepared);
    e.panel->PictureDialog = [&](const TPictureDialogRequest& r) {
        EXPECT_TRUE(r.Caption.endsWith(" ..."));
        return TPictureDialogResult{1, 2, 3, "Cover (front)", prepared};
    };
    ASSERT_TRUE(e.panel->ModifyEmbeddedPictures(QImage(FixturePath("cover.jpg"))));
    // The files change one after another while the window keeps handling its
    // events: the loop sees their count grow in several steps, never all at once.
    int steps = 0, last = -1;
    auto withTwo = [&] {
        int n = 0;
        for (TTreeNode* node : e.nodes) {
            QList<TPictureListItem> pics;
            TTagList probe;
            probe.FileName = node->Data()->FileName;
            probe.Kind = node->Data()->Kind;
            probe.GetPictures(pics);
            n += pics.size() == 2 ? 1 : 0;
        }
        if (n != last) ++steps, last = n;
        return n;
    };
    EXPECT_TRUE(PanelEnv::WaitUntil([&] { return withTwo() == 24; })) << last;
    for (TTreeNode* node : e.nodes) ASSERT_TRUE(e.WaitWritten(node));
    EXPECT_GT(steps, 2);
    for (TTreeNode* node : e.nodes) {
        const QString pictures = PanelEnv::MutagenPictures(node->Data()->FileName);
        EXPECT_TRUE(pictures.endsWith(QString("image/jpeg:3:%1").arg(QFileInfo(prepared).size())))
            << pictures.toStdString();
    }
}

} // namespace
