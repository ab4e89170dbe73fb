/*
 * Adds callbacks to a QTabBar that can refuse or take over tab switches and the closing, adding,
 * moving and renaming of tabs. Clicks, closing and adding change the current tab through
 * SetTabIndexQuietly with signals blocked, then call OnChange themselves. A press arms a drag;
 * movement past kDragThreshold starts it. DragOver then keeps the drop slot in FLastNewIndex for
 * paintEvent's divider, and release either drops or cancels before EndDrag resets the flags. A
 * QLineEdit laid over a tab renames it and is committed by Enter, by losing focus, by a click on
 * the strip or by CanChange.
 */
#include "controls/vktabcontrol.h"

#include "controls/gridcursors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QToolButton>

namespace {
// A press turns into a drag once the mouse has moved this many pixels along either axis.
constexpr int kDragThreshold = 5;
}

TVkTabControl::TVkTabControl(QWidget* parent)
    : QTabBar(parent)
{
    // The divider starts in the application's highlight color.
    MoveDividerColor = QApplication::palette().color(QPalette::Highlight);
    // One close button serves all tabs; PlaceCloseButton moves it over the active tab, and it
    // starts hidden.
    FXPCloseButton = new QToolButton(this);
    FXPCloseButton->setIcon(QIcon(CloseButtonGlyph()));
    FXPCloseButton->setIconSize(QSize(16, 16));
    FXPCloseButton->setAutoRaise(true);
    FXPCloseButton->setFixedSize(16, 16);
    FXPCloseButton->hide();
    connect(FXPCloseButton, &QToolButton::clicked, this, [this] { CloseButtonClick(); });
    // Tracking gives hover moves, which place or hide the close button.
    setMouseTracking(true);
}

TVkTabControl::~TVkTabControl() = default;

QPixmap TVkTabControl::CloseButtonGlyph() const
{
    return QPixmap(QStringLiteral(":/controls/VkCloseButtonRed.xpm"));
}

void TVkTabControl::SetCloseButton(bool value)
{
    FCloseButton = value;
    update();
}

void TVkTabControl::SetModified(bool value)
{
    // Only a change from false to true fires OnModified; setting true again stays silent, and
    // clearing fires nothing.
    if (value == FModified) return;
    FModified = value;
    if (value && OnModified) OnModified(this);
}

bool TVkTabControl::Vertical() const
{
    const QTabBar::Shape s = shape();
    return s == RoundedWest || s == RoundedEast || s == TriangularWest || s == TriangularEast;
}

void TVkTabControl::SetTabIndexQuietly(int Index)
{
    // The previous blocking state is restored, so a caller that had already blocked signals keeps
    // them blocked.
    const bool blocked = blockSignals(true);
    setCurrentIndex(Index);
    blockSignals(blocked);
}

// ---------------------------------------------------------------- close button

void TVkTabControl::PlaceCloseButton(int Index)
{
    const QRect R = tabRect(Index);
    const int w = FXPCloseButton->width(), h = FXPCloseButton->height();
    // Vertical tabs get the button centred across the tab at its bottom; horizontal tabs get it at
    // the right edge, centred top to bottom. A tab at x 100 with width 80 and a 16-pixel button
    // gives x 164.
    if (Vertical()) FXPCloseButton->move((R.left() + R.left() + R.width() - w) / 2, R.top() + R.height() - h);
    else FXPCloseButton->move(R.left() + R.width() - w, (R.top() + R.top() + R.height() - h) / 2);
    FXPCloseButton->show();
    FXPCloseButton->raise();
}

void TVkTabControl::CloseButtonClick()
{
    // The button hides whether or not the close was allowed.
    if (CanCloseTab(TabIndex())) TabClose(TabIndex());
    FXPCloseButton->hide();
}

bool TVkTabControl::CanCloseTab(int Index)
{
    // An out-of-range index is refused without asking OnTabClosing, which may clear allow.
    if (Index < 0 || Index >= count()) return false;
    bool allow = true;
    if (OnTabClosing) OnTabClosing(this, Index, allow);
    return allow;
}

