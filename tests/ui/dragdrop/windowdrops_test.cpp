// Drops on the main window and dragging files out of it, driven with the
// events a drag delivers: folders and files from a file manager open, a
// picture dropped on a row goes to the picture commands (a linked one fetched
// on a worker), folder-tree nodes move among their siblings, and the table's
// and the tree's selected files leave as file URLs.
#include "net/http/loopbackserver.h"
#include "platform/thread.h"
#include "ui/dragdrop/picturedownload.h"
#include "ui/dragdrop/windowdrops.h"
#include "ui/files/foldertreemodel.h"
#include "ui/pictures/artworkpanel.h"
#include "ui/table/tabletestenv.h"

#include <QAction>
#include <QBuffer>
#include <QDialog>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// The events a drag brings to the window; each answers whether the window accepted it.
bool Enter(TFormMain& form, const QMimeData& data, QPoint pos)
{
    QDragEnterEvent e(pos, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &e);
    return e.isAccepted();
}
bool Move(TFormMain& form, const QMimeData& data, QPoint pos)
{
    QDragMoveEvent e(pos, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &e);
    return e.isAccepted();
}
bool Drop(TFormMain& form, const QMimeData& data, QPoint pos)
{
    QDropEvent e(QPointF(pos), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &e);
    return e.isAccepted();
}

// What a file manager puts into a drag of these paths.
std::unique_ptr<QMimeData> FileManagerDrag(const QStringList& paths)
{
    QByteArray list;
    for (const QString& p : paths) list += QUrl::fromLocalFile(p).toEncoded() + "\r\n";
    auto data = std::make_unique<QMimeData>();
    data->setData("text/uri-list", list);
    data->setData("text/plain", paths.join('\n').toUtf8());
    return data;
}

QByteArray Png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray MozUrl(const QString& text)
{
    QByteArray block;
    for (QChar c : text) block.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return block;
}

// The main window over made-up files, with the picture dialog replaced by a
// recorder that cancels.
struct DropEnv : TableEnv {
    TWindowDrops* drops = nullptr;
    QList<TPictureDialogRequest> dialogs;
    DropEnv()
    {
        drops = TWindowDrops::Of(*form);
        TArtworkPanel::Of(*form)->PictureDialog = [this](const TPictureDialogRequest& r) {
            dialogs << r;
            return TPictureDialogResult{};
        };
        AddFile("a.mp3", {"TIT2=One"});
        AddFile("b.mp3", {"TIT2=Two"});
        AddFile("c.mp3", {"TIT2=Three"});
        Show();
    }
    QPoint Cell(int col, int row) const { return grid->viewport()->mapTo(form, CellCenter(col, row)); }
    QPoint TreePoint(const TTreeNode* node) const
    {
        QTreeView* view = form->Panes.JvTreeView1;
        const QModelIndex i = FileBrowserOf(*form)->Model()->IndexOf(node);
        view->scrollTo(i);
        return view->viewport()->mapTo(form, view->visualRect(i).center());
    }
};

} // namespace

TEST(WindowDrops, FoldersAndFilesFromAFileManagerOpen)
{
    QTemporaryDir dir;
    const QString album = dir.filePath("album");
    QDir().mkpath(album + "/cd2");
    QFile::copy(FixturePath("id3v23.mp3"), album + "/one.mp3");
    QFile::copy(FixturePath("tagged.flac"), album + "/cd2/two.flac");
    QFile::copy(FixturePath("tagged.m4a"), dir.filePath("single.m4a"));
    WriteAll(dir.filePath("notes.txt"), "words");

    FormMainEnv env;
    TFormMain& form = env.Create();
    TFileBrowser* files = FileBrowserOf(form);
    const QPoint pos(form.width() / 2, form.height() / 2);

    // Nothing in a drop of a text file survives the filter: refused, nothing opens.
    auto text = FileManagerDrag({dir.filePath("notes.txt")});
    EXPECT_FALSE(Enter(form, *text, pos));
    EXPECT_FALSE(Drop(form, *text, pos));

    auto drag = FileManagerDrag({album, dir.filePath("single.m4a"), dir.filePath("notes.txt")});
    ASSERT_TRUE(Enter(form, *drag, pos));
    EXPECT_TRUE(Move(form, *drag, pos));
    EXPECT_TRUE(Drop(form, *drag, pos));
    ASSERT_TRUE(PumpUntil([&] { return !files->Opening().IsReading() && form.Workers.ReadThread == nullptr; }));
    QList<TTreeNode*> nodes;
    files->Tree().CollectChildFileNodes(files->Tree().RootNode(), nodes);
    QStringList opened;
    for (TTreeNode* n : nodes) opened << files->Tree().GetNodePath(n);
    opened.sort();
    EXPECT_EQ(opened, QStringList({album + "/cd2/two.flac", album + "/one.mp3", dir.filePath("single.m4a")}));
}

