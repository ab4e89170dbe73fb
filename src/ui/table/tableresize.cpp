// Resizing the control that floats over the tag table — the details panel
// while it is shown, else the open in-place editor — by dragging its border.
//
// Near a border (5 pixels on either side of it) the mouse shows a size
// cursor, over the table as well as over the control (on the widget under the
// mouse: nothing else of the window decides by the cursor's shape); a left press there
// takes hold of the border instead of selecting cells or moving the caret,
// and the border follows the mouse while the button is held. A control keeps
// at least 65 pixels in either direction. Single-line editors offer only
// their left and right borders; the details panel, memo and grid editors
// all four.
//
// The events come through an application event filter, so that the editors
// and the panel (which other parts of the window make) need no hook of their
// own. While a border is offered over the table, the table takes no focus on
// a press: the focus leaving the editor or the panel would close it.
#include "controls/celldraw.h"
#include "controls/vkstrgrid.h"
#include "model/editing/editorchoice.h"
#include "ui/editors/celleditors.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {
constexpr int kBand = 5;       // pixels on either side of a border
constexpr int kMinSize = 64;   // a border moves only while the size stays above this

const QString kHintTrackSwitch = QStringLiteral("Click: 共通∽個別切り替え");
const QString kHintTimeSwitch = QStringLiteral("Click: ミリ秒∽フレーム数切り替え");

bool isMouseEvent(QEvent::Type t)
{
    return t == QEvent::MouseMove || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
           t == QEvent::MouseButtonDblClick;
}

Qt::CursorShape cursorFor(int edges)
{
    const bool right = edges & TTagTable::ResizeRight, left = edges & TTagTable::ResizeLeft;
    const bool bottom = edges & TTagTable::ResizeBottom, top = edges & TTagTable::ResizeTop;
    if ((right && bottom) || (left && top)) return Qt::SizeFDiagCursor;
    if ((left && bottom) || (right && top)) return Qt::SizeBDiagCursor;
    if (right || left) return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}
} // namespace

QWidget* TTagTable::FloatingControl() const
{
    if (!FPanelDetail) FPanelDetail = FForm.findChild<QFrame*>(QStringLiteral("PanelDetail"));
    if (FPanelDetail && FPanelDetail->isVisible()) return FPanelDetail;
    QWidget* editor = FForm.Edit.CellEditor;
    return editor && editor->isVisible() ? editor : nullptr;
}

void TTagTable::restoreResizeCursor()
{
    if (FCursorWidget) {
        if (FCursorWasSet) FCursorWidget->setCursor(FSavedCursor);
        else FCursorWidget->unsetCursor();
    }
    FCursorWidget = nullptr;
}

void TTagTable::offerResizeEdges(int edges, QWidget* under)
{
    FResizeEdges = edges;
    if (edges != 0) {
        // The size cursor goes on the widget under the mouse, whose own cursor
        // comes back when the border is no longer offered.
        if (under && FCursorWidget != under) {
            restoreResizeCursor();
            FCursorWidget = under;
            FCursorWasSet = under->testAttribute(Qt::WA_SetCursor);
            FSavedCursor = under->cursor();
        }
        if (FCursorWidget) FCursorWidget->setCursor(cursorFor(edges));
        if (!FFocusHeld) {
            FGridFocusPolicy = FGrid->focusPolicy();
            FGrid->setFocusPolicy(Qt::NoFocus);
            FFocusHeld = true;
        }
        return;
    }
    restoreResizeCursor();
    if (FFocusHeld) FGrid->setFocusPolicy(FGridFocusPolicy);
    FFocusHeld = false;
}

bool TTagTable::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type type = e->type();
    if (type == QEvent::ContextMenu && (watched == FGrid || watched == FGrid->viewport()))
        return contextMenuEvent(static_cast<QContextMenuEvent*>(e));
    if (!isMouseEvent(type) && type != QEvent::Enter) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != &FForm) return false;
    QWidget* control = FloatingControl();
    const bool fromTable = w == FGrid->viewport();
    const bool fromControl = control && (w == control || control->isAncestorOf(w));
    if (!control || (!fromTable && !fromControl)) {
        // The mouse went elsewhere (or the control closed): no border is offered.
        if (FResizeEdges != 0 && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) offerResizeEdges(0, nullptr);
        return false;
    }
    // The control's parts report moves without a button too.
    if (FTrackedControl != control) {
        FTrackedControl = control;
        control->setMouseTracking(true);
        for (QWidget* child : control->findChildren<QWidget*>()) child->setMouseTracking(true);
    }
    if (type == QEvent::Enter) return false;
    return floatingMouse(w, static_cast<QMouseEvent*>(e));
}

