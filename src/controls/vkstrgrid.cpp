/*
 * Connects a grid model to a Qt scroll area. Repaint requests go to the viewport, and viewport
 * paint events go to PaintGrid. Mouse, wheel and key events are turned into the model's MouseDown,
 * MouseMove, MouseUp, KeyDown and wheel calls, and most are wrapped in a TInputScope that records
 * the input kind and shift state. The scroll bars copy the model's scroll info in ApplyScrollInfo
 * and send user actions back through onScrollAction. A QLineEdit, created when first needed, edits
 * cells in place; FEditCol and FEditRow hold the cell it opened on, so commitEditor writes there
 * even after the current cell has moved.
 */
#include "controls/vkstrgrid.h"
#include "controls/texttooltip.h"

#include "controls/gridcursors.h"
#include "controls/hintwindow.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>

// Sets one bit for each held modifier and mouse button: Ctrl with the left button down gives
// ssCtrl | ssLeft. Key events pass no buttons, so they carry only modifier bits.
TShiftState ShiftStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    TShiftState s = 0;
    if (mods & Qt::ShiftModifier) s |= ssShift;
    if (mods & Qt::ControlModifier) s |= ssCtrl;
    if (mods & Qt::AltModifier) s |= ssAlt;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

namespace {

// Any button other than right or middle, NoButton included, is reported as mbLeft.
TMouseButton ButtonOf(Qt::MouseButton b)
{
    return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

} // namespace

TVkStrGrid::TVkStrGrid(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::Box);
    setFocusPolicy(Qt::StrongFocus);
    // Tracking makes the viewport send move events with no button held, so MouseMove sees plain
    // hovering too.
    viewport()->setMouseTracking(true);
    // Qt does not clear the viewport before each paintEvent; filling the painted rect is left to
    // PaintGrid.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Font holds a copy of the widget font; changeEvent refreshes it whenever the font changes.
    Font = font();
    // Only slider actions are forwarded, not value changes, so values set by ApplyScrollInfo do
    // not reach the grid's scroll handlers as actions.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { onScrollAction(true, action); });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { onScrollAction(false, action); });
    // The client size is set before UpdateScrollRange, so the range is computed for the current
    // viewport.
    SetClientSize(viewport()->width(), viewport()->height());
    UpdateScrollRange();
    FSelectScroll = new QTimer(this);
    FSelectScroll->setInterval(60);
    connect(FSelectScroll, &QTimer::timeout, this, [this] {
        // The timer stops itself once the grid has left gsSelecting. Otherwise each 60 ms tick
        // scrolls one step toward FLastMouse, the last position seen by a press or move.
        if (GridState() != gsSelecting) FSelectScroll->stop();
        else SelectingScrollStep(FLastMouse.x(), FLastMouse.y());
    });
}

TVkStrGrid::~TVkStrGrid() = default;

// ---------------------------------------------------------------- repaint hooks

void TVkStrGrid::InvalidateGrid()
{
    viewport()->update();
}

void TVkStrGrid::InvalidatePixels(const QRect& r)
{
    viewport()->update(r);
}

void TVkStrGrid::SetRedraw(bool on)
{
    viewport()->setUpdatesEnabled(on);
}

void TVkStrGrid::Repaint()
{
    viewport()->update();
}

void TVkStrGrid::SetMouseCursor(int cursorId)
{
    // The cached index avoids calling setCursor again for every mouse move that asks for the same
    // cursor.
    if (cursorId == FCursorIndex) return;
    FCursorIndex = cursorId;
    viewport()->setCursor(ScreenCursor(cursorId));
}

// ---------------------------------------------------------------- scroll bars

void TVkStrGrid::ApplyScrollInfo(bool vertical)
{
    const TGridScrollInfo& info = vertical ? VertScrollInfo() : HorzScrollInfo();
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    // A bar is managed only when ScrollBars() names its direction or ssBoth; an unmanaged bar is
    // switched off by its policy.
    const bool managed = vertical ? (ScrollBars() == ssVertical || ScrollBars() == ssBoth)
                                  : (ScrollBars() == ssHorizontal || ScrollBars() == ssBoth);
    // Raised while the bar is being set, so onScrollAction ignores any action that fires during
    // this time.
    FApplyingScroll = true;
    const Qt::ScrollBarPolicy policy = managed ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (vertical && verticalScrollBarPolicy() != policy) setVerticalScrollBarPolicy(policy);
    if (!vertical && horizontalScrollBarPolicy() != policy) setHorizontalScrollBarPolicy(policy);
    // Qt counts the range in thumb positions: the last one is Max - Page + 1.
    bar->setRange(info.Min, std::max(info.Min, info.Max - info.Page + 1));
    // A page of 0 would give a zero page step, so the step is at least 1. With Min 0, Max 99 and
    // Page 20 the range set above runs from 0 to 80.
    bar->setPageStep(std::max(1, info.Page));
    bar->setSingleStep(1);
    bar->setTracking(HasOption(goThumbTracking));
    // While the user holds the thumb, its value is left alone so the thumb does not jump under the
    // mouse.
    if (!bar->isSliderDown()) bar->setValue(info.Pos);
    FApplyingScroll = false;
}

