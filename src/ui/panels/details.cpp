// The details panel over the tag table: the totals of several selected rows,
// or every tag line of one file read afresh in information mode (on a worker:
// the window never waits for the disk).
#include "controls/vkstrgrid.h"
#include "model/pictures/infotexts.h"
#include "model/taglist.h"
#include "platform/graphics.h"
#include "platform/thread.h"
#include "settings/optionstore.h"
#include "ui/main/formmain.h"
#include "ui/main/objecttag.h"
#include "ui/main/objecttag.h"
#include "ui/options/colourpanel.h"
#include "ui/panels/infopanel.h"
#include "ui/pictures/artworkpanel.h"
#include "ui/pictures/artworkpanel.h"
#include "ui/table/tagtable.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSlider>
#include <QSplitter>
#include <QSlider>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Reads a file in information mode on a worker; the lines go to the main thread.
class TThreadReadDetails final : public TThread {
public:
    using TDone = std::function<void(const QStringList&)>;
    TThreadReadDetails(const QString& fileName, quint16 kind, TDone done)
        : TThread(true), FFileName(fileName), FKind(kind), FDone(std::move(done))
    {
        FreeOnTerminate = true;
        start(QThread::LowPriority);
    }

protected:
    void Execute() override
    {
        QStringList lines;
        try {
            TTagList info(FFileName, true, FKind, 0);
            for (int i = 0; i < info.Count(); ++i) lines << info.Strings(i);
        } catch (const std::exception&) {
        }
        if (Terminated()) return;
        const TDone done = FDone;
        Queue([done, lines] { done(lines); });
    }

private:
    const QString FFileName;
    const quint16 FKind;
    const TDone FDone;
};
} // namespace

void TInfoPanel::buildDetailPanel()
{
    TMainPanes& p = FForm.Panes;
    FPanelDetail = p.PanelDetail;
    FMemoDetail = p.MemoDetail;
    FMemoDetail->installEventFilter(this);
    p.PanelThumbnail->hide();
    // The close button gives the focus back to the table, which hides the panel.
    QObject::connect(p.SpeedButtonCloseDetail, &QToolButton::clicked, this, [this] { FForm.Panes.StrGridMP3->setFocus(); });
    QObject::connect(qApp, &QApplication::focusChanged, this,
                     [this](QWidget* old, QWidget* now) { PanelDetailExit(old, now); });
    // The strip keeps the width the user drags it to; dragged open again
    // after it was closed, it shows the pictures anew.
    QObject::connect(p.SplitterDetail, &QSplitter::splitterMoved, this, [this] {
        const bool wasClosed = FStripWidth == 0;
        FStripWidth = ThumbnailStripWidth(FForm.Panes);
        if (FStripWidth <= 0) return;
        SetTagOf(FForm.Panes.PanelThumbnail, FStripWidth);
        if (wasClosed) JvxSliderThumbSizeChanged();
    });
}

void TInfoPanel::PanelDetailExit(QWidget* old, QWidget* now)
{
    // Only a move of the focus to another control of the window counts: a
    // menu or another window taking it leaves the panel as it is. A long
    // operation's wait cursor keeps it too.
    if (!FPanelDetail || !FPanelDetail->isVisible() || !old || !now) return;
    if (!FPanelDetail->isAncestorOf(old) || FPanelDetail->isAncestorOf(now)) return;
    if (now->window() != FPanelDetail->window() || QGuiApplication::overrideCursor()) return;
    FPanelDetail->hide();
}

void TInfoPanel::setStripWidth(int width)
{
    TMainPanes& p = FForm.Panes;
    // The panel grows or shrinks by the strip: the text keeps its width.
    const int handle = p.SplitterDetail->handleWidth();
    const int before = FStripWidth > 0 ? FStripWidth + handle : 0;
    FStripWidth = std::max(0, width);
    const int after = FStripWidth > 0 ? FStripWidth + handle : 0;
    if (after != before) FPanelDetail->resize(std::max(1, FPanelDetail->width() - before + after), FPanelDetail->height());
    SetThumbnailStripWidth(p, FStripWidth);
}

void TInfoPanel::placeDetail()
{
    TTagTable* table = TTagTable::Of(FForm);
    if (!table) return;
    TVkStrGrid& grid = table->Grid();
    QWidget* parent = FPanelDetail->parentWidget();
    const QRect cell = grid.CellRect(grid.Col(), grid.Row());
    QPoint at = grid.mapTo(parent, cell.bottomLeft());
    at.setX(std::clamp(at.x(), 0, std::max(0, parent->width() - FPanelDetail->width())));
    if (at.y() + FPanelDetail->height() > parent->height())
        at.setY(std::max(0, grid.mapTo(parent, cell.topLeft()).y() - FPanelDetail->height()));
    FPanelDetail->move(at);
}

