// The information panel, caption and status position over real files, the
// details panel's totals and file lines, and the thumbnails.
#include "controls/vkstrgrid.h"
#include "model/taglist.h"
#include "platform/graphics.h"
#include "settings/optionstore.h"
#include "ui/files/filebrowser.h"
#include "ui/main/objecttag.h"
#include "ui/panels/infopanel.h"
#include "ui/pictures/artworkpanel.h"
#include "ui/support/formmainenv.h"
#include "ui/table/tagtable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct PanelsEnv {
    FormMainEnv env;
    TFormMain* form = nullptr;
    TTagTable* table = nullptr;
    TInfoPanel* info = nullptr;
    TFolderTree* tree = nullptr;
    QTemporaryDir dir;
    QList<TTreeNode*> nodes;

    PanelsEnv()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        form = &env.Create();
        form->resize(1100, 720);
        QApplication::processEvents();
        table = TTagTable::Of(*form);
        info = TInfoPanel::Of(*form);
        tree = &FileBrowserOf(*form)->Tree();
    }
    ~PanelsEnv() { QLocale::setDefault(QLocale::system()); }
    TTreeNode* Open(const char* fixture, const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile::copy(FixturePath(fixture), path);
        TTreeNode* folder = tree->FindOrAddFolderNode(tree->RootNode(), dir.path());
        TTreeNode* node = tree->InsertFileNode(folder, name, std::make_unique<TTagList>(path, false, 0, 0), false);
        nodes << node;
        return node;
    }
    void Show() { table->ShowFileList(nodes, false, true); }
    void Click(int col, int row)
    {
        table->Grid().SetRow(row);
        table->Grid().SetCol(col);
        if (table->RowClicked) table->RowClicked();
    }
    static bool WaitUntil(const std::function<bool()>& done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }
    QString Label(const char* key) const { return form->Panes.InfoLabels.value(key)->text(); }
};

TEST(InfoPanel, ShowsTheCurrentFileAsTheCheckersReadIt)
{
    PanelsEnv e;
    e.Open("tagged.flac", "one.flac");
    e.Open("id3v23.mp3", "two.mp3");
    e.Show();
    e.Click(2, 1);
    const QString path = e.dir.filePath("one.flac");
    EXPECT_EQ(e.Label("File_Size"), QLocale().toString(QFileInfo(path).size()));
    const ProcessResult probe = RunProcess("ffprobe", {"-v", "quiet", "-print_format", "json", "-show_streams", path});
    const QJsonObject stream = QJsonDocument::fromJson(probe.out).object()["streams"].toArray()[0].toObject();
    EXPECT_TRUE(e.Label("SamplingRate").contains(stream["sample_rate"].toString())) << e.Label("SamplingRate").toStdString();
    EXPECT_EQ(e.form->Panes.StatusPanels[0]->text(), "(1, 1)");
    EXPECT_EQ(e.form->windowTitle(), "Orvandelle - " + path);
    EXPECT_EQ(e.form->findChild<QLabel*>("LabelFile_Name")->toolTip(), path);

    // Another column of the same file touches only the position.
    e.form->Panes.InfoLabels.value("Bitrate")->setText("kept");
    e.Click(3, 1);
    EXPECT_EQ(e.Label("Bitrate"), "kept");
    EXPECT_EQ(e.form->Panes.StatusPanels[0]->text(), "(2, 1)");

    e.Click(2, 2);
    EXPECT_EQ(e.form->windowTitle(), "Orvandelle - " + e.dir.filePath("two.mp3"));
    EXPECT_NE(e.Label("Bitrate"), "kept");
}

TEST(InfoPanel, AClosedFileIsNotMistakenForTheNextOne)
{
    PanelsEnv e;
    TTreeNode* first = e.Open("tagged.flac", "one.flac");
    e.Show();
    e.Click(2, 1);
    e.tree->RemoveNodeTree(first, false, true);
    e.nodes.clear();
    // A new model may reuse the freed one's address: the panel goes by node.
    e.Open("id3v23.mp3", "two.mp3");
    e.Show();
    e.Click(2, 1);
    EXPECT_TRUE(e.form->windowTitle().endsWith("two.mp3"));
}

