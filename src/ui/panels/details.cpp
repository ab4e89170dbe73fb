// The details panel over the tag table: the totals of several selected rows,
// or every tag line of one file read afresh in information mode (on a worker:
// the window never waits for the disk).
#include "controls/vkstrgrid.h"
#include "model/pictures/infotexts.h"
#include "model/taglist.h"
#include "platform/thread.h"
#include "ui/main/formmain.h"
#include "ui/panels/infopanel.h"
#include "ui/table/tagtable.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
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
    FPanelDetail = new QFrame(FForm.Panes.PanelBase);
    FPanelDetail->setObjectName(QStringLiteral("PanelDetail"));
    FPanelDetail->setFrameStyle(QFrame::Panel | QFrame::Raised);
    FPanelDetail->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(FPanelDetail);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    auto* caption = new QFrame(FPanelDetail);
    caption->setObjectName(QStringLiteral("PanelDetailCaption"));
    caption->setAutoFillBackground(true);
    caption->setBackgroundRole(QPalette::Highlight);
    auto* cl = new QHBoxLayout(caption);
    cl->setContentsMargins(4, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("タグ、ファイル情報の詳細"), caption);
    title->setForegroundRole(QPalette::HighlightedText);
    auto* close = new QToolButton(caption);
    close->setObjectName(QStringLiteral("SpeedButtonCloseDetail"));
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    cl->addWidget(title, 1);
    cl->addWidget(close);
    FMemoDetail = new QPlainTextEdit(FPanelDetail);
    FMemoDetail->setObjectName(QStringLiteral("MemoDetail"));
    FMemoDetail->setReadOnly(true);
    FMemoDetail->setLineWrapMode(QPlainTextEdit::NoWrap);
    FMemoDetail->setFrameStyle(QFrame::NoFrame);
    layout->addWidget(caption);
    layout->addWidget(FMemoDetail, 1);
    FPanelDetail->resize(223, 179);
    FPanelDetail->hide();
    FMemoDetail->installEventFilter(this);
    // The close button gives the focus back to the table, which hides the panel.
    QObject::connect(close, &QToolButton::clicked, this, [this] { FForm.Panes.StrGridMP3->setFocus(); });
    close->setFocusPolicy(Qt::NoFocus);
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
    if (top < bottom) {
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
        FMemoDetail->setPlainText(QString());
        const quint64 generation = ++FDetailGeneration;
        QPointer<TInfoPanel> self(this);
        new TThreadReadDetails(model->FileName, model->Kind, [self, generation, parent](const QStringList& lines) {
            if (!self || generation != self->FDetailGeneration) return;
            const QFontMetrics m(self->FMemoDetail->font());
            const int h = std::min(int(lines.size()) * (m.height() + 1) + 20 + 20, (parent->height() - 16) / 2);
            const int w = std::min(m.horizontalAdvance(QLatin1Char('_')) * 80, parent->width() / 2);
            self->FPanelDetail->resize(w, h);
            self->FMemoDetail->setPlainText(lines.join(QLatin1Char('\n')));
            self->placeDetail();
        });
    }
    placeDetail();
    FPanelDetail->show();
    FPanelDetail->raise();
    FMemoDetail->setFocus();
}

bool TInfoPanel::detailEvent(QObject* watched, QEvent* e)
{
    if (!FMemoDetail || !FPanelDetail || watched != FMemoDetail) return false;
    if (e->type() == QEvent::FocusOut) {
        // Hidden when the focus leaves, unless a long operation shows its wait cursor.
        if (!QGuiApplication::overrideCursor() && !FPanelDetail->isAncestorOf(QApplication::focusWidget()))
            FPanelDetail->hide();
    } else if (e->type() == QEvent::KeyPress) {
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
