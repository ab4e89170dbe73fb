#include "ui/pictures/artworkpanel.h"

#include "model/taglist.h"
#include "ui/files/filebrowser.h"
#include "ui/main/formmain.h"
#include "ui/pictures/picturewrites.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QScrollBar>
#include <algorithm>
#include <utility>

namespace {

const char* const kPanelProperty = "orvArtworkPanel";
// Starts the read of the current file's pictures (TArtworkPanel::startRead).
const QEvent::Type kStartReadEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

// A file's pictures, read on the panel's worker. Only the file is read
// (through a model that names it): the tree's model is not touched there.
struct TPictureRead final : TAheadWorker::TRun {
    QString FileName;
    quint16 Kind = 0;
    QList<TPictureListItem> List;

    void Make() override
    {
        TTagList reader;
        reader.FileName = FileName;
        reader.Kind = Kind;
        try {
            reader.GetPictures(List);
        } catch (...) {
            List.clear();   // a file that cannot be read shows no picture
        }
    }
};

TArtworkPanel::TArtworkPanel(TFormMain& form) : QObject(&form), FForm(form)
{
    form.setProperty(kPanelProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    FImage = form.Panes.Image1;
    FBar = form.Panes.ScrollBarPic;
    FArea = form.Panes.JvPanelPicture;
    form.Panes.JvPanelPicture->installEventFilter(this);
    form.Panes.Image1->installEventFilter(this);
    QObject::connect(form.Panes.ScrollBarPic, &QScrollBar::valueChanged, this, [this] { ScrollBarPicChange(); });
    form.Panes.ScrollBarPic->setRange(0, 1);
    form.Panes.ScrollBarPic->setPageStep(1);
    FWrites = new TPictureWrites(form);
    FWrites->FileDone = [this](TNodeHandle node, bool) {
        if (node != FFile) return;
        Reload();
        if (std::exchange(FShowLastWhenWritten, false)) FShowLastRead = FGeneration;
    };
    bindCommands();
}

TArtworkPanel* TArtworkPanel::Of(const TFormMain& form)
{
    return dynamic_cast<TArtworkPanel*>(form.property(kPanelProperty).value<QObject*>());
}

TTreeNode* TArtworkPanel::node(TNodeHandle h) const
{
    TFileBrowser* files = FileBrowserOf(FForm);
    return files && h ? files->Tree().Find(h) : nullptr;
}

TTagList* TArtworkPanel::currentModel() const
{
    TTreeNode* n = node(FFile);
    return n ? n->Data() : nullptr;
}

int TArtworkPanel::Position() const { return FForm.Panes.ScrollBarPic->value(); }

void TArtworkPanel::ShowFile(TTreeNode* fileNode)
{
    if (!fileNode || !fileNode->Data()) return;   // a row without a file keeps the panel
    if (fileNode->Handle() == FFile) return;
    FFile = fileNode->Handle();
    FShowLastWhenWritten = false;
    startRead(fileNode->Data());
}

void TArtworkPanel::Reload()
{
    if (TTagList* model = currentModel()) startRead(model, true);
}

void TArtworkPanel::startRead(TTagList* model, bool keepShown)
{
    if (!keepShown) {
        PictureList.clear();
        FShown = QImage();
        FForm.Panes.Image1->clear();
        FForm.Panes.Image1->setToolTip(QString());
    }
    FLoading = true;
    const quint64 generation = ++FGeneration;
    auto read = std::make_shared<TPictureRead>();
    read->FileName = model->FileName;
    read->Kind = model->Kind;
    read->Context = this;
    FPendingRead = read;
    FPendingGeneration = generation;
    // The read starts once the window has painted what changed with the
    // current file (the repaint waits in the same low-priority queue): a
    // worker woken while the window paints the new rows was often run on the
    // main thread's processor, ahead of it, and the rows came 2 to 3 ms later.
    // Files passed over meanwhile (moving through the rows) are never read.
    if (!FReadPosted) {
        FReadPosted = true;
        QCoreApplication::postEvent(this, new QEvent(kStartReadEvent), Qt::LowEventPriority);
    }
    if (!keepShown) listChanged();
}

void TArtworkPanel::customEvent(QEvent* e)
{
    if (e->type() != kStartReadEvent) return;
    FReadPosted = false;
    if (!FPendingRead) return;
    // Read on the panel's own worker, kept for its life, rather than on a
    // thread started for every current file.
    const std::shared_ptr<TPictureRead> read = std::move(FPendingRead);
    const quint64 generation = FPendingGeneration;
    // The panel keeps the read it started last; the report of one it no
    // longer keeps (a newer read replaced it) finds it gone.
    FPictureRead = read;
    FPictureReader.Start(read, [this, made = std::weak_ptr<TPictureRead>(read), generation] {
        if (const auto r = made.lock()) picturesRead(generation, r->List);
    });
}

void TArtworkPanel::dropPendingRead()
{
    ++FGeneration;
    FLoading = false;
}

void TArtworkPanel::picturesRead(quint64 generation, const QList<TPictureListItem>& list)
{
    if (generation != FGeneration) return;   // another file became current meanwhile
    FLoading = false;
    PictureList = list;
    const bool showLast = generation == FShowLastRead;
    if (FForm.Action(QStringLiteral("ActionShowPicture"))->isChecked()) {
        UpdatePictureScrollBar(!showLast);
        if (showLast) {
            QScrollBar* bar = FForm.Panes.ScrollBarPic;
            const QSignalBlocker block(bar);
            bar->setValue(std::max(0, int(PictureList.size()) - 1));
            ScrollBarPicChange();
        }
    }
    listChanged();
}

void TArtworkPanel::listChanged()
{
    if (PicturesChanged) PicturesChanged();
}

void TArtworkPanel::UpdatePictureScrollBar(bool redisplay)
{
    QScrollBar* bar = FForm.Panes.ScrollBarPic;
    const int n = int(PictureList.size());
    bar->setVisible(n > 1);
    const int before = bar->value();
    const QSignalBlocker block(bar);
    if (n >= 2)
        bar->setRange(0, n - 1);
    else
        bar->setRange(0, 1);
    if (n >= 2 && bar->value() > n - 1) bar->setValue(n - 1);
    if (n < 2 && bar->value() > 0) bar->setValue(0);
    if (bar->value() != before || redisplay) ScrollBarPicChange();
}

QString TArtworkPanel::PictureHint(int position) const
{
    const TPictureListItem& item = PictureList.at(position);
    QString typeName = PictureTypeName(item.PictureType);
    // A type without a name (an ID3v2 type byte above 20) is named by its number.
    if (typeName.isEmpty()) typeName = QStringLiteral("Type %1").arg(item.PictureType);
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return QStringLiteral("(%1/%2)  ").arg(position + 1).arg(PictureList.size()) + item.MimeText +
           QStringLiteral(",\n") + locale.toString(item.ByteSize) + QStringLiteral(" bytes,\n") +
           QString::number(item.Picture.width()) + QStringLiteral("(W) x ") + QString::number(item.Picture.height()) +
           QStringLiteral("(H),\n") + typeName;
}

void TArtworkPanel::ScrollBarPicChange()
{
    QLabel* image = FForm.Panes.Image1;
    const int p = Position();
    if (p < 0 || p >= PictureList.size()) {
        FShown = QImage();
        image->clear();
        image->setToolTip(QString());
        return;
    }
    const TPictureListItem& item = PictureList[p];
    FShown = item.Picture;
    ShownType = item.PictureType;
    image->setToolTip(PictureHint(p));
    fitPicture();
}

void TArtworkPanel::fitPicture()
{
    QLabel* image = FForm.Panes.Image1;
    if (FShown.isNull()) {
        image->clear();
        return;
    }
    // Within the area less one pixel on each side, never larger than the picture.
    const QSize area = FForm.Panes.JvPanelPicture->contentsRect().size() - QSize(2, 2) -
                       QSize(0, FForm.Panes.ScrollBarPic->isVisible() ? FForm.Panes.ScrollBarPic->height() : 0);
    if (area.width() <= 0 || area.height() <= 0) return;
    QSize size = FShown.size();
    if (size.width() > area.width() || size.height() > area.height()) size.scale(area, Qt::KeepAspectRatio);
    image->setPixmap(QPixmap::fromImage(FShown.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TArtworkPanel::eventFilter(QObject* watched, QEvent* e)
{
    // While the window takes its widgets down, nothing is refitted.
    if (!FImage || !FBar || !FArea) return QObject::eventFilter(watched, e);
    if (watched == FForm.Panes.JvPanelPicture && e->type() == QEvent::Resize) {
        // JvPanelPictureResize: refit, arrow after the area's height, scroll bar in step.
        fitPicture();
        FForm.Panes.Picture.Arrow->setText(FForm.Panes.JvPanelPicture->height() > 0 ? QStringLiteral("▽")
                                                                                     : QStringLiteral("△"));
    } else if (watched == FForm.Panes.Image1 && e->type() == QEvent::MouseButtonDblClick) {
        ActionPicModifyExecute(watched);
        return true;
    }
    return QObject::eventFilter(watched, e);
}

void BindPicturesTheme(TFormMain& form)
{
    auto* panel = new TArtworkPanel(form);
    if (TTagTable* table = TTagTable::Of(form))
        table->RowClicked = [panel, table, previous = table->RowClicked] {
            if (previous) previous();
            panel->ShowFile(table->CurrentFileNode());
        };
    // Unfolding the panel shows the current picture.
    QObject::connect(form.Action(QStringLiteral("ActionShowPicture")), &QAction::toggled, panel, [panel](bool on) {
        if (on) panel->UpdatePictureScrollBar(true);
    });
}