// ---------------------------------------------------------------- tab operations

void TVkTabControl::TabClose(int Index)
{
    if (Index < 0 || Index >= count()) return;
    // Whether the closed tab was current is recorded before the removal.
    const bool wasActive = Index == TabIndex();
    {
        // The tab goes also when the handler raises.
        struct Remove {
            TVkTabControl& t;
            int i;
            ~Remove()
            {
                const bool blocked = t.blockSignals(true);
                t.removeTab(i);
                t.blockSignals(blocked);
            }
        } remove{*this, Index};
        // OnTabClosed runs while the tab still exists at its index; the removal happens when
        // remove goes out of scope.
        if (OnTabClosed) OnTabClosed(this, Index);
    }
    if (wasActive && count() > 0) {
        // The tab now at the same index becomes current, or the last tab if the closed one was
        // last. Closing active index 3 of 4 leaves 3 tabs and selects index 2.
        SetTabIndexQuietly(Index < count() ? Index : count() - 1);
        PlaceCloseButton(TabIndex());
        if (OnChange) OnChange(this);
    }
    // Every in-range close marks the control modified.
    SetModified(true);
}

void TVkTabControl::TabAdd(int NewIndex, const QString& TabName)
{
    // An out-of-range index appends: -1 with 4 tabs becomes 4.
    if (NewIndex < 0 || NewIndex > count()) NewIndex = count();
    // CanChange may first commit a running rename, and a refusal adds nothing.
    if (!CanChange()) return;
    // A set OnTabAdded inserts the tab itself; NewIndex is selected afterwards either way.
    if (OnTabAdded) OnTabAdded(this, NewIndex, TabName);
    else {
        const bool blocked = blockSignals(true);
        insertTab(NewIndex, TabName);
        blockSignals(blocked);
    }
    SetTabIndexQuietly(NewIndex);
    SetModified(true);
}

void TVkTabControl::TabMove(int NewIndex)
{
    if (NewIndex < 0 || NewIndex >= count()) return;
    // The handler, when set, receives the current index as the source and does the move itself.
    if (OnTabMoved) OnTabMoved(this, TabIndex(), NewIndex);
    else {
        const bool blocked = blockSignals(true);
        moveTab(TabIndex(), NewIndex);
        blockSignals(blocked);
    }
    SetModified(true);
    FXPCloseButton->hide();
}

void TVkTabControl::TabRename(int Index, const QString& NewName)
{
    if (Index < 0 || Index >= count()) return;
    bool allow = true;
    if (OnTabRename) OnTabRename(this, Index, NewName, allow);
    // A refused or same-name rename changes nothing and leaves Modified alone.
    if (allow && tabText(Index) != NewName) {
        setTabText(Index, NewName);
        SetModified(true);
    }
    if (FEditWindow) FEditWindow->hide();
}

bool TVkTabControl::CanChange()
{
    // A running rename is committed first, so OnChanging is asked with the new name already in
    // place.
    if (FEditWindow && FEditWindow->isVisible()) TabRename(FEditIndex, FEditWindow->text());
    bool result = true;
    if (OnChanging) OnChanging(this, result);
    return result;
}

// ---------------------------------------------------------------- in-place rename

void TVkTabControl::GoEditTabName()
{
    if (!FEditWindow) {
        // Created on first use; the event filter routes its keys and focus loss to eventFilter.
        FEditWindow = new QLineEdit(this);
        FEditWindow->hide();
        FEditWindow->installEventFilter(this);
    }
    // Nothing happens while a rename is already showing or when there is no current tab.
    if (FEditWindow->isVisible() || TabIndex() < 0) return;
    const QRect R = tabRect(TabIndex());
    if (Vertical()) {
        // A vertical tab is narrow, so the box is as wide as the tab is tall plus two text lines.
        // It lines up with the left edge for West shapes and with the right edge otherwise.
        const int w = R.height() + 2 * fontMetrics().height();
        const int left = (shape() == RoundedWest || shape() == TriangularWest) ? R.left() : R.left() + R.width() - w;
        FEditWindow->setGeometry(left, R.top(), w, FEditWindow->sizeHint().height());
    } else {
        FEditWindow->setGeometry(R);
    }
    FEditWindow->setText(tabText(TabIndex()));
    // FEditIndex keeps the tab being renamed, so the commit goes to that tab even if the current
    // tab changes.
    FEditIndex = TabIndex();
    FEditWindow->show();
    FEditWindow->setFocus();
}