void TVkStrGrid::onScrollAction(bool vertical, int action)
{
    if (FApplyingScroll) return;
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    TScrollCode code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
    case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
    case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
    // A move while the thumb is held is scTrack; any other move is scPosition.
    case QAbstractSlider::SliderMove: code = bar->isSliderDown() ? scTrack : scPosition; break;
    case QAbstractSlider::SliderToMinimum: code = scTop; break;
    case QAbstractSlider::SliderToMaximum: code = scBottom; break;
    // Other actions, such as SliderNoAction, do not reach the grid at all.
    default: return;
    }
    // The thumb position is handed to the grid before the scroll handler runs, so that scTrack and
    // scPosition can read it.
    SetTrackPos(vertical, bar->sliderPosition());
    // After the grid scrolls, the thumb is set back to TopRow or LeftCol, except while tracking. A
    // page step that the grid clamps therefore shows the real position.
    if (vertical) WMVScroll(code);
    else WMHScroll(code);
    // The bar shows where the grid is, not where the click would have put it.
    if (code != scTrack) bar->setSliderPosition(vertical ? TopRow() : LeftCol());
}

// ---------------------------------------------------------------- editor

void TVkStrGrid::ShowEditor()
{
    // Without goEditing the request stops here and never reaches the model.
    if (!HasOption(goEditing)) return;
    TGridModel::ShowEditor();
}

void TVkStrGrid::HideEditor()
{
    // The visible editor's text is committed first, so hiding does not drop typed text. Escape in
    // eventFilter goes around this to discard the edit.
    if (FEditor && FEditor->isVisible()) commitEditor();
    TGridModel::HideEditor();
}

void TVkStrGrid::commitEditor()
{
    // FEditCol below 0 means no edit is open, so a second commit returns at once.
    if (!FEditor || FEditCol < 0) return;
    const QString text = FEditor->text();
    const int c = FEditCol, r = FEditRow;
    // The edit cell is cleared before the hide and the write, so a commit reached again from those
    // steps or from the handler finds no open edit.
    FEditCol = FEditRow = -1;
    FEditor->hide();
    // Unchanged text neither writes the cell nor fires OnSetEditText.
    if (text != Cells(c, r)) {
        SetCells(c, r, text);
        if (OnSetEditText) OnSetEditText(this, c, r, text);
    }
}

void TVkStrGrid::placeEditor()
{
    const QRect r = CellRect(Col(), Row());
    // An empty rect means the cell has no visible area; the editor is then hidden rather than
    // given a zero size.
    if (r.isEmpty()) {
        FEditor->hide();
        return;
    }
    FEditor->setGeometry(r);
}

void TVkStrGrid::UpdateEditor()
{
    // An edit needs editor mode, goEditing and a current cell outside the fixed rows and columns.
    // Without all of them, an open edit is committed and closed.
    const bool want = EditorMode() && HasOption(goEditing) && Row() >= FixedRows() && Col() >= FixedCols();
    if (!want) {
        if (FEditor && FEditor->isVisible()) commitEditor();
        return;
    }
    if (!FEditor) {
        // Being a child of the viewport puts the editor in the same coordinates as CellRect. The
        // event filter sends its keys through eventFilter.
        FEditor = new QLineEdit(viewport());
        FEditor->setFrame(false);
        FEditor->installEventFilter(this);
        FEditor->hide();
    }
    // If the current cell moved during an edit, the old cell is committed here and the editor
    // reopens on the new cell below.
    if (FEditor->isVisible() && (FEditCol != Col() || FEditRow != Row())) commitEditor();
    if (!FEditor->isVisible()) {
        FEditCol = Col();
        FEditRow = Row();
        FEditor->setText(Cells(FEditCol, FEditRow));
        placeEditor();
        // The editor is shown only when the cell has area. Otherwise the edit stays recorded in
        // FEditCol and FEditRow with the editor hidden.
        if (!CellRect(Col(), Row()).isEmpty()) {
            FEditor->show();
            FEditor->setFocus();
            FEditor->selectAll();
        }
    }
}