TEST(DetailPanel, TotalsOfSeveralRowsAndLinesOfOne)
{
    PanelsEnv e;
    for (const char* f : {"tagged.flac", "id3v23.mp3", "tagged.m4a"}) e.Open(f, QString("x.") + QString(f).section('.', 1));
    e.Show();
    const TOptions saved = *CurrentOptions();
    TOptions options = saved;
    options.DetailColor = QColorToColor(QColor(255, 240, 200));   // the options' colour of the details text
    PublishOptions(options);
    e.table->Grid().SetSelection({2, 1, 2, 3});
    e.form->Action("ActionShowDetail")->trigger();
    PublishOptions(saved);
    qint64 bytes = 0, secs = 0;
    for (TTreeNode* n : e.nodes) bytes += n->Data()->FileSize, secs += n->Data()->PlayLength;
    const QStringList lines = e.info->MemoDetail()->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "[Total]");
    EXPECT_EQ(lines[1], "Count=3");
    EXPECT_EQ(lines[4], "Size(bytes)=" + QLocale().toString(bytes));
    EXPECT_TRUE(e.info->PanelDetail()->isVisible());
    EXPECT_EQ(e.info->MemoDetail()->palette().color(QPalette::Base), QColor(255, 240, 200));
    // The status bar's totals of the shown files use the same texts.
    EXPECT_EQ(e.form->Panes.StatusPanels[2]->text(),
              " Total: 3 files [" + lines[2].mid(5) + "] " + lines[3].mid(5));
    // A view that ends up empty (its folder gone) shows no totals of the last one.
    const QList<TTreeNode*> shown = e.form->Files.ShownFiles;
    e.table->ShowFileList({}, false, false);
    EXPECT_EQ(e.form->Panes.StatusPanels[2]->text(), "");
    e.table->ShowFileList(shown, false, false);

    // Esc returns to the table and the panel goes away.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(e.info->MemoDetail(), &esc);
    QApplication::processEvents();
    EXPECT_FALSE(e.info->PanelDetail()->isVisible());

    e.table->Grid().SetSelection({2, 2, 2, 2});
    e.Click(2, 2);
    e.form->Action("ActionShowDetail")->trigger();
    ASSERT_TRUE(PanelsEnv::WaitUntil([&] { return !e.info->MemoDetail()->toPlainText().isEmpty(); }));
    EXPECT_TRUE(e.info->MemoDetail()->toPlainText().contains("TIT2=Fixture Title") ||
                e.info->MemoDetail()->toPlainText().contains("Fixture Title"));
}