TEST(WindowDrops, APictureDroppedOnARowGoesToThatRowsFile)
{
    DropEnv t;
    QTemporaryDir dir;
    QFile::copy(FixturePath("cover.png"), dir.filePath("cover.png"));
    QFile::copy(FixturePath("id3v23.mp3"), dir.filePath("new.mp3"));
    const QSize coverSize = QImage(FixturePath("cover.png")).size();
    QAction* show = t.form->Action("ActionShowPicture");
    show->setChecked(false);
    t.form->ActionShowPictureExecute(show);
    ASSERT_FALSE(t.form->Panes.JvPanelPicture->isVisibleTo(t.form));

    // A picture file and an audio file dragged from a file manager.
    auto drag = FileManagerDrag({dir.filePath("new.mp3"), dir.filePath("cover.png")});
    ASSERT_TRUE(Enter(*t.form, *drag, t.Cell(3, 1)));
    EXPECT_TRUE(t.drops->PictureDrag);
    EXPECT_TRUE(show->isChecked());   // the artwork panel unfolds to show where the picture goes
    EXPECT_TRUE(t.form->Panes.JvPanelPicture->isVisibleTo(t.form));

    // The row under the pointer becomes current as the drag passes.
    EXPECT_TRUE(Move(*t.form, *drag, t.Cell(3, 2)));
    EXPECT_EQ(t.grid->Row(), 2);
    EXPECT_TRUE(Move(*t.form, *drag, t.Cell(2, 3)));
    EXPECT_EQ(t.grid->Row(), 3);
    EXPECT_TRUE(Drop(*t.form, *drag, t.Cell(2, 3)));
    EXPECT_TRUE(t.dialogs.isEmpty());   // the dialog shows a moment after the drop, not inside it
    ASSERT_TRUE(PumpUntil([&] { return !t.dialogs.isEmpty(); }));
    EXPECT_EQ(t.dialogs[0].Source.size(), coverSize);
    EXPECT_TRUE(t.dialogs[0].Caption.endsWith("c.mp3")) << t.dialogs[0].Caption.toStdString();
    // The audio file of the drop is not opened.
    EXPECT_EQ(t.tree->RootNode()->ChildCount(), 1);

    // Picture data alone, as a program that copies pictures offers it.
    QMimeData data;
    data.setData("image/png", Png(40, 30));
    ASSERT_TRUE(Enter(*t.form, data, t.Cell(3, 1)));
    EXPECT_TRUE(Move(*t.form, data, t.Cell(3, 1)));
    EXPECT_TRUE(Drop(*t.form, data, t.Cell(3, 1)));
    ASSERT_TRUE(PumpUntil([&] { return t.dialogs.size() == 2; }));
    EXPECT_EQ(t.dialogs[1].Source.size(), QSize(40, 30));
    EXPECT_TRUE(t.dialogs[1].Caption.endsWith("a.mp3"));
}

TEST(WindowDrops, APictureDragOffTheRowsBringsBackTheViewItStartedFrom)
{
    DropEnv t;
    t.table->SelectCellRange(2, 3, 1, 1);
    t.grid->SetRow(1);
    const TGridRect started = t.grid->Selection();
    QMimeData data;
    data.setData("image/png", Png(8, 8));
    ASSERT_TRUE(Enter(*t.form, data, t.Cell(3, 1)));
    Move(*t.form, data, t.Cell(3, 3));
    EXPECT_EQ(t.grid->Row(), 3);
    // Over the folder tree: the row and the selection of the start come back.
    const QPoint tree = t.form->Panes.JvTreeView1->mapTo(t.form, QPoint(5, 5));
    Move(*t.form, data, tree);
    EXPECT_EQ(t.grid->Row(), 1);
    EXPECT_EQ(t.grid->Selection().Top, started.Top);
    EXPECT_EQ(t.grid->Selection().Bottom, started.Bottom);
    // Leaving the window from a row leaves that row current.
    Move(*t.form, data, t.Cell(3, 2));
    QDragLeaveEvent leave;
    QApplication::sendEvent(t.form, &leave);
    EXPECT_EQ(t.grid->Row(), 2);
}