bool TVkStrGrid::InplaceEditorShowing() const
{
    return FEditor && FEditor->isVisible();
}

void TVkStrGrid::InplaceEditorCopy()
{
    if (FEditor) FEditor->copy();
}

void TVkStrGrid::InplaceEditorPaste(const QString& text)
{
    if (FEditor) FEditor->insert(text);
}

bool TVkStrGrid::eventFilter(QObject* watched, QEvent* e)
{
    // Only key presses in the editor are taken here; everything else goes to the base filter.
    if (watched == FEditor && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter commits through HideEditor and gives the focus back to the grid.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            HideEditor();
            setFocus();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            // Escape clears the edit cell before hiding, so nothing is committed. It calls the
            // base HideEditor directly, skipping this class's commit.
            FEditCol = FEditRow = -1;
            FEditor->hide();
            TGridModel::HideEditor();
            setFocus();
            return true;
        }
        // Up, Down, PageUp and PageDown commit the edit and are then replayed to the grid's
        // keyPressEvent, so the current row moves. Left and Right stay with the line edit to move
        // its caret.
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->key() == Qt::Key_PageUp ||
            k->key() == Qt::Key_PageDown) {
            HideEditor();
            setFocus();
            keyPressEvent(k);
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, e);
}

// ---------------------------------------------------------------- child controls

void TVkStrGrid::FollowCurrentCell()
{
    // An edit opened on another cell is committed before the children move.
    if (FEditor && FEditor->isVisible() && (FEditCol != Col() || FEditRow != Row())) commitEditor();
    // headerBottom is the bottom pixel of the last fixed row, or 0 without fixed rows. Children at
    // or above it are left in place below.
    const int headerBottom = FixedRows() > 0 ? RectBottom(CellRect(0, FixedRows() - 1)) : 0;
    for (QObject* o : viewport()->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow()) continue;
        if (w->height() == 1) {
            // The one-pixel row marker stays under the current row.
            const QRect R = CellRect(LeftCol(), Row());
            // The marker is shown only while the current row has width and its bottom lies above
            // the client height.
            const bool visible = R.width() > 0 && RectBottom(R) < ClientHeight();
            if (visible) w->move(w->x(), RectBottom(R));
            w->setVisible(visible);
            w->update();
            continue;
        }
        if (!w->isVisible() || w->y() <= headerBottom) continue;
        const QRect R = CellRect(Col(), Row());
        // Other visible children follow the current cell's top-left corner, and a combo box's open
        // popup is closed.
        if (R.width() > 0) {
            w->move(R.topLeft());
            if (auto* combo = qobject_cast<QComboBox*>(w)) combo->hidePopup();
            w->update();
        } else if (w == FEditor) {
            HideEditor();   // the typed text goes into its cell, not away with the editor
            setFocus();
        } else {
            w->hide();
            setFocus();
        }
    }
}

// ---------------------------------------------------------------- events

bool TVkStrGrid::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        // The tooltip is the text before the first '|': a Hint of "Sum|Total of the column" shows
        // "Sum". The event is always consumed, and a shown tip is hidden when there is nothing to
        // show.
        const QString tip = Hint.section(QLatin1Char('|'), 0, 0);
        if (ShowHint && !tip.isEmpty()) ShowTextToolTip(help->globalPos(), tip, this);
        else QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::event(e);
}

void TVkStrGrid::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    PaintGrid(p, e->rect());
}

void TVkStrGrid::resizeEvent(QResizeEvent* e)
{
    // The base handler runs first, so the viewport already has its new size before the model
    // resizes and the children follow the current cell.
    QAbstractScrollArea::resizeEvent(e);
    SetClientSize(viewport()->width(), viewport()->height());
    WMSize();
    FollowCurrentCell();
}

void TVkStrGrid::showEvent(QShowEvent* e)
{
    QAbstractScrollArea::showEvent(e);
    // Client size and scroll range are worked out again on show, from the viewport's size at that
    // moment.
    SetClientSize(viewport()->width(), viewport()->height());
    UpdateScrollRange();
}

void TVkStrGrid::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange) {
        Font = font();
        InvalidateGrid();
    }
    QAbstractScrollArea::changeEvent(e);
}