bool TVkTabControl::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == FEditWindow) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                TabRename(FEditIndex, FEditWindow->text());
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                FEditWindow->hide();   // hidden first: losing the focus now renames nothing
                return true;
            }
        } else if (e->type() == QEvent::FocusOut && FEditWindow->isVisible()) {
            TabRename(FEditIndex, FEditWindow->text());
        }
    }
    return QTabBar::eventFilter(watched, e);
}

// ---------------------------------------------------------------- input

void TVkTabControl::mousePressEvent(QMouseEvent* e)
{
    // A click on the strip ends a rename in progress, as leaving the editor
    // does (the strip takes no focus from it): a double click then copies
    // the tab under its new name.
    if (FEditWindow && FEditWindow->isVisible()) TabRename(FEditIndex, FEditWindow->text());
    const QPoint pos = e->position().toPoint();
    const int index = tabAt(pos);
    // Switching asks CanChange first; a refusal returns before a drag is armed.
    if (e->button() == Qt::LeftButton && index >= 0 && index != TabIndex()) {
        if (!CanChange()) return;   // refused before the tab bar switches
        SetTabIndexQuietly(index);
        if (OnChange) OnChange(this);
    }
    if (e->button() == Qt::LeftButton && AllowTabMoving) {
        FDragPending = true;
        FDragStart = pos;
    }
    // QTabBar's own press handler is never called, so the bar does not switch tabs by itself.
    e->accept();
}

void TVkTabControl::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (FDragPending && (e->buttons() & Qt::LeftButton)) {
        const QPoint d = pos - FDragStart;
        if (!FDragging && (std::abs(d.x()) >= kDragThreshold || std::abs(d.y()) >= kDragThreshold)) FDragging = true;
        if (FDragging) {
            // During a drag, the close button and QTabBar's hover handling are skipped.
            DragOver(pos, e->modifiers() & Qt::ControlModifier);
            return;
        }
    }
    // The close button shows only when enabled, with more than one tab, and with the mouse over
    // the active tab.
    if (FCloseButton && count() > 1 && tabAt(pos) == TabIndex()) PlaceCloseButton(TabIndex());
    else FXPCloseButton->hide();
    QTabBar::mouseMoveEvent(e);
}

void TVkTabControl::mouseReleaseEvent(QMouseEvent* e)
{
    if (FDragging && e->button() == Qt::LeftButton) {
        // The drop happens only if the last DragOver accepted it.
        if (FDragAccepted) DragDrop(e->position().toPoint(), e->modifiers() & Qt::ControlModifier);
        else DragCanceled();
        EndDrag();
        return;
    }
    // Any other release clears a pending drag without calling QTabBar's handler.
    EndDrag();
    e->accept();
}

void TVkTabControl::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Double clicks go only to OnDblClick, not to QTabBar.
    if (OnDblClick) OnDblClick(this);
    e->accept();
}

void TVkTabControl::keyPressEvent(QKeyEvent* e)
{
    // Escape during a drag cancels it and is consumed.
    if (FDragging && e->key() == Qt::Key_Escape) {
        DragCanceled();
        EndDrag();
        return;
    }
    // Keys that switch tabs ask first.
    if ((e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Up ||
         e->key() == Qt::Key_Down || e->key() == Qt::Key_Home || e->key() == Qt::Key_End) && !CanChange())
        return;
    const int before = TabIndex();
    QTabBar::keyPressEvent(e);
    // OnChange fires only if QTabBar's handler really changed the index; Left on the first tab
    // fires nothing.
    if (TabIndex() != before && OnChange) OnChange(this);
}