TEST(WindowDrops, DropsTheWindowRefuses)
{
    DropEnv t;
    QMimeData picture;
    picture.setData("image/png", Png(8, 8));
    const QPoint row = t.Cell(3, 1);

    // The table's own files coming back, after a picture drag that left its mark:
    // refused, and the rows do not follow the pointer.
    ASSERT_TRUE(Enter(*t.form, picture, row));
    EXPECT_TRUE(t.drops->PictureDrag);
    t.form->DragSource = t.grid;
    EXPECT_FALSE(Enter(*t.form, picture, row));
    EXPECT_FALSE(t.drops->PictureDrag);
    EXPECT_FALSE(Move(*t.form, picture, t.Cell(3, 3)));
    t.drops->JvDropTarget1DragOver(t.Cell(3, 3));
    EXPECT_EQ(t.grid->Row(), 1);
    EXPECT_FALSE(Drop(*t.form, picture, row));
    t.form->DragSource = nullptr;

    // While a modal window (the picture dialog) is open.
    {
        QDialog dialog(t.form);
        dialog.setModal(true);
        dialog.show();
        QApplication::processEvents();
        EXPECT_FALSE(Enter(*t.form, picture, row));
    }
    // A picture on a table without files: there is no row to take it.
    t.table->ShowFileList({}, false, true);
    EXPECT_EQ(t.drops->DropMode(), DropPaths);
    EXPECT_FALSE(Enter(*t.form, picture, row));
    EXPECT_FALSE(t.drops->PictureDrag);
    // Plain text offers nothing.
    QMimeData text;
    text.setText("hello");
    EXPECT_FALSE(Enter(*t.form, text, row));
    PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(t.dialogs.isEmpty());
}

TEST(WindowDrops, ALinkedPictureIsFetchedOnAWorkerAndThePicturesDataStandsIn)
{
    DropEnv t;
    const QByteArray served = Png(50, 20);
    const QPoint row = t.Cell(3, 1);
    auto browserDrag = [&](const QString& link) {
        auto data = std::make_unique<QMimeData>();
        data->setData("text/x-moz-url", MozUrl(link + "\nCover"));
        data->setData("text/html", ("<img src=\"" + link + "\">").toUtf8());
        data->setData("image/png", Png(7, 7));   // the browser's own copy of the pixels
        return data;
    };
    auto dropAndWait = [&](const QMimeData& data) {
        const int before = int(t.dialogs.size());
        EXPECT_TRUE(Enter(*t.form, data, row));
        EXPECT_TRUE(Drop(*t.form, data, row));
        EXPECT_TRUE(PumpUntil([&] { return t.dialogs.size() > before; }));
        return t.dialogs.isEmpty() ? QSize() : t.dialogs.last().Source.size();
    };

    {   // The server has the picture: the fetched one wins.
        LoopbackServer server({"HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n\r\n" + served});
        auto data = browserDrag(server.Url("/art/cover.png"));
        EXPECT_EQ(dropAndWait(*data), QSize(50, 20));
        EXPECT_TRUE(server.Request().startsWith("GET /art/cover.png HTTP/1.0\r\n"));
        EXPECT_FALSE(t.drops->Downloading());
    }
    {   // The window goes on working while the server is silent; the time-out ends the wait.
        LoopbackServer server({}, true);
        t.drops->DownloadLimits.ReadTimeoutMs = 300;
        auto data = browserDrag(server.Url("/slow.png"));
        EXPECT_TRUE(Enter(*t.form, *data, row));
        EXPECT_TRUE(Drop(*t.form, *data, row));
        EXPECT_TRUE(t.drops->Downloading());
        ASSERT_TRUE(PumpUntil([&] { return !t.drops->Downloading(); }));
        ASSERT_TRUE(PumpUntil([&] { return t.dialogs.size() == 2; }));
        EXPECT_EQ(t.dialogs.last().Source.size(), QSize(7, 7));
    }
    for (const QByteArray& answer : {QByteArray("HTTP/1.0 404 Not Found\r\n\r\n<html>gone</html>"),
                                     QByteArray("HTTP/1.0 200 OK\r\n\r\n<html>an error page</html>")}) {
        LoopbackServer server({answer});
        auto data = browserDrag(server.Url("/cover.png"));
        EXPECT_EQ(dropAndWait(*data), QSize(7, 7)) << answer.constData();
    }
    // An https link is never fetched as plain HTTP: the picture data is taken at once.
    auto secure = browserDrag("https://example.com/cover.png");
    EXPECT_EQ(dropAndWait(*secure), QSize(7, 7));
}

TEST(PictureDownload, StoppingTheWorkersEndsAFetchFromASilentServer)
{
    // Closing the window stops every worker; a fetch must not hold it for the time-outs.
    LoopbackServer server({}, true);
    THttpLimits http;
    http.ReadTimeoutMs = 60000;
    http.TotalTimeoutMs = 60000;
    bool reported = false;
    StartPictureDownload(server.Url("/slow.png"), http, TDropLimits(), [&](const QImage&) { reported = true; });
    QThread::msleep(100);
    QElapsedTimer clock;
    clock.start();
    StopAllThreads();
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(RunningThreadCount(), 0);
    EXPECT_FALSE(reported);   // a stopped fetch reports nothing
}