void TInfoPanel::ActionShowDetailExecute(QObject*)
{
    TTagTable* table = TTagTable::Of(FForm);
    if (!table) return;
    TVkStrGrid& grid = table->Grid();
    const TGridRect sel = grid.Selection();
    const int top = sel.Top, bottom = sel.Bottom;
    QWidget* parent = FPanelDetail->parentWidget();
    const QFontMetrics fm(FMemoDetail->font());
    QWidget* strip = FForm.Panes.PanelThumbnail;
    if (const int width = ThumbnailStripWidth(FForm.Panes); width > 0) SetTagOf(strip, width);
    if (top < bottom) {
        FDetailFile = TNodeHandle();
        ++FDetailGeneration;   // a file's lines still being read are not wanted now
        setStripWidth(0);
        QList<TTotalsRow> rows;
        for (int r = top; r <= bottom; ++r) {
            TTreeNode* node = r >= grid.FixedRows() && r < grid.RowCount() ? table->RowNode(r) : nullptr;
            TTagList* m = node ? node->Data() : nullptr;
            rows << (m ? TTotalsRow{true, quint64(std::max<qint64>(0, m->FileSize)), m->PlayLength} : TTotalsRow{});
        }
        FMemoDetail->setPlainText(TotalsLines(rows).join(QLatin1Char('\n')));
        // Big enough for the five lines.
        FPanelDetail->resize(std::max(FPanelDetail->width(), fm.horizontalAdvance(QLatin1Char('_')) * 40),
                             std::max(FPanelDetail->height(), fm.height() * 8 + 8 + 20));
    } else {
        TTreeNode* node = table->RowNode(grid.Row());
        TTagList* model = node ? node->Data() : nullptr;
        if (!model || model->IsBeingWritten()) return;
        FDetailFile = node->Handle();
        // The strip shows when the file holds pictures; while they are still
        // being read it follows them when they arrive (ThumbnailsFollowPictures).
        TArtworkPanel* artwork = TArtworkPanel::Of(FForm);
        if (artwork) artwork->ShowFile(node);
        const bool pictures = artwork && artwork->CurrentFile() == FDetailFile && !artwork->PictureList.isEmpty();
        setStripWidth(pictures ? TagOf(strip) : 0);
        FMemoDetail->setPlainText(QString());
        const quint64 generation = ++FDetailGeneration;
        QPointer<TInfoPanel> self(this);
        new TThreadReadDetails(model->FileName, model->Kind, [self, generation, parent](const QStringList& lines) {
            if (!self || generation != self->FDetailGeneration) return;
            self->FMemoDetail->setPlainText(lines.join(QLatin1Char('\n')));
            self->fitDetail(int(lines.size()), parent);
        });
    }
    placeDetail();
    QPalette colours = FMemoDetail->palette();
    colours.setColor(QPalette::Base, ColorToQColor(CurrentOptions()->DetailColor));
    colours.setColor(QPalette::Text, ReadableOn(colours.color(QPalette::Base), colours.color(QPalette::Text)));
    FMemoDetail->setPalette(colours);
    FPanelDetail->show();
    FPanelDetail->raise();
    // Shown, the panel is laid out anew: the strip gets its width back.
    SetThumbnailStripWidth(FForm.Panes, FStripWidth);
    if (FStripWidth > 0) JvxSliderThumbSizeChanged();
    FMemoDetail->setFocus();
}

void TInfoPanel::fitDetail(int lineCount, QWidget* parent)
{
    TMainPanes& p = FForm.Panes;
    const QFontMetrics m(FMemoDetail->font());
    const int caption = p.PanelDetailCaption->sizeHint().height();
    int height = lineCount * (m.height() + 1) + 20 + caption;
    // With pictures beside the text: room for a row of thumbnails and the slider.
    if (FStripWidth > 0)
        height = std::max(height, caption + p.JvxSliderThumbSize->value() + 3 * m.height() + 16 +
                                      p.Panel4->sizeHint().height());
    height = std::min(height, (parent->height() - 16) / 2);
    const int textWidth = std::min(m.horizontalAdvance(QLatin1Char('_')) * 80, parent->width() / 2);
    const int frame = 2 * FPanelDetail->frameWidth() + 2;
    const int strip = FStripWidth > 0 ? FStripWidth + p.SplitterDetail->handleWidth() : 0;
    FPanelDetail->resize(textWidth + frame + strip, height);
    SetThumbnailStripWidth(p, FStripWidth);
    placeDetail();
}

void TInfoPanel::ThumbnailsFollowPictures()
{
    // Only a shown panel of one file follows that file's pictures.
    const TArtworkPanel* artwork = TArtworkPanel::Of(FForm);
    if (!artwork || !FPanelDetail || !FPanelDetail->isVisible() || !FDetailFile ||
        artwork->CurrentFile() != FDetailFile || artwork->Loading())
        return;
    if (!artwork->PictureList.isEmpty()) {
        if (FStripWidth == 0) setStripWidth(TagOf(FForm.Panes.PanelThumbnail));
        JvxSliderThumbSizeChanged();
    } else if (FStripWidth > 0) {
        SetTagOf(FForm.Panes.PanelThumbnail, FStripWidth);
        setStripWidth(0);
    }
    placeDetail();
}

bool TInfoPanel::detailEvent(QObject* watched, QEvent* e)
{
    if (!FMemoDetail || !FPanelDetail || watched != FMemoDetail) return false;
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return false;
        switch (key->key()) {
        case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Home:
        case Qt::Key_Left: case Qt::Key_Up: case Qt::Key_Right: case Qt::Key_Down:
            return false;
        default:
            FForm.Panes.StrGridMP3->setFocus();
            return true;
        }
    }
    return false;
}
