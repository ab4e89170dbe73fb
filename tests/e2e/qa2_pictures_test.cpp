// Pictures of real files in all three formats changed as a user does: a
// pasted picture prepared in the picture dialog and added to the album, then
// reordered, deleted, saved to a file and all deleted from the artwork panel;
// mutagen and metaflac read each step and the audio bytes never change.
#include "qa2env.h"

#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Pumps events until every file row, from row 1 to the last, reports no pending write and the
// artwork panel has stopped loading. Callers assert on the result, so a write still running when
// PumpUntil gives up fails the step instead of letting later reads see a half-saved file.
bool WritesDone(E2eWindow& w)
{
    return PumpUntil([&] {
        for (int r = 1; r < w.grid->RowCount(); ++r)
            if (w.M(r).IsBeingWritten()) return false;
        return !TArtworkPanel::Of(*w.form)->Loading();
    });
}

// The ORV_GRAB value is joined straight to the name with no separator, so it works as a folder
// only when it ends in a slash; otherwise it acts as a file-name prefix.
QString Grab(const char* name) { return qEnvironmentVariable("ORV_GRAB") + QString::fromLatin1(name); }

} // namespace

TEST(Qa2Pictures, AddReorderDeleteExportAndDeleteAllOverThreeFormats)
{
    AlbumFolder album;
    FormMainEnv env;
    env.Answer(mrYes);
    E2eWindow w(env, {album.root});
    ASSERT_TRUE(w.ReadAndShow(album.root, 3));
    const int mp3 = w.Row("a.mp3"), flac = w.Row("b.flac"), m4a = w.Row("c.m4a");
    // Later steps select all three files by dragging from row 1 to row 3, which relies on the rows
    // being in this order.
    ASSERT_EQ(QList<int>({mp3, flac, m4a}), QList<int>({1, 2, 3}));
    const int title = w.Col("TIT2");
    TArtworkPanel* panel = TArtworkPanel::Of(*w.form);
    // Each file starts with the single ffmpeg cover. MutagenPictures returns "mime:type:WxH"
    // entries joined by commas, so section(':', 2) on "image/jpeg:0:320x240" gives "320x240".
    for (const QString& name : album.names)
        EXPECT_EQ(MutagenPictures(album.Path(name)).section(':', 2), "320x240") << name.toStdString();

    // The first file's cover shows in the panel.
    w.Click(title, mp3);
    ASSERT_TRUE(PumpUntil([&] { return !panel->Loading() && panel->PictureList.size() == 1; }));
    EXPECT_EQ(panel->PictureList[0].Picture.size(), QSize(320, 240));

    // A picture in a white border pasted for all three files: PNG, half the
    // size, cut to its content, as the back cover.
    w.Drag(title, 1, title, 3);
    QImage bordered(400, 300, QImage::Format_RGB32);
    bordered.fill(Qt::white);
    QPainter(&bordered).fillRect(QRect(50, 50, 300, 200), QColor(30, 90, 200));
    QApplication::clipboard()->setImage(bordered);
    // Emitting aboutToShow runs the menu's update handlers without opening it, so the Paste
    // action's enabled state is current before it is checked.
    emit w.form->Menu("MPicture")->aboutToShow();
    ASSERT_TRUE(w.form->Action("ActionPicPaste")->isEnabled());
    const bool shown = WithPictureDialog(*w.form, [&] { w.form->Action("ActionPicPaste")->trigger(); },
                                         [&](TModPictureDlg& d) {
        EXPECT_TRUE(d.windowTitle().endsWith("a.mp3 ..."));
        QTest::mouseClick(d.RadioGroupMIME->button(0), Qt::LeftButton);
        d.JvSpinEditResize->setFocus();
        d.JvSpinEditResize->selectAll();
        QTest::keyClicks(d.JvSpinEditResize, "50");
        QTest::keyClick(d.JvSpinEditResize, Qt::Key_Tab);
        // Changing the resize value starts a new encode, so WorkBitmap is only checked once
        // encoding has finished.
        PumpUntil([&] { return !d.Encoding(); });
        EXPECT_EQ(d.WorkBitmap.size(), QSize(200, 150));
        QTest::mouseClick(d.ButtonAutoTrim, Qt::LeftButton);
        d.ComboBoxPictureType->setCurrentIndex(4);
        QTest::mouseClick(d.RadioGroupTarget->button(2), Qt::LeftButton);
        if (!qEnvironmentVariableIsEmpty("ORV_GRAB")) d.grab().save(Grab("qa2_picdlg.png"));
        QTest::mouseClick(d.JvFooterBtnAdd, Qt::LeftButton);
    });
    ASSERT_TRUE(shown);
    // The M4A file is waited on first because it is the last of the three; one comma means it
    // holds two pictures.
    ASSERT_TRUE(PumpUntil([&] { return MutagenPictures(album.Path("c.m4a")).count(',') == 1; }));
    ASSERT_TRUE(WritesDone(w));
    // With mrYes preset, an empty Asked list shows the add raised no message at all.
    EXPECT_TRUE(env.Asked.isEmpty());
    // In the MP3 the new picture is appended after the existing cover instead of replacing it.
    EXPECT_EQ(MutagenPictures(album.Path("a.mp3")), "image/jpeg:0:320x240,image/png:4:150x100");
    // section(',', 1) drops the first entry, so only the added picture is compared.
    EXPECT_EQ(MutagenPictures(album.Path("b.flac")).section(',', 1), "image/png:4:150x100");
    EXPECT_EQ(MutagenPictures(album.Path("c.m4a")), "image/jpeg:0:320x240,image/png:0:150x100");
    const ProcessResult listed = RunProcess("metaflac", {"--list", "--block-type=PICTURE", album.Path("b.flac")});
    EXPECT_TRUE(listed.out.contains("type: 4 (Cover (back))")) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains("width: 150")) << listed.out.toStdString();
    ASSERT_TRUE(PumpUntil([&] { return panel->PictureList.size() == 2 && !panel->Loading(); }));
    if (!qEnvironmentVariableIsEmpty("ORV_GRAB")) w.form->grab().save(Grab("qa2_added.png"));
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(w.table->GetCellText(w.Col("APIC"), r).remove(','), "(image/jpeg) 10569 bytes\n(image/png) 231 bytes") << r;

    // The MP3's cover moved behind the new picture.
    w.Click(title, mp3);
    ASSERT_TRUE(PumpUntil([&] { return !panel->Loading() && panel->PictureList.size() == 2; }));
    // Position 0 shows the first picture. Opening the popup refreshes Fwd/Bwd: the first picture
    // cannot move forward, and Bwd moves it to position 1.
    w.form->Panes.ScrollBarPic->setValue(0);
    panel->PopupMenuPicPopup();
    EXPECT_FALSE(w.form->Action("ActionPicFwd")->isEnabled());
    ASSERT_TRUE(w.form->Action("ActionPicBwd")->isEnabled());
    w.form->Action("ActionPicBwd")->trigger();
    EXPECT_EQ(panel->Position(), 1);
    ASSERT_TRUE(WritesDone(w));
    // The swap is written to the file: the PNG now comes before the original JPEG.
    EXPECT_EQ(MutagenPictures(album.Path("a.mp3")), "image/png:4:150x100,image/jpeg:0:320x240");

    // The FLAC file's first picture deleted.
    w.Click(title, flac);
    ASSERT_TRUE(PumpUntil([&] { return !panel->Loading() && panel->PictureList.size() == 2; }));
    w.form->Panes.ScrollBarPic->setValue(0);
    // Position 0 of the FLAC file is the original JPEG, so only the added PNG remains.
    w.form->Action("ActionPicDelete")->trigger();
    ASSERT_TRUE(WritesDone(w));
    EXPECT_EQ(MutagenPictures(album.Path("b.flac")), "image/png:4:150x100");
    EXPECT_EQ(panel->PictureList.size(), 1);

    // The M4A file's new picture saved to a file: a name typed with ".jpg"
    // still gets the PNG it holds.
    w.Click(title, m4a);
    ASSERT_TRUE(PumpUntil([&] { return !panel->Loading() && panel->PictureList.size() == 2; }));
    // Position 1 is the added PNG, which is the picture that gets saved.
    w.form->Panes.ScrollBarPic->setValue(1);
    const QString saved = album.dir.path() + "/saved";
    bool asked = false;
    // The file dialog runs modally inside trigger(), so a 20 ms timer finds it among the top-level
    // windows and fills it in from within that nested event loop.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible()) {
                // The name typed into the dialog's name box, then Enter.
                asked = true;
                // Pointing the dialog at the album's temporary folder keeps "saved" out of any
                // previous working folder.
                d->setDirectory(album.dir.path());
                QLineEdit* edit = d->findChild<QLineEdit*>("fileNameEdit");
                // If the name box is not built yet, the next tick tries again.
                if (!edit) return;
                edit->setFocus();
                edit->clear();
                QTest::keyClicks(edit, "saved.jpg");
                QTest::keyClick(edit, Qt::Key_Return);
            }
    });
    poll.start();
    w.form->Action("ActionPicSaveAs")->trigger();
    poll.stop();
    EXPECT_TRUE(asked);
    // The typed ".jpg" is not used; the file is named after the data it holds. The bytes match the
    // panel's stored data and start with the PNG signature.
    EXPECT_FALSE(QFile::exists(saved + ".jpg"));
    ASSERT_TRUE(QFile::exists(saved + ".png"));
    EXPECT_EQ(ReadAll(saved + ".png"), panel->PictureList[1].Data);
    EXPECT_TRUE(ReadAll(saved + ".png").startsWith("\x89PNG"));

    // All pictures of all three files deleted.
    w.Drag(title, 1, title, 3);
    // Clearing Asked lets the next check count exactly the one confirmation Delete All asks for,
    // which mrYes accepts.
    env.Asked.clear();
    w.form->Action("ActionPicDeleteAll")->trigger();
    ASSERT_EQ(env.Asked.size(), 1);
    ASSERT_TRUE(PumpUntil([&] {
        for (const QString& name : album.names)
            if (!MutagenPictures(album.Path(name)).isEmpty()) return false;
        return true;
    }));
    ASSERT_TRUE(WritesDone(w));
    EXPECT_TRUE(panel->PictureList.isEmpty());

    // Nothing but the tags changed, and every other tag is still there.
    for (const QString& name : album.names)
        EXPECT_EQ(AudioBytesMd5(album.Path(name)), album.audio[name]) << name.toStdString();
    // Each title is read back by its own format's key, showing Delete All removed only the
    // pictures.
    EXPECT_EQ(Mutagen(album.Path("a.mp3"), "TIT2"), "Song A");
    EXPECT_EQ(Mutagen(album.Path("b.flac"), "title"), "Song B");
    EXPECT_EQ(Mutagen(album.Path("c.m4a"), QString::fromUtf8("\xc2\xa9" "nam")), "Song C");
    // No file is left marked as modified once every write has finished.
    EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());
}

