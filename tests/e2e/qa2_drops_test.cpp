// Drops from other programs onto every part of the window, delivered as Qt
// delivers them: to the widget under the pointer that takes drops (or the
// nearest parent that does). A folder opens wherever it is dropped, and a
// picture file dropped on the artwork panel goes to the current file.
#include "qa2env.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QListWidget>
#include <QStatusBar>
#include <QMimeData>

namespace {

// The widget a drag at `pos` (window coordinates) reaches, as Qt picks it.
QWidget* DropTargetAt(QWidget* window, QPoint pos)
{
    QWidget* w = window->childAt(pos);
    while (w && w != window && !w->acceptDrops()) w = w->parentWidget();
    return w ? w : window;
}

// A drag from a file manager entering at `pos`, moved there and dropped;
// true when the widget it reached accepted it.
bool DropAt(QWidget* window, QPoint pos, const QMimeData& data)
{
    QWidget* target = DropTargetAt(window, pos);
    const QPoint local = target->mapFrom(window, pos);
    QDragEnterEvent enter(local, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(local, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(local), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QApplication::processEvents();
    return drop.isAccepted();
}

std::unique_ptr<QMimeData> FileManagerDrag(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    data->setText(paths.join('\n'));
    return data;
}

QPoint CentreOf(QWidget* window, QWidget* w) { return w->mapTo(window, w->rect().center()); }

} // namespace

TEST(Qa2Drops, FoldersOpenWhereverDroppedAndAPictureFileGoesToTheCurrentFile)
{
    AlbumFolder album, second;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {});
    // The window's start-up has run.
    ASSERT_TRUE(PumpUntil([&] { return !w.form->Panes.TimerStart->isActive(); }));
    const TMainPanes& p = w.form->Panes;

    // A folder dropped on the search box opens like one dropped on the
    // table; the search box is left as it was.
    auto data = FileManagerDrag({album.root});
    EXPECT_TRUE(DropAt(w.form, CentreOf(w.form, p.JvComboBoxIncSearch), *data));
    ASSERT_TRUE(w.WaitRead(3));
    EXPECT_EQ(p.JvComboBoxIncSearch->currentText(), "");
    data = FileManagerDrag({second.root});
    EXPECT_TRUE(DropAt(w.form, CentreOf(w.form, p.StatusBar1), *data));
    ASSERT_TRUE(w.WaitRead(6));

    // A PNG file dropped on the artwork panel goes to the current file
    // through the picture dialog, with the type of the picture shown.
    ASSERT_TRUE(w.ShowFolder(second.root, 3));
    w.Click(w.Col("TIT2"), w.Row("b.flac"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(220, 180, 40));
    const QString file = second.dir.path() + "/dropped.png";
    ASSERT_TRUE(picture.save(file));
    data = FileManagerDrag({file});
    const bool shown = WithPictureDialog(*w.form, [&] {
        EXPECT_TRUE(DropAt(w.form, CentreOf(w.form, p.JvPanelPicture), *data));
        // The start timer hands the picture on to the dialog.
        PumpUntil([&] { return !w.form->Panes.TimerStart->isActive(); });
    }, [&](TModPictureDlg& d) {
        EXPECT_TRUE(d.windowTitle().endsWith("b.flac"));
        QTest::mouseClick(d.RadioGroupMIME->button(0), Qt::LeftButton);
        QTest::mouseClick(d.RadioGroupTarget->button(0), Qt::LeftButton);
        QTest::mouseClick(d.JvFooterBtnAdd, Qt::LeftButton);
    });
    ASSERT_TRUE(shown);
    ASSERT_TRUE(PumpUntil([&] { return MutagenPictures(second.Path("b.flac")).count(',') == 1; }));
    EXPECT_EQ(MutagenPictures(second.Path("b.flac")).section(',', 1), "image/png:0:64x48");
    EXPECT_EQ(MutagenPictures(second.Path("a.mp3")).count(','), 0);
    ASSERT_TRUE(PumpUntil([&] { return !w.M(w.Row("b.flac")).IsBeingWritten(); }));
    EXPECT_EQ(AudioBytesMd5(second.Path("b.flac")), second.audio["b.flac"]);
}