void TVkTabControl::wheelEvent(QWheelEvent* e)
{
    // A refused change drops the whole wheel event.
    if (!CanChange()) return;
    const int before = TabIndex();
    QTabBar::wheelEvent(e);
    if (TabIndex() != before && OnChange) OnChange(this);
}

// ---------------------------------------------------------------- dragging tabs

void TVkTabControl::DragOver(QPoint pos, bool ctrl)
{
    const int index = tabAt(pos);
    // Off any tab the drop is refused: the cursor shows crNoDrop and the divider is cleared.
    bool accept = index >= 0;
    bool before = false;
    if (accept) {
        const QRect R = tabRect(index);
        if (ctrl) {
            if (AllowTabCopy) {
                setCursor(ScreenCursor(crVkDragPlus));
                // A copy goes before or after the hovered tab, depending on which half holds the
                // pointer.
                before = Vertical() ? pos.y() < R.center().y() : pos.x() < R.center().x();
            } else {
                accept = false;
            }
        } else {
            setCursor(ScreenCursor(crDrag));
            // A move marks the slot before the hovered tab when dragging toward the start and
            // after it otherwise. Hovering the dragged tab itself refuses the drop.
            before = index < TabIndex();
            accept = index != TabIndex();
        }
    }
    FDragAccepted = accept;
    if (accept) {
        // newIndex is the slot where the tab would go: hovering tab 2 with before false gives 3. A
        // repaint happens only when the slot changes.
        const int newIndex = index + (before ? 0 : 1);
        if (newIndex != FLastNewIndex) {
            FLastNewIndex = newIndex;
            FLastBefore = before;
            update();
        }
        return;
    }
    setCursor(ScreenCursor(crNoDrop));
    if (FLastNewIndex >= 0) {
        FLastNewIndex = -1;
        update();
    }
}

void TVkTabControl::DragDrop(QPoint pos, bool ctrl)
{
    const int index = tabAt(pos);
    // Both need AllowTabMoving and a tab under the pointer. A copy inserts the current tab's text
    // at the slot from the last DragOver; a move goes to the hovered tab.
    if (AllowTabMoving && index >= 0) {
        if (ctrl) {
            if (TabIndex() >= 0) TabAdd(FLastNewIndex, tabText(TabIndex()));
        } else {
            TabMove(index);
        }
    }
    FLastNewIndex = -1;
    update();
}

void TVkTabControl::DragCanceled()
{
    FLastNewIndex = -1;
    update();
}

void TVkTabControl::EndDrag()
{
    FDragPending = false;
    FDragging = false;
    FDragAccepted = false;
    // The cursor returns to the bar's own cursor after the drag-time cursors set by DragOver.
    unsetCursor();
}

void TVkTabControl::paintEvent(QPaintEvent* e)
{
    QTabBar::paintEvent(e);
    if (FLastNewIndex < 0) return;
    // The divider: a 4-pixel bar on the leading or trailing edge of the target tab.
    const bool trailing = FLastNewIndex >= count() || !FLastBefore;
    // Trailing means the slot lies past the last tab or after its tab, and the bar then sits on
    // the far edge of the tab before the slot. Slot 3 with FLastBefore false marks tab 2's far
    // edge; slot 2 with FLastBefore true marks tab 2's near edge.
    const int target = trailing ? FLastNewIndex - 1 : FLastNewIndex;
    if (target < 0 || target >= count()) return;
    const QRect R = tabRect(target);
    QPainter p(this);
    if (Vertical()) {
        const int y = trailing ? R.top() + R.height() : R.top();
        // The bar is 4 pixels wide, centred on the edge: from 2 before it to 2 after.
        p.fillRect(QRect(R.left(), y - 2, R.width(), 4), MoveDividerColor);
    } else {
        const int x = trailing ? R.left() + R.width() : R.left();
        p.fillRect(QRect(x - 2, R.top(), 4, R.height()), MoveDividerColor);
    }
}