bool TTagTable::floatingMouse(QWidget* sender, QMouseEvent* e)
{
    QWidget* control = FloatingControl();
    const QPoint p = control->parentWidget()->mapFromGlobal(e->globalPosition().toPoint());
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press on an offered border takes hold of it: no selection, no caret move.
        return FResizeEdges != 0;
    case QEvent::MouseButtonRelease:
        if (FResizeEdges == 0) return false;
        // The control keeps the focus (it never left it).
        if (control == FPanelDetail) {
            if (auto* memo = control->findChild<QPlainTextEdit*>(QStringLiteral("MemoDetail"))) memo->setFocus();
        } else {
            control->setFocus();
        }
        return true;
    default:
        break;
    }
    if (e->buttons() & Qt::LeftButton) {
        if (FResizeEdges == 0) return false;
        resizeFloatingControl(control, p);
        return true;
    }

    // No button: which borders lie under the mouse.
    const QRect b = control->geometry();
    const int L = b.left(), T = b.top(), R = L + b.width(), B = T + b.height();
    const bool outer = p.x() >= L - kBand && p.x() < R + kBand && p.y() >= T - kBand && p.y() < B + kBand;
    const bool inner = p.x() >= L + kBand && p.x() < R - kBand && p.y() >= T + kBand && p.y() < B - kBand;
    int edges = 0;
    if (outer && !inner) {
        if (p.x() > R - kBand) edges |= ResizeRight;
        else if (L - kBand < p.x() && p.x() < L + kBand) edges |= ResizeLeft;
        if (p.y() > B - kBand) edges |= ResizeBottom;
        else if (T - kBand < p.y() && p.y() < T + kBand) edges |= ResizeTop;
        // Single-line editors grow only sideways.
        const bool tall = qobject_cast<TVkStrGrid*>(control) || qobject_cast<QPlainTextEdit*>(control) ||
                          control == FPanelDetail;
        if (!tall) edges &= ResizeRight | ResizeLeft;
    }
    if (edges != FResizeEdges || (edges != 0 && FCursorWidget != sender)) offerResizeEdges(edges, sender);

    // The grid editors' own hints.
    auto* senderGrid = qobject_cast<TVkStrGrid*>(sender->parentWidget());
    if (qobject_cast<TVkStrGrid*>(control) && senderGrid && senderGrid != FGrid && sender == senderGrid->viewport())
        subGridHint(senderGrid, e->position().toPoint());
    return edges != 0;
}

void TTagTable::resizeFloatingControl(QWidget* control, const QPoint& p)
{
    const QRect b = control->geometry();
    int L = b.left(), T = b.top(), R = L + b.width(), B = T + b.height();
    if ((FResizeEdges & ResizeRight) && p.x() - L > kMinSize) R = p.x();
    else if ((FResizeEdges & ResizeLeft) && R - p.x() > kMinSize) L = p.x();
    if ((FResizeEdges & ResizeBottom) && p.y() - T > kMinSize) B = p.y();
    else if ((FResizeEdges & ResizeTop) && B - p.y() > kMinSize) T = p.y();
    control->setGeometry(L, T, R - L, B - T);
    auto* grid = qobject_cast<TVkStrGrid*>(control);
    if (!grid) return;
    // An editor grid: the value column fills the width; the close button stays at the right.
    if (FResizeEdges & (ResizeRight | ResizeLeft))
        grid->SetColWidths(1, std::max(20, grid->viewport()->width() - grid->ColWidths(0) - 1));
    if (const TCellEditors* editors = TCellEditors::Of(FForm);
        editors && editors->SpeedButtonClose && editors->SpeedButtonClose->parentWidget() == grid)
        editors->PlaceCloseButton();
}

void TTagTable::subGridHint(TVkStrGrid* grid, const QPoint& pos)
{
    const TGridCoord cell = grid->MouseToCell(pos.x(), pos.y());
    if (cell.X < 0 || cell.Y < 0) return;
    const TCellEditors* editors = TCellEditors::Of(FForm);
    if (cell.X == 0 && cell.Y == 0) {
        // The heading cell switches the track rows or the chapter time unit.
        QString hint;
        if (editors && grid == editors->StrGrid1 && !grid->Cells(0, 0).isEmpty()) hint = kHintTrackSwitch;
        else if (editors && grid == editors->StrGridDbl && editors->FrameRateTag() > 0) hint = kHintTimeSwitch;
        grid->Hint = hint;
        return;
    }
    if (FResizeEdges != 0) UpdateCellHint(*grid, cell.X, cell.Y, QString(), QString());
    else if (!UpdateCellHint(*grid, cell.X, cell.Y, QString(), HintSubGrid) && !grid->ShowHint) grid->Hint = HintSubGrid;
}