void TVkStrGrid::mousePressEvent(QMouseEvent* e)
{
    // Only the left button takes the focus.
    if (e->button() == Qt::LeftButton) setFocus();
    const QPoint p = e->position().toPoint();
    // FLastMouse is what the selection-scroll timer steps toward.
    FLastMouse = p;
    const TShiftState shift = ShiftStateOf(e->modifiers(), e->buttons());
    TInputScope input(*this, {TGridInput::Mouse, shift, 0});
    MouseDown(ButtonOf(e->button()), shift, p.x(), p.y());
    // The timer starts only if MouseDown put the grid into gsSelecting.
    if (GridState() == gsSelecting) FSelectScroll->start();
}

void TVkStrGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    const TShiftState shift = ShiftStateOf(e->modifiers(), e->buttons());
    TInputScope input(*this, {TGridInput::Mouse, shift, 0});
    // A double click reaches the grid as another MouseDown with ssDouble added.
    MouseDown(ButtonOf(e->button()), shift | ssDouble, p.x(), p.y());
}

void TVkStrGrid::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    FLastMouse = p;
    const TShiftState shift = ShiftStateOf(e->modifiers(), e->buttons());
    TInputScope input(*this, {TGridInput::Mouse, shift, 0});
    MouseMove(shift, p.x(), p.y());
}

void TVkStrGrid::mouseReleaseEvent(QMouseEvent* e)
{
    // The timer stops before MouseUp, so no scroll step runs once the selection has ended.
    FSelectScroll->stop();
    const QPoint p = e->position().toPoint();
    const TShiftState shift = ShiftStateOf(e->modifiers(), e->buttons());
    TInputScope input(*this, {TGridInput::Mouse, shift, 0});
    MouseUp(ButtonOf(e->button()), shift, p.x(), p.y());
}

void TVkStrGrid::wheelEvent(QWheelEvent* e)
{
    // One row per notch (120 units), whatever the desktop's wheel setting.
    FWheelDelta += e->angleDelta().y();
    // Small deltas from high-resolution wheels add up across events. Two events of 60 make one
    // step up, and a remainder of 30 waits for later events.
    bool used = false;
    const TShiftState shift = ShiftStateOf(e->modifiers(), e->buttons());
    const QPoint pos = e->position().toPoint();
    while (FWheelDelta >= 120) {
        FWheelDelta -= 120;
        used |= DoMouseWheelUp(shift, pos);
    }
    while (FWheelDelta <= -120) {
        FWheelDelta += 120;
        used |= DoMouseWheelDown(shift, pos);
    }
    // A wheel event that the grid did not use goes on to the parent.
    e->setAccepted(used);
}

void TVkStrGrid::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    const TShiftState shift = ShiftStateOf(e->modifiers());
    {
        // The scope is closed before the Escape and typing checks below run.
        TInputScope input(*this, {TGridInput::Key, shift, key});
        KeyDown(key, shift);
    }
    // Escape with no editor open is not the grid's: it goes on to the window,
    // where a dialog takes it as Cancel.
    if (key == Qt::Key_Escape) {
        e->ignore();
        return;
    }
    // Plain means no Ctrl or Alt; Shift still counts, so capital letters start an edit.
    const bool plain = !(shift & (ssCtrl | ssAlt));
    // A printable first character opens the editor and sets its whole text to the typed text:
    // typing 'a' on a cell holding 'xyz' starts the edit as 'a'.
    if (key != 0 && plain && HasOption(goEditing) && !e->text().isEmpty() && e->text()[0].isPrint()) {
        // Typing starts the editor with the typed text.
        ShowEditor();
        if (FEditor && FEditor->isVisible()) FEditor->setText(e->text());
    } else if (key != 0 && plain && (key == Qt::Key_Return || key == Qt::Key_Enter) && HasOption(goEditing)) {
        ShowEditor();
    }
    // Every key other than Escape is accepted, so it does not go on to the parent.
    e->accept();
}

bool TVkStrGrid::focusNextPrevChild(bool next)
{
    // Returning false keeps Tab and Shift+Tab as key events for the grid.
    if (HasOption(goTabs)) return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// ---------------------------------------------------------------- fill hint

void TVkStrGrid::ShowFillHint(QPoint clientPos, const QString& hint)
{
    THintWindow& w = FillHintWindow();
    const QPoint global = viewport()->mapToGlobal(clientPos);
    // The hint's width is limited to the screen's width, or to 1920 pixels when the widget has no
    // screen.
    const int maxWidth = screen() ? screen()->geometry().width() : 1920;
    QRect r = w.CalcHintRect(maxWidth, hint);
    // The hint's top-left corner is placed at the given point, which is in viewport coordinates.
    r.moveTopLeft(global);
    w.ActivateHint(r, hint);
}

void TVkStrGrid::HideFillHint()
{
    FillHintWindow().ReleaseHandle();
}