TEST(WindowDrops, TheTablesSelectedFilesLeaveAsFileUrls)
{
    DropEnv t;
    QList<QUrl> carried;
    QWidget* sourceDuringDrag = nullptr;
    t.drops->RunDrag = [&](QWidget* source, QMimeData* data) {
        carried = data->urls();
        sourceDuringDrag = t.form->DragSource;
        // The window refuses its own files while they are dragged over it.
        EXPECT_FALSE(Enter(*t.form, *data, t.Cell(3, 3)));
        delete data;
        EXPECT_EQ(source, t.grid);
    };
    t.table->SelectCellRange(-1, -1, 2, 3);
    QWidget* vp = t.grid->viewport();
    auto mouse = [&](QEvent::Type type, QPoint pos, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)), b, held, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    // A press in the status column of a selected row, then a move beyond the drag distance.
    const QPoint from = t.CellCenter(0, 2);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, from + QPoint(0, QApplication::startDragDistance() + 5), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(carried, QList<QUrl>({QUrl("file:///music/b.mp3"), QUrl("file:///music/c.mp3")}));
    EXPECT_EQ(sourceDuringDrag, t.grid);
    EXPECT_EQ(t.form->DragSource, nullptr);   // emptied when the drag has ended

    // Paths outside ASCII and with blanks travel unchanged.
    std::unique_ptr<QMimeData> data(FileDragMimeData({"/音楽/a b#1.flac"}));
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls()[0].toLocalFile(), "/音楽/a b#1.flac");
    EXPECT_EQ(data->data("text/uri-list").trimmed(), "file:///%E9%9F%B3%E6%A5%BD/a%20b%231.flac");
}

TEST(WindowDrops, TreeNodesDragOutAndMoveInFrontOfASibling)
{
    QTemporaryDir dir;
    for (const char* name : {"a/one.mp3", "b/two.mp3", "c/three.mp3"}) CopyFixtureTo("id3v23.mp3", dir.filePath(name));
    FormMainEnv env;
    TFormMain& form = env.Create();
    form.resize(1000, 700);
    TFileBrowser* files = FileBrowserOf(form);
    for (const char* folder : {"a", "b", "c"}) files->AddPaths({dir.filePath(folder)}, false);
    ASSERT_TRUE(PumpUntil([&] { return !files->Opening().IsReading() && form.Workers.ReadThread == nullptr; }));
    TTreeNode* root = files->Tree().RootNode();
    ASSERT_EQ(root->ChildCount(), 3);
    auto topTexts = [&] {
        QStringList out;
        for (int i = 0; i < root->ChildCount(); ++i) out << QFileInfo(root->Child(i)->Text).fileName();
        return out;
    };
    ASSERT_EQ(topTexts(), QStringList({"a", "b", "c"}));

    QTreeView* view = form.Panes.JvTreeView1;
    TFolderTreeModel* model = files->Model();
    auto at = [&](TTreeNode* n) {
        view->scrollTo(model->IndexOf(n));
        return view->visualRect(model->IndexOf(n)).center();
    };
    auto mouse = [&](QEvent::Type type, QPoint pos, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(pos), QPointF(view->viewport()->mapToGlobal(pos)), b, held, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    };
    TTreeNode* c = root->Child(2);
    TTreeNode* a = root->Child(0);
    QList<QUrl> carried;
    auto drops = TWindowDrops::Of(form);
    drops->RunDrag = [&](QWidget* source, QMimeData* data) {
        carried = data->urls();
        EXPECT_EQ(source, view);
        // Dropped on our own window: over a sibling it moves in front of it.
        const QPoint target = view->viewport()->mapTo(&form, at(a));
        EXPECT_TRUE(Enter(form, *data, target));
        EXPECT_TRUE(Drop(form, *data, target));
        delete data;
    };
    const QPoint from = at(c);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);   // selects c alone
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, from + QPoint(QApplication::startDragDistance() + 4, 0), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(carried, QList<QUrl>({QUrl::fromLocalFile(files->Tree().GetNodePath(c))}));
    EXPECT_EQ(topTexts(), QStringList({"c", "a", "b"}));
    EXPECT_EQ(form.DragSource, nullptr);

    // A node dragged over a node of another parent is refused for the whole drag.
    TTreeNode* file = a->Child(0);
    view->setCurrentIndex(model->IndexOf(file));
    form.DragSource = view;
    QMimeData data;
    EXPECT_FALSE(Enter(form, data, view->viewport()->mapTo(&form, at(c))));
    form.DragSource = nullptr;
}
