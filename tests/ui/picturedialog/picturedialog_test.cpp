// The picture dialog offscreen: encoding and its preview, the settings, the
// trim frame by mouse and keys, the automatic crop, and the prepared picture
// reaching the files through the picture commands.
#include "ui/picturedialog/dialogenv.h"
#include "platform/memini.h"
#include "settings/settingsini.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

// Google Test looks up PrintTo when an assertion fails, so a QString that differs is shown as
// quoted text and not as raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Prints a trim rectangle as (Left,Top,Right,Bottom), so a failed frame comparison shows all four
// edges.
inline void PrintTo(const TTrimRect& r, std::ostream* os)
{
    *os << '(' << r.Left << ',' << r.Top << ',' << r.Right << ',' << r.Bottom << ')';
}

namespace {

// Returns at most n bytes from the start of the file, or an empty array when it cannot be opened,
// so a signature check against it fails and does not throw.
QByteArray fileStart(const QString& path, int n)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

// With empty settings the dialog opens at its minimum size, with MIME button 1 (JPEG), quality 50
// on a 1..100 slider, both crop sliders at 32, target button 2 and a 21-entry type box showing
// "Cover (front)".
TEST(PictureDialog, FirstRunDefaults)
{
    DialogEnv e;
    TModPictureDlg& d = *e.dialog;
    EXPECT_EQ(d.size(), d.minimumSize());
    EXPECT_EQ(d.RadioGroupMIME->checkedId(), 1);
    EXPECT_EQ(d.JvxSlider1->value(), 50);
    EXPECT_EQ(d.JvxSlider1->minimum(), 1);
    EXPECT_EQ(d.JvxSlider1->maximum(), 100);
    EXPECT_EQ(d.JvxSliderCropC->value(), 32);
    EXPECT_EQ(d.JvxSliderCropR->value(), 32);
    EXPECT_EQ(d.RadioGroupTarget->checkedId(), 2);
    EXPECT_EQ(d.ComboBoxPictureType->currentText(), "Cover (front)");
    EXPECT_EQ(d.ComboBoxPictureType->count(), 21);
    // The temporary output's extension follows the chosen format, so the JPEG default gives a .jpg
    // path.
    EXPECT_TRUE(d.TempPictureFile.endsWith(".jpg"));
    // At its first, smallest size every group of the side panel has the room it needs.
    e.Execute(BorderedPicture({100, 80}, QRect(10, 10, 80, 60)), [&] {
        // Lets the pending layout run before the group heights are read.
        QApplication::processEvents();
        for (QGroupBox* box : d.Panel3->findChildren<QGroupBox*>())
            EXPECT_GE(box->height(), box->minimumSizeHint().height()) << box->title().toStdString();
        d.reject();
    });
}

TEST(PictureDialog, EncodesThePreviewAndShowsItsSize)
{
    DialogEnv e;
    TModPictureDlg& d = *e.dialog;
    QImage source(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) source.setPixel(x, y, qRgb(x & 255, y & 255, (x * y) & 255));
    // Execute shows the dialog modally with this source, runs the lambda while it is open and
    // returns the dialog's result once it closes.
    const TPictureDialogResult r = e.Execute(source, [&] {
        // WaitIdle returns once the encoder has no job left, so the labels and the temporary file
        // match the current settings.
        ASSERT_TRUE(e.WaitIdle());
        // At 100% resize the status gives the source's own size, in the form "W(W) x H(H) " with a
        // trailing space.
        EXPECT_EQ(d.StatusPanel1->text(), "640(W) x 480(H) ");
        EXPECT_TRUE(d.LabelSize->text().endsWith(" bytes"));
        EXPECT_EQ(fileStart(d.TempPictureFile, 3), QByteArray("\xFF\xD8\xFF"));
        // The size at the default quality 50 is the baseline for the quality check below.
        const qint64 q50 = QFileInfo(d.TempPictureFile).size();
        // Every character that is not a digit is stripped from the label, so a text such as
        // "12,345 bytes" becomes 12345, which must equal the file's byte count.
        EXPECT_EQ(d.LabelSize->text().remove(QRegularExpression("[^0-9]")).toLongLong(), q50);

        // A 50% resize halves both sides, 640x480 to 320x240, and the status and the preview's
        // picture both show it.
        d.JvSpinEditResize->setValue(50);
        ASSERT_TRUE(e.WaitIdle());
        EXPECT_EQ(d.StatusPanel1->text(), "320(W) x 240(H) ");
        EXPECT_EQ(d.JvPanelBack->Picture().size(), QSize(320, 240));
        // Restores full size so the quality comparison that follows sets two full-size encodings
        // against each other.
        d.JvSpinEditResize->setValue(100);

        // The quality slider re-encodes at once.
        d.JvxSlider1->setValue(95);
        ASSERT_TRUE(e.WaitIdle());
        // A higher JPEG quality must give a larger file than the quality-50 baseline.
        EXPECT_GT(QFileInfo(d.TempPictureFile).size(), q50);

        // PNG: the slider starts at 0, which is the best compression.
        QTest::mouseClick(d.RadioGroupMIME->button(0), Qt::LeftButton);
        // The PNG setting has its own range, 0..9, and resets the slider's value.
        EXPECT_EQ(d.JvxSlider1->value(), 0);
        EXPECT_EQ(d.JvxSlider1->maximum(), 9);
        ASSERT_TRUE(e.WaitIdle());
        EXPECT_TRUE(d.TempPictureFile.endsWith(".png"));
        EXPECT_EQ(fileStart(d.TempPictureFile, 4), QByteArray("\x89PNG"));
        // The size at slider 0 is kept; moving the slider to 9 must give a bigger file, so 9 is
        // the end that compresses least.
        const qint64 level9 = QFileInfo(d.TempPictureFile).size();
        d.JvxSlider1->setValue(9);
        ASSERT_TRUE(e.WaitIdle());
        EXPECT_GT(QFileInfo(d.TempPictureFile).size(), level9);
        // Changing the format or its level leaves the picture's dimensions untouched.
        EXPECT_EQ(d.StatusPanel1->text(), "640(W) x 480(H) ");
        // Back to JPEG: the slider is 50 again.
        QTest::mouseClick(d.RadioGroupMIME->button(1), Qt::LeftButton);
        EXPECT_EQ(d.JvxSlider1->value(), 50);
        ASSERT_TRUE(e.WaitIdle());
        // Cancel ends the modal run with result 2, which is checked after Execute returns.
        QTest::mouseClick(d.JvFooterBtnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(r.ModalResult, 2);
    // The dialog is hidden, not destroyed, so d can still be read once the run is over.
    EXPECT_FALSE(d.isVisible());
}

TEST(PictureDialog, ACroppedPictureReachesTheFileThroughPaste)
{
    DialogEnv e;
    TTreeNode* node = e.Open("id3v23.mp3", "a.mp3");
    const QString path = e.dir.filePath("a.mp3");
    // The decoded audio's hash is taken before any change, to show that the tag write leaves the
    // audio alone.
    const QString audio = DecodedAudioMd5(path);
    e.Show();
    e.Current(1);
    ASSERT_EQ(e.panel->PictureList.size(), 1);
    // A 200x160 picture whose content spans x 20..180 and y 24..144, which the automatic crop is
    // expected to find.
    QApplication::clipboard()->setImage(BorderedPicture({200, 160}, QRect(20, 24, 160, 120)));
    TModPictureDlg& d = *e.dialog;
    // The paste entry of the artwork panel's menu.
    e.panel->PopupMenuPicPopup();
    ASSERT_TRUE(e.form->Action("ActionPicPaste")->isEnabled());
    // WithDialog runs the first lambda, which opens the dialog, then the second while it is shown,
    // and reports whether the dialog appeared.
    const bool shown = e.WithDialog([&] { e.form->Action("ActionPicPaste")->trigger(); }, [&] {
        // The caption ends with the current file's name.
        EXPECT_TRUE(d.windowTitle().endsWith(" - a.mp3"));
        // At 640x560 the 200x160 picture fits unscaled, so PreviewScale is 1.0 and preview pixels
        // equal source pixels.
        d.resize(640, 560);
        QTest::mouseClick(d.RadioGroupMIME->button(0), Qt::LeftButton);
        ASSERT_TRUE(e.WaitIdle());
        // The current file holds a picture: it may be replaced.
        EXPECT_TRUE(d.JvFooterBtnReplace->isEnabled());
        const TTrimRect pv = d.JvPanelBack->PreviewRect();
        ASSERT_DOUBLE_EQ(d.PreviewScale, 1.0);
        QTest::mouseClick(d.ButtonAutoTrim, Qt::LeftButton);
        // At scale 1 the frame is the content's offsets added to the preview's origin: left 20,
        // top 24, right 20+160=180, bottom 24+120=144.
        EXPECT_EQ(d.JvPanelBack->Frame(), (TTrimRect{pv.Left + 20, pv.Top + 24, pv.Left + 180, pv.Top + 144}));
        // Entry 4 of the type box becomes the new picture's type, which is read back as :4: below.
        d.ComboBoxPictureType->setCurrentIndex(4);
        QTest::mouseClick(d.RadioGroupTarget->button(0), Qt::LeftButton);
        // Add waits for the cut's encoding, then closes.
        QTest::mouseClick(d.JvFooterBtnAdd, Qt::LeftButton);
        // Add does not close the dialog at once, so the test waits until it is hidden while the
        // cut is still being encoded.
        EXPECT_TRUE(e.WaitUntil([&] { return !d.isVisible(); }));
    });
    ASSERT_TRUE(shown);
    // The dialog keeps the PNG choice, so the prepared file it handed over is a .png.
    EXPECT_TRUE(d.TempPictureFile.endsWith(".png"));
    // The write happens in the background: first wait for a second picture to appear, then for the
    // node's write to end, before comparing the whole list.
    ASSERT_TRUE(DialogEnv::WaitUntil([&] { return MutagenPictures(path).split(',').size() == 2; }));
    ASSERT_TRUE(DialogEnv::WaitUntil([&] { return !node->Data()->IsBeingWritten(); }));
    // The new picture is appended after the fixture's existing one and is 160x120, so the cut and
    // not the whole 200x160 source was written.
    EXPECT_EQ(MutagenPictures(path), "image/png:3:16x16,image/png:4:160x120");
    EXPECT_EQ(DecodedAudioMd5(path), audio);
    // The panel shows the file's pictures once its write has ended.
    ASSERT_TRUE(DialogEnv::WaitUntil([&] { return e.panel->PictureList.size() == 2 && !e.panel->Loading(); }));
    EXPECT_EQ(e.panel->PictureList[1].Picture.size(), QSize(160, 120));
}

// A 1000x500 source in a 640x560 dialog is shown reduced, so PreviewScale (source pixels per
// preview pixel) is above 1.
TEST(PictureDialog, TheFrameFollowsTheMouseAndTheKeys)
{
    DialogEnv e;
    TModPictureDlg& d = *e.dialog;
    e.Execute(BorderedPicture({1000, 500}, QRect(100, 50, 800, 400)), [&] {
        d.resize(640, 560);
        QApplication::processEvents();
        ASSERT_TRUE(e.WaitIdle());
        TPreviewPanel* pan = d.JvPanelBack;
        const TTrimRect pv = pan->PreviewRect();
        const double s = d.PreviewScale;
        ASSERT_GT(s, 1.0);
        // Before any trimming the frame covers the whole preview rectangle.
        EXPECT_EQ(pan->Frame(), pv);
        const int cy = (pv.Top + pv.Bottom) / 2, cx = (pv.Left + pv.Right) / 2;

        // Resting on the right edge: Ctrl+Right cannot pass the preview's side, Ctrl+Left moves it in.
        MouseMove(pan, QPoint(pv.Right - 2, cy));
        EXPECT_EQ(d.HoverEdges, efRight);
        EXPECT_EQ(pan->cursor().shape(), Qt::SizeHorCursor);
        EXPECT_EQ(pan->toolTip(), "マウスドラッグ、Ctrl+←→キーでトリミング");
        // The right edge already lies on the preview's side, so Ctrl+Right leaves it there.
        QTest::keyClick(&d, Qt::Key_Right, Qt::ControlModifier);
        EXPECT_EQ(pan->Frame().Right, pv.Right);
        QTest::keyClick(&d, Qt::Key_Left, Qt::ControlModifier);
        QTest::keyClick(&d, Qt::Key_Left, Qt::ControlModifier);
        // Each Ctrl+Left moves the hovered edge by one preview pixel: two presses give pv.Right -
        // 2.
        EXPECT_EQ(pan->Frame().Right, pv.Right - 2);
        // The status converts the frame's size to source pixels with the scale s.
        EXPECT_EQ(d.StatusPanel1->text(), FrameSizeText(pan->Frame(), s));
        // Ctrl+Up after a horizontal edge does nothing.
        QTest::keyClick(&d, Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(pan->Frame().Top, pv.Top);

        // Dragging the left edge with the mouse.
        MouseMove(pan, QPoint(pv.Left + 2, cy));
        EXPECT_EQ(d.HoverEdges, efLeft);
        // Pressing on an edge starts a resize and keeps the frame drawn, unlike a press inside the
        // frame further down.
        QTest::mousePress(pan, Qt::LeftButton, Qt::NoModifier, QPoint(pv.Left + 2, cy));
        EXPECT_TRUE(pan->FrameVisible());
        MouseMove(pan, QPoint(pv.Left + 60, cy), Qt::LeftButton);
        QTest::mouseRelease(pan, Qt::LeftButton, Qt::NoModifier, QPoint(pv.Left + 60, cy));
        // The drag puts the left edge at pv.Left + 60, and the right edge keeps its two-pixel move
        // from the keys.
        EXPECT_EQ(pan->Frame(), (TTrimRect{pv.Left + 60, pv.Top, pv.Right - 2, pv.Bottom}));
        // Frame width pv.Width() - 62 (60 from the drag, 2 from the keys) times s, truncated: a
        // 400-pixel-wide preview at s = 2.5 would give int(2.5 * 338) = 845.
        EXPECT_EQ(d.StatusPanel1->text(),
                  QString("%1(W) x %2(H) ").arg(int(s * (pv.Width() - 62))).arg(int(s * pv.Height())));

        // A corner: the arrow keys move nothing.
        MouseMove(pan, QPoint(pv.Left + 61, pv.Top + 1));
        EXPECT_EQ(d.HoverEdges, efLeft | efTop);
        EXPECT_EQ(pan->cursor().shape(), Qt::SizeFDiagCursor);
        const TTrimRect before = pan->Frame();
        QTest::keyClick(&d, Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(&d, Qt::Key_Down, Qt::ControlModifier);
        // With two edges hovered the Ctrl+arrow keys leave the frame unchanged.
        EXPECT_EQ(pan->Frame(), before);

        // Holding the button inside the frame shows the cut in the frame's place.
        MouseMove(pan, QPoint(cx, cy));
        // Inside the frame and away from its edges the cursor is the plain arrow.
        EXPECT_EQ(pan->cursor().shape(), Qt::ArrowCursor);
        QTest::mousePress(pan, Qt::LeftButton, Qt::NoModifier, QPoint(cx, cy));
        // While the button is held the frame is hidden and the preview shrinks to the frame's
        // rectangle to show the cut there.
        EXPECT_FALSE(pan->FrameVisible());
        EXPECT_EQ(pan->PreviewBounds(), before.ToRect());
        // The cut is encoded in the background, so the test waits before reading the shown
        // picture.
        ASSERT_TRUE(e.WaitIdle());
        // TrimCutFor maps the frame from preview coordinates to a source rectangle and an output
        // size, using s and the 1000x500 source.
        const TTrimCut cut = TrimCutFor(before, pv, s, {1000, 500});
        EXPECT_EQ(pan->Picture().size(), cut.Size);
        EXPECT_EQ(d.StatusPanel1->text(), PictureSizeText(cut.Size));
        QTest::mouseRelease(pan, Qt::LeftButton, Qt::NoModifier, QPoint(cx, cy));
        // Releasing brings the frame and the full preview back; after the next encoding the whole
        // 1000x500 picture is shown and the frame is kept.
        EXPECT_TRUE(pan->FrameVisible());
        EXPECT_EQ(pan->PreviewBounds(), pv.ToRect());
        ASSERT_TRUE(e.WaitIdle());
        EXPECT_EQ(pan->Picture().size(), QSize(1000, 500));
        EXPECT_EQ(pan->Frame(), before);

        // Leaving the preview forgets the edge; "戻す" resets the frame.
        MouseMove(pan, QPoint(pv.Right - 2, cy));
        QEvent leave(QEvent::Leave);
        // A synthetic Leave event, like the one the panel gets when the pointer leaves it.
        QApplication::sendEvent(pan, &leave);
        EXPECT_EQ(d.HoverEdges, 0);
        QTest::mouseClick(d.ButtonNoTrim, Qt::LeftButton);
        EXPECT_EQ(pan->Frame(), pv);
        // The crop sliders run the crop at once and show their value; the
        // frame's cut is the content (100..899 x 50..449) within a preview pixel.
        d.JvxSliderCropC->setValue(40);
        // The slider's tooltip shows its current value.
        EXPECT_EQ(d.JvxSliderCropC->toolTip(), "40");
        // One preview pixel covers about s source pixels, so each edge of the cut is checked to
        // within s.
        const QRect content = TrimCutFor(pan->Frame(), pv, s, {1000, 500}).Source;
        EXPECT_NEAR(content.left(), 100, s);
        EXPECT_NEAR(content.top(), 50, s);
        // Right and bottom are compared as x + width and y + height, exclusive ends, so content
        // ending at column 899 gives 900.
        EXPECT_NEAR(content.x() + content.width(), 900, s);
        EXPECT_NEAR(content.y() + content.height(), 450, s);
        d.reject();
    });
}

TEST(PictureDialog, APictureWhoseEncodingFailedCannotBeAdded)
{
    DialogEnv e;
    TModPictureDlg& d = *e.dialog;
    const TPictureDialogResult r = e.Execute(BorderedPicture({100, 80}, QRect(10, 10, 80, 60)), [&] {
        ASSERT_TRUE(e.WaitIdle());
        EXPECT_TRUE(d.JvFooterBtnAdd->isEnabled());
        const QString good = d.TempPictureFile;
        // Points the output at a folder that does not exist, so the next encoding's write fails.
        d.TempPictureFile = e.env.Path("missing/folder/picture.jpg");
        // Any new slider value submits a job; this one fails on the missing folder.
        d.JvxSlider1->setValue(80);
        ASSERT_TRUE(e.WaitIdle());
        // After the failed job the encoding counts as not valid and Add is disabled.
        EXPECT_FALSE(d.EncodedValid());
        EXPECT_FALSE(d.JvFooterBtnAdd->isEnabled());
        // done(1) is Add's result; with no valid encoding the dialog stays open.
        d.done(1);
        EXPECT_TRUE(d.isVisible());
        // The next encoding that succeeds makes it available again.
        d.TempPictureFile = good;
        // A value other than 80 is needed, since a slider only reports a change when its value
        // differs.
        d.JvxSlider1->setValue(70);
        ASSERT_TRUE(e.WaitIdle());
        EXPECT_TRUE(d.JvFooterBtnAdd->isEnabled());
        QTest::mouseClick(d.JvFooterBtnAdd, Qt::LeftButton);
        EXPECT_TRUE(e.WaitUntil([&] { return !d.isVisible(); }));
    });
    EXPECT_EQ(r.ModalResult, 1);
    // Add returns result 1 and hands over the temporary file, which holds the JPEG written at
    // quality 70.
    EXPECT_EQ(r.PreparedFile, d.TempPictureFile);
    EXPECT_EQ(fileStart(r.PreparedFile, 3), QByteArray("\xFF\xD8\xFF"));
}

TEST(PictureDialog, SettingsAreKeptForTheNextStart)
{
    // Holds the saved settings file's bytes, used to seed the second environment as a later start
    // would.
    QByteArray ini;
    {
        DialogEnv e;
        TModPictureDlg& d = *e.dialog;
        e.Execute(BorderedPicture({100, 80}, QRect(10, 10, 80, 60)), [&] {
            QTest::mouseClick(d.RadioGroupMIME->button(0), Qt::LeftButton);
            d.JvxSliderCropC->setValue(50);
            d.JvxSliderCropR->setValue(20);
            d.resize(700, 600);
            // Escape closes the dialog as a cancel, yet the settings are still written.
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        EXPECT_FALSE(d.isVisible());
        TMemIniFile& settings = SettingsIni();
        // Under section ModPictureDlg, MIMEItemIndex 0 is the PNG button, and the crop values and
        // window size are stored as set.
        EXPECT_EQ(settings.ReadInteger("ModPictureDlg", "MIMEItemIndex", -1), 0);
        EXPECT_EQ(settings.ReadInteger("ModPictureDlg", "AutoCropColor", -1), 50);
        EXPECT_EQ(settings.ReadInteger("ModPictureDlg", "AutoCropRatio", -1), 20);
        EXPECT_EQ(settings.ReadInteger("ModPictureDlg", "Width", -1), 700);
        EXPECT_EQ(settings.ReadInteger("ModPictureDlg", "Height", -1), 600);
        // The environment is destroyed before the file is read, so the bytes taken are the file as
        // the closed environment left it.
        e.env.Destroy();
        ini = ReadAll(e.env.IniPath);
    }
    DialogEnv e(&ini);
    TModPictureDlg& d = *e.dialog;
    EXPECT_EQ(d.RadioGroupMIME->checkedId(), 0);
    // Restoring PNG brings its own 0..9 range and level 0, not the JPEG quality.
    EXPECT_EQ(d.JvxSlider1->maximum(), 9);
    EXPECT_EQ(d.JvxSlider1->value(), 0);
    EXPECT_EQ(d.JvxSliderCropC->value(), 50);
    EXPECT_EQ(d.JvxSliderCropR->value(), 20);
    EXPECT_EQ(d.size(), QSize(700, 600));
    EXPECT_TRUE(d.TempPictureFile.endsWith(".png"));
}

TEST(PictureDialog, ReplaceFollowsThePicturesOfTheSelectedRows)
{
    DialogEnv e;
    TTreeNode* a = e.Open("plain.mp3", "a.mp3");
    TTreeNode* b = e.Open("plain.mp3", "b.mp3");
    TTreeNode* c = e.Open("tagged.flac", "c.flac");
    e.Show();
    // The two plain MP3 rows must be adjacent, so the second selection can take both of them
    // without the FLAC.
    const int ra = e.table->RowOfNode(a), rb = e.table->RowOfNode(b), rc = e.table->RowOfNode(c);
    ASSERT_EQ(std::abs(ra - rb), 1);
    // The current row is a plain MP3 with no picture.
    e.Current(ra);
    TModPictureDlg& d = *e.dialog;
    const QImage picture = BorderedPicture({40, 30}, QRect(5, 5, 30, 20));
    // Only one selected file, not the current one, holds a picture.
    e.table->SelectCellRange(-1, -1, std::min({ra, rb, rc}), std::max({ra, rb, rc}));
    e.WithDialog([&] { e.panel->ModifyEmbeddedPictures(picture); }, [&] {
        // Polled rather than checked once, since the button may turn on after the dialog is shown.
        EXPECT_TRUE(e.WaitUntil([&] { return d.JvFooterBtnReplace->isEnabled(); }));
        d.reject();
    });
    // None of the selected files holds one: Add and Cancel stay.
    e.table->SelectCellRange(-1, -1, std::min(ra, rb), std::max(ra, rb));
    e.WithDialog([&] { e.panel->ModifyEmbeddedPictures(picture); }, [&] {
        ASSERT_TRUE(e.WaitIdle());
        // With a 1000 ms limit WaitUntil returns false if Replace never turns on, which is the
        // outcome expected here.
        EXPECT_FALSE(e.WaitUntil([&] { return d.JvFooterBtnReplace->isEnabled(); }, 1000));
        EXPECT_TRUE(d.JvFooterBtnAdd->isEnabled());
        EXPECT_TRUE(d.JvFooterBtnCancel->isEnabled());
        d.reject();
    });
}

// A picture whose type the list does not name (ID3v2 byte 25, FLAC number 25)
// keeps it through a replace that leaves the type box alone; a type picked in
// the box replaces it.
TEST(PictureDialog, ReplaceKeepsAnUnnamedTypeUnlessOneIsPicked)
{
    // Both formats run in one test; SCOPED_TRACE names the fixture whose check failed.
    for (const char* fixture : {"id3v23.mp3", "tagged.flac"}) {
        SCOPED_TRACE(fixture);
        DialogEnv e;
        // The fixtures are renamed to a.mp3 and a.flac.
        const QString name = QString::fromLatin1(fixture).replace("tagged", "a").replace("id3v23", "a");
        TTreeNode* node = e.Open(fixture, name);
        const QString path = e.dir.filePath(name);
        // Sets every picture's type to 25 with mutagen, through the pictures list for FLAC and the
        // APIC frames for ID3; the script must exit with 0.
        ASSERT_EQ(RunPython("import mutagen,sys\n"
                            "f=mutagen.File(sys.argv[1])\n"
                            "ps=f.pictures if hasattr(f,'pictures') else f.tags.getall('APIC')\n"
                            "for p in ps: p.type=25\n"
                            "f.save()\n",
                            {path})
                      .exitCode,
                  0);
        const QString audio = AudioBytesMd5(path);
        e.Show();
        e.Current(e.table->RowOfNode(node));
        ASSERT_EQ(e.panel->PictureList.size(), 1);
        TModPictureDlg& d = *e.dialog;
        // Each replace brings a picture of another width, to tell when it has reached the file.
        const auto replace = [&](int pick, const QString& expected) {
            // Width 40 when the type is kept and 48 when one is picked, so the second replace is
            // told apart from the first in the file.
            const int width = pick < 0 ? 40 : 48;
            e.WithDialog([&] { e.panel->ModifyEmbeddedPictures(BorderedPicture({width, 30}, QRect(5, 5, 30, 20))); }, [&] {
                // The unnamed type selects no entry (-1), and the placeholder names it instead.
                EXPECT_EQ(d.ComboBoxPictureType->currentIndex(), -1);
                EXPECT_EQ(d.ComboBoxPictureType->placeholderText(), "Type 25");
                if (pick >= 0) d.ComboBoxPictureType->setCurrentIndex(pick);
                QTest::mouseClick(d.RadioGroupTarget->button(0), Qt::LeftButton);
                ASSERT_TRUE(e.WaitUntil([&] { return d.JvFooterBtnReplace->isEnabled(); }));
                QTest::mouseClick(d.JvFooterBtnReplace, Qt::LeftButton);
                EXPECT_TRUE(e.WaitUntil([&] { return !d.isVisible(); }));
            });
            // Waits until the file's last picture has the new width, then for the node's write to
            // end.
            ASSERT_TRUE(DialogEnv::WaitUntil([&] { return MutagenPictures(path).endsWith(QString(":%1x30").arg(width)); }));
            ASSERT_TRUE(DialogEnv::WaitUntil([&] { return !node->Data()->IsBeingWritten(); }));
            EXPECT_EQ(MutagenPictures(path), expected);
            EXPECT_EQ(AudioBytesMd5(path), audio);
        };
        // Without a pick the picture keeps type 25.
        replace(-1, "image/jpeg:25:40x30");
        // The panel reads the file again: the dialog is shown the kept byte.
        ASSERT_TRUE(DialogEnv::WaitUntil([&] { return !e.panel->Loading() && e.panel->ShownType == 25; }));
        // Picking entry 4 writes type 4 in place of 25.
        replace(4, "image/jpeg:4:48x30");
    }
}

TEST(PictureDialog, CopyAndPasteKeysWorkOnTheSourcePicture)
{
    DialogEnv e;
    e.Open("id3v23.mp3", "a.mp3");
    const QString path = e.dir.filePath("a.mp3");
    e.Show();
    e.Current(1);
    TModPictureDlg& d = *e.dialog;
    // Starts true, so the final check proves that ModifyEmbeddedPictures returned false after the
    // dialog was rejected.
    bool changed = true;
    e.WithDialog([&] { changed = e.panel->ModifyEmbeddedPictures(BorderedPicture({64, 48}, QRect(8, 8, 48, 32))); },
                 [&] {
                     ASSERT_TRUE(e.WaitIdle());
                     // A 50% resize makes the encoded result smaller than the source, so the copy
                     // below can tell them apart.
                     d.JvSpinEditResize->setValue(50);
                     ASSERT_TRUE(e.WaitIdle());
                     // Copy gives the source as the caller gave it, not the reduced result.
                     QTest::keyClick(&d, Qt::Key_C, Qt::ControlModifier);
                     EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(64, 48));
                     // Paste refreshes the open dialog with the clipboard's picture.
                     QApplication::clipboard()->setImage(BorderedPicture({30, 20}, QRect(2, 2, 20, 10)));
                     QTest::keyClick(&d, Qt::Key_V, Qt::ControlModifier);
                     EXPECT_TRUE(d.isVisible());
                     EXPECT_EQ(d.ImageSrc.size(), QSize(30, 20));
                     ASSERT_TRUE(e.WaitIdle());
                     // The pasted 30x20 source at the 50% resize still set gives 15x10.
                     EXPECT_EQ(d.StatusPanel1->text(), "15(W) x 10(H) ");
                     // Without a picture on the clipboard, paste does nothing.
                     QApplication::clipboard()->setText("text");
                     QTest::keyClick(&d, Qt::Key_V, Qt::ControlModifier);
                     EXPECT_EQ(d.ImageSrc.size(), QSize(30, 20));
                     d.reject();
                 });
    // Rejecting leaves the file with only the fixture's picture.
    EXPECT_FALSE(changed);
    EXPECT_EQ(MutagenPictures(path), "image/png:3:16x16");
}

TEST(PictureDialog, ThePasteOfATablePictureOpensTheDialog)
{
    DialogEnv e;
    e.Open("id3v23.mp3", "a.mp3");
    e.Show();
    e.Current(1);
    // A picture alone on the clipboard, pasted into the tag table.
    QApplication::clipboard()->setImage(BorderedPicture({50, 40}, QRect(5, 5, 40, 30)));
    // With focus on the grid, the paste action goes to the tag table.
    e.table->Grid().setFocus();
    QSize source;
    const bool shown = e.WithDialog([&] { e.form->Action("ActionPaste")->trigger(); }, [&] {
        // The source size is read while the dialog is shown.
        source = e.dialog->ImageSrc.size();
        e.dialog->reject();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(source, QSize(50, 40));
}

TEST(PictureDialog, APictureDroppedOnTheDialogBecomesItsSource)
{
    DialogEnv e;
    TModPictureDlg& d = *e.dialog;
    e.Execute(BorderedPicture({64, 48}, QRect(8, 8, 48, 32)), [&] {
        ASSERT_TRUE(e.WaitIdle());
        // The picture's PNG bytes in memory, offered as image/png in the drag data.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        BorderedPicture({30, 20}, QRect(2, 2, 20, 10)).save(&buffer, "PNG");
        QMimeData text;
        text.setText("no picture here");
        // A drag that carries only text must be refused.
        QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&d, &refused);
        EXPECT_FALSE(refused.isAccepted());
        QMimeData picture;
        picture.setData("image/png", png);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&d, &enter);
        EXPECT_TRUE(enter.isAccepted());
        // Dropping the image/png data decodes it and makes it the dialog's source.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&d, &drop);
        EXPECT_EQ(d.ImageSrc.size(), QSize(30, 20));
        ASSERT_TRUE(e.WaitIdle());
        // A fresh environment resizes at 100%, so the status gives the dropped picture's own size.
        EXPECT_EQ(d.StatusPanel1->text(), "30(W) x 20(H) ");
        d.reject();
    });
}

TEST(PictureDialog, LooksAsDesigned)
{
    // Runs only when ORV_GRAB is set; its value is put in front of the saved file's name.
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) GTEST_SKIP();
    DialogEnv e;
    e.Execute(BorderedPicture({600, 400}, QRect(60, 50, 480, 300)), [&] {
        e.dialog->resize(640, 560);
        ASSERT_TRUE(e.WaitIdle());
        QTest::mouseClick(e.dialog->ButtonAutoTrim, Qt::LeftButton);
        QApplication::processEvents();
        // The value is used as a plain prefix, so a folder in ORV_GRAB needs its trailing
        // separator.
        e.dialog->grab().save(qEnvironmentVariable("ORV_GRAB") + "picturedialog.png");
        e.dialog->reject();
    });
}

} // namespace