TEST(Thumbnails, PicturesFitTheSquareCentred)
{
    QImage wide(300, 200, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    const QImage t = ThumbnailImage(wide, 100);
    EXPECT_EQ(t.size(), QSize(100, 100));
    EXPECT_EQ(t.pixelColor(50, 15), QColor(Qt::white));
    EXPECT_EQ(t.pixelColor(50, 17), QColor(Qt::red));
    EXPECT_EQ(t.pixelColor(50, 82), QColor(Qt::red));
    EXPECT_EQ(t.pixelColor(50, 84), QColor(Qt::white));
    QImage tall(20, 40, QImage::Format_ARGB32);
    tall.fill(Qt::red);
    const QImage u = ThumbnailImage(tall, 100);   // enlarged to 50 x 100 at left 25
    EXPECT_EQ(u.pixelColor(24, 50), QColor(Qt::white));
    EXPECT_EQ(u.pixelColor(26, 50), QColor(Qt::red));
    EXPECT_EQ(u.pixelColor(74, 50), QColor(Qt::red));
    EXPECT_EQ(u.pixelColor(76, 50), QColor(Qt::white));
    EXPECT_EQ(ThumbnailImage(QImage(), 30).pixelColor(15, 15), QColor(Qt::white));   // undecodable: white
}

// A copy of tagged.flac holding its own picture and two more of other shapes.
TTreeNode* OpenWithThreePictures(PanelsEnv& e, const QString& name)
{
    QImage wide(300, 200, QImage::Format_RGB32), tall(60, 120, QImage::Format_RGB32);
    wide.fill(QColor(40, 120, 200));
    tall.fill(QColor(220, 160, 40));
    const QString widePath = e.dir.filePath("wide.png"), tallPath = e.dir.filePath("tall.jpg");
    wide.save(widePath);
    tall.save(tallPath);
    const QString path = e.dir.filePath(name);
    QFile::copy(FixturePath("tagged.flac"), path);
    QFile(path).setPermissions(QFile(path).permissions() | QFile::WriteOwner);
    const ProcessResult r = RunProcess("metaflac", {"--import-picture-from=4||Back||" + widePath,
                                                    "--import-picture-from=8||Artist||" + tallPath, path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    TTreeNode* folder = e.tree->FindOrAddFolderNode(e.tree->RootNode(), e.dir.path());
    TTreeNode* node = e.tree->InsertFileNode(folder, name, std::make_unique<TTagList>(path, false, 0, 0), false);
    e.nodes << node;
    return node;
}

// Shows the details of the current row and waits for its lines and pictures.
void ShowDetails(PanelsEnv& e, int pictures)
{
    e.form->Action("ActionShowDetail")->trigger();
    ASSERT_TRUE(PanelsEnv::WaitUntil([&] {
        return !e.info->MemoDetail()->toPlainText().isEmpty() && e.form->Panes.ListViewThumbnail->count() == pictures &&
               !TArtworkPanel::Of(*e.form)->Loading();
    }));
    QApplication::processEvents();
}

TEST(Thumbnails, TheDetailsOfOneFileShowItsPicturesOnTheRight)
{
    PanelsEnv e;
    OpenWithThreePictures(e, "three.flac");
    e.Open("plain.mp3", "none.mp3");
    e.Show();
    const TMainPanes& p = e.form->Panes;
    p.JvxSliderThumbSize->setValue(120);
    e.Click(2, 1);
    // Shown at once, before the pictures have arrived: the strip opens when they do.
    ASSERT_TRUE(TArtworkPanel::Of(*e.form)->Loading());
    ShowDetails(e, 3);
    const int remembered = TagOf(p.PanelThumbnail);
    ASSERT_GT(remembered, 0);
    EXPECT_EQ(ThumbnailStripWidth(p), remembered);
    EXPECT_TRUE(p.PanelThumbnail->isVisible());
    EXPECT_TRUE(p.PanelDetail->isAncestorOf(p.PanelThumbnail));
    // The strip stands right of the text; under the pictures the caption
    // stands over the slider.
    const QRect memo(p.MemoDetail->mapTo(p.PanelDetail, QPoint()), p.MemoDetail->size());
    const QRect strip(p.PanelThumbnail->mapTo(p.PanelDetail, QPoint()), p.PanelThumbnail->size());
    EXPECT_GE(strip.left(), memo.right());
    EXPECT_GT(memo.width(), remembered);   // the panel grew by the strip
    auto* caption = p.Panel4->findChild<QLabel*>("LabelThumbSize");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "サムネイルサイズ");
    EXPECT_LT(caption->mapTo(p.PanelThumbnail, QPoint()).y(), p.JvxSliderThumbSize->mapTo(p.PanelThumbnail, QPoint()).y());
    EXPECT_GE(p.Panel4->mapTo(p.PanelThumbnail, QPoint()).y(),
              p.ListViewThumbnail->mapTo(p.PanelThumbnail, QPoint()).y() + p.ListViewThumbnail->height());
    QListWidget* list = p.ListViewThumbnail;
    const TPictureListItem& item = TArtworkPanel::Of(*e.form)->PictureList[1];
    EXPECT_EQ(list->item(1)->text(), QString("%1,\n%2bytes,\n300x200").arg(item.MimeText).arg(item.ByteSize));
    EXPECT_EQ(list->iconSize(), QSize(120, 120));

    if (!qEnvironmentVariableIsEmpty("ORV_GRAB"))
        e.form->grab().save(qEnvironmentVariable("ORV_GRAB") + "thumbs_detail.png");

    // Several rows: no strip, and the slider rebuilds nothing.
    e.table->Grid().SetSelection({2, 1, 2, 2});
    e.form->Action("ActionShowDetail")->trigger();
    EXPECT_EQ(ThumbnailStripWidth(p), 0);
    EXPECT_FALSE(p.PanelThumbnail->isVisible());
    p.JvxSliderThumbSize->setValue(60);
    EXPECT_EQ(list->iconSize(), QSize(120, 120));

    // A file without pictures has none either; the strip's width is kept for the next.
    e.table->Grid().SetSelection({2, 2, 2, 2});
    e.Click(2, 2);
    PanelsEnv::WaitUntil([&] { return !TArtworkPanel::Of(*e.form)->Loading(); });
    e.form->Action("ActionShowDetail")->trigger();
    ASSERT_TRUE(PanelsEnv::WaitUntil([&] { return !e.info->MemoDetail()->toPlainText().isEmpty(); }));
    EXPECT_EQ(ThumbnailStripWidth(p), 0);
    EXPECT_EQ(TagOf(p.PanelThumbnail), remembered);
}

TEST(Thumbnails, TheStripKeepsTheWidthTheUserGivesIt)
{
    PanelsEnv e;
    OpenWithThreePictures(e, "three.flac");
    e.Show();
    e.Click(2, 1);
    ShowDetails(e, 3);
    const TMainPanes& p = e.form->Panes;
    const int panel = p.PanelDetail->width();
    QList<int> sizes = p.SplitterDetail->sizes();
    sizes = {sizes[0] - 40, sizes[1] + 40};
    p.SplitterDetail->setSizes(sizes);
    emit p.SplitterDetail->splitterMoved(sizes[0], 1);
    const int widened = ThumbnailStripWidth(p);
    EXPECT_EQ(TagOf(p.PanelThumbnail), widened);
    // A wider panel gives the text the room; the strip keeps its width.
    p.PanelDetail->resize(panel + 50, p.PanelDetail->height());
    QApplication::processEvents();
    EXPECT_EQ(ThumbnailStripWidth(p), widened);

    // Hidden and shown again, it opens as wide as it last was.
    e.form->Panes.StrGridMP3->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(p.PanelDetail->isVisible());
    ShowDetails(e, 3);
    EXPECT_EQ(ThumbnailStripWidth(p), widened);
}

TEST(Thumbnails, CaptionsShowWholeAndTheSliderRebuildsByKeyToo)
{
    PanelsEnv e;
    e.Open("tagged.flac", "one.flac");
    e.Show();
    e.Click(2, 1);
    ShowDetails(e, 1);
    QListWidget* list = e.form->Panes.ListViewThumbnail;
    QSlider* slider = e.form->Panes.JvxSliderThumbSize;
    ASSERT_EQ(slider->value(), 30);
    for (const QString& line : list->item(0)->text().split('\n'))
        EXPECT_LT(list->fontMetrics().horizontalAdvance(line), list->gridSize().width()) << line.toStdString();
    // The slider lies in the panel: taking the focus to it keeps the panel.
    slider->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(e.info->PanelDetail()->isVisible());
    QTest::keyClick(slider, Qt::Key_PageUp);
    EXPECT_GT(slider->value(), 30);
    EXPECT_EQ(list->iconSize(), QSize(slider->value(), slider->value()));
    // A drag shows its value in the hint as it goes and rebuilds once at its end.
    const QSize before = list->iconSize();
    slider->setSliderDown(true);
    slider->setValue(120);
    EXPECT_EQ(slider->toolTip(), "120");
    EXPECT_EQ(list->iconSize(), before);
    slider->setSliderDown(false);
    EXPECT_EQ(list->iconSize(), QSize(120, 120));

    // Leaving the panel hides it, unless a long operation shows its wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    e.form->Panes.StrGridMP3->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(e.info->PanelDetail()->isVisible());
    QApplication::restoreOverrideCursor();
    slider->setFocus();
    e.form->Panes.StrGridMP3->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(e.info->PanelDetail()->isVisible());
}

} // namespace