TEST(Qa2Pictures, ALargeJpegOpenedFromAFileReplacesTheShownPictureAndAllAreSavedBesideTheFiles)
{
    AlbumFolder album;
    FormMainEnv env;
    env.Answer(mrYes);
    E2eWindow w(env, {album.root});
    ASSERT_TRUE(w.ReadAndShow(album.root, 3));
    TArtworkPanel* panel = TArtworkPanel::Of(*w.form);
    const int title = w.Col("TIT2");
    const QString large = album.dir.path() + "/large.jpg";
    // A 2000x1500 JPEG made on the fly, checked as ImageSrc once the dialog opens.
    RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "mandelbrot=size=2000x1500", "-frames:v", "1",
                          "-q:v", "2", large});
    ASSERT_TRUE(QFile::exists(large));

    // Opened from the artwork menu for the M4A file, as a quarter-size JPEG
    // of low quality, replacing its cover.
    w.Click(title, w.Row("c.m4a"));
    ASSERT_TRUE(PumpUntil([&] { return !panel->Loading() && panel->PictureList.size() == 1; }));
    // Same polling as in the first test, but the full path is typed, so the dialog's folder does
    // not matter.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible()) {
                QLineEdit* edit = d->findChild<QLineEdit*>("fileNameEdit");
                if (!edit) return;
                edit->setFocus();
                edit->clear();
                QTest::keyClicks(edit, large);
                QTest::keyClick(edit, Qt::Key_Return);
            }
    });
    poll.start();
    int jpegBytes = 0;
    emit w.form->Menu("MPicture")->aboutToShow();
    ASSERT_TRUE(w.form->Action("ActionPicOpen")->isEnabled());
    const bool shown = WithPictureDialog(*w.form, [&] { w.form->Action("ActionPicOpen")->trigger(); },
                                         [&](TModPictureDlg& d) {
        // The timer is stopped as soon as the picture dialog shows, so it cannot act on a later
        // file dialog.
        poll.stop();
        EXPECT_EQ(d.ImageSrc.size(), QSize(2000, 1500));
        QTest::mouseClick(d.RadioGroupMIME->button(1), Qt::LeftButton);
        d.JvSpinEditResize->setFocus();
        d.JvSpinEditResize->selectAll();
        QTest::keyClicks(d.JvSpinEditResize, "25");
        QTest::keyClick(d.JvSpinEditResize, Qt::Key_Tab);
        d.JvxSlider1->setFocus();
        d.JvxSlider1->setValue(20);
        PumpUntil([&] { return !d.Encoding(); });
        EXPECT_EQ(d.WorkBitmap.size(), QSize(500, 375));
        EXPECT_TRUE(d.TempPictureFile.endsWith(".jpg"));
        jpegBytes = int(QFileInfo(d.TempPictureFile).size());
        if (!qEnvironmentVariableIsEmpty("ORV_GRAB")) d.grab().save(Grab("qa2_picdlg_large.png"));
        // With target button 0, Replace swaps the one shown picture, so c.m4a keeps a single
        // cover.
        QTest::mouseClick(d.RadioGroupTarget->button(0), Qt::LeftButton);
        ASSERT_TRUE(d.JvFooterBtnReplace->isEnabled());
        QTest::mouseClick(d.JvFooterBtnReplace, Qt::LeftButton);
    });
    // Stopped again in case the picture dialog never came up and the lambda never ran.
    poll.stop();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(PumpUntil([&] { return MutagenPictures(album.Path("c.m4a")).contains("500x375"); }));
    ASSERT_TRUE(WritesDone(w));
    EXPECT_EQ(MutagenPictures(album.Path("c.m4a")), "image/jpeg:0:500x375");
    EXPECT_GT(jpegBytes, 1000);
    EXPECT_EQ(RunPython("import mutagen,sys\nprint(len(bytes(mutagen.File(sys.argv[1])['covr'][0])))",
                        {album.Path("c.m4a")}).out.trimmed().toInt(), jpegBytes);
    EXPECT_EQ(AudioBytesMd5(album.Path("c.m4a")), album.audio["c.m4a"]);

    // Every picture of two selected files saved beside them.
    w.Drag(title, w.Row("a.mp3"), title, w.Row("c.m4a"));
    env.Asked.clear();
    emit w.form->Menu("MPicture")->aboutToShow();
    w.form->Action("ActionPicSaveAs")->trigger();
    // Saving several files' pictures asks once; mrYes accepts it.
    ASSERT_EQ(env.Asked.size(), 1);
    ASSERT_TRUE(PumpUntil([&] {
        return QFile::exists(album.root + "/c.jpg") && QFile::exists(album.root + "/b.jpg") &&
               QFile::exists(album.root + "/a.jpg");
    }));
    EXPECT_EQ(QFileInfo(album.root + "/c.jpg").size(), jpegBytes);
    // a.mp3's cover was never touched, so its export equals the ffmpeg cover byte for byte.
    EXPECT_EQ(ReadAll(album.root + "/a.jpg"), ReadAll(album.dir.path() + "/cover.jpg"));
}
