// Editing inside the tag-mapping dialog's grid: drawing, which cells can be
// selected and typed into, the check boxes of the first column (click on a
// fixed cell of the row, or the space bar), hints, and the two editors of
// the MP4 column: the box chooser, which offers the boxes that no other row
// uses, and the freeform-name editor ("----:mean:name"). A name taken away
// from another row is only taken after the user agreed, and never from a
// fixed mapping.
#include "common/messagedialogs.h"
#include "controls/celldraw.h"
#include "controls/messagedialogs.h"
#include "controls/vkstrgrid.h"
#include "model/frames/mappinghelp.h"
#include "platform/dialogs.h"
#include "platform/strutils.h"
#include "ui/main/objecttag.h"
#include "ui/tagmap/tagmapdlg.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QToolTip>

namespace {
constexpr int kDiscard = 9999;
const QString kDuplicate = QStringLiteral("設定が重複しています。\n書き換えますか？");

// The cell of the last mouse release in the grid, kept across showings.
int LastClickCol = -999;
int LastClickRow = -999;

// The box name of a chooser line: the part before " :(" (the whole line without it).
QString boxNameOf(const QString& line)
{
    const int at = int(line.indexOf(QStringLiteral(" :(")));
    return at < 0 ? line : line.left(at);
}

// Items show the box name alone; the whole help line goes to the status bar.
class TAtomItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QWidget* combo = qobject_cast<const QWidget*>(parent());
        const QPalette& pal = combo ? combo->palette() : option.palette;
        painter->fillRect(option.rect, selected ? option.palette.color(QPalette::Highlight) : pal.color(QPalette::Base));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText));
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          boxNameOf(index.data().toString()));
    }
};

// The closed chooser shows the box name alone as well.
class TAtomComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        opt.currentText = boxNameOf(opt.currentText);
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }
};

QColor navy() { return QColor(0, 0, 128); }
} // namespace

// ------------------------------------------------------------------ set-up

void TTagMapDlg::bindGrid()
{
    TVkStrGrid& g = *StrGridFrames;
    g.OnDrawCell = [this](TGridModel*, int c, int r, const QRect& rect, TGridDrawState s) { drawCell(c, r, rect, s); };
    g.OnFixedCellClick = [this](TGridModel*, int c, int r) { StrGridFramesFixedCellClick(c, r); };
    g.OnKeyDown = [this](TGridModel*, int& key, TShiftState) { StrGridFramesKeyDown(key); };
    g.OnSelectCell = [this](TGridModel*, int c, int r, bool& can) { StrGridFramesSelectCell(c, r, can); };
    g.OnSetEditText = [this](TGridModel*, int c, int r, const QString& text) { StrGridFramesSetEditText(c, r, text); };
    g.OnMouseUp = [this](TGridModel*, TMouseButton, TShiftState, int x, int y) { StrGridFramesMouseUp(x, y); };
    g.OnMouseMove = [this](TGridModel*, TShiftState, int x, int y) { StrGridFramesMouseMove(x, y); };
    g.OnTopLeftChanged = [this](TGridModel*) { StrGridFramesTopLeftChanged(); };
}

void TTagMapDlg::setupAtomEditors()
{
    QWidget* sheet = StrGridFrames->parentWidget();
    auto* combo = new TAtomComboBox(sheet);
    combo->setObjectName(QStringLiteral("JvComboBoxAtom"));
    combo->setItemDelegate(new TAtomItemDelegate(combo));
    combo->setMaxVisibleItems(16);
    combo->setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(combo, &QComboBox::highlighted, this, [this](int index) { setStatus(JvComboBoxAtom->itemText(index)); });
    JvComboBoxAtom = combo;
    EditAtom = new QLineEdit(sheet);
    EditAtom->setObjectName(QStringLiteral("EditAtom"));
    EditAtom->setFixedWidth(233 * fontMetrics().height() / 13);
    for (QWidget* w : std::initializer_list<QWidget*>{JvComboBoxAtom, EditAtom}) {
        w->hide();
        w->installEventFilter(this);
    }
}

int TTagMapDlg::firstFrameRow() const { return StrGridFrames->FixedRows() + (FEdit ? FEdit->PseudoFrameCount : 0); }

bool TTagMapDlg::IsFixedCell(int col, int row) const
{
    if (!FEdit || row < 1 || row > FEdit->RowCount() || col < mcFlac || col > mcMp4) return false;
    return FEdit->Row(row).Fixed[size_t(col - mcFlac)];
}

bool TTagMapDlg::CanEditCell(int col, int row) const
{
    if (!FEdit || row < 1 || row > FEdit->RowCount()) return false;
    if (col == 4) return true;
    return col > 4 && col < TFrameTable::ColumnCount && row >= firstFrameRow() && !IsFixedCell(col, row);
}

// ------------------------------------------------------------------ drawing

void TTagMapDlg::drawCell(int col, int row, const QRect& rect, unsigned state)
{
    TVkStrGrid& g = *StrGridFrames;
    TGridCanvas& canvas = g.Canvas;
    if (!canvas.Painter || !FEdit) return;
    QString text = g.Cells(col, row);
    g.SetCanvasColor(col, row, state);
    // Cells that hold something of their own: the frame of column 1, the
    // fixed mappings, and the header cells of the editable columns.
    const bool marked = (row > 0 && (col == 1 || IsFixedCell(col, row))) || (row == 0 && col >= 4);
    const bool selected = state & gdSelected;
    if (!selected && marked) canvas.BrushColor = g.FixedColor;
    canvas.FillRect(rect);
    if (state & gdFixed) {
        QPainter& p = *canvas.Painter;
        p.save();
        p.setPen(palette().color(QPalette::WindowText));
        p.drawLine(RectRight(rect) - 1, rect.top() - 1, RectRight(rect) - 1, RectBottom(rect) - 1);
        p.drawLine(RectRight(rect) - 1, RectBottom(rect) - 1, rect.left(), RectBottom(rect) - 1);
        p.restore();
    }
    if (col == 0 && row > 0) {
        QRect box(rect.left(), rect.top(), rect.height(), rect.height());
        DrawCellCheckBox(g, box, text.toInt() != 0);
        return;
    }
    if (row - g.FixedRows() < FEdit->PseudoFrameCount) {
        if (col <= 4 && !selected) canvas.FontColor = navy();
        if (col >= mcFlac && row > 0) return;   // pseudo rows have no format names
    }
    if (col == mcMp4) text = Mp4BoxDisplayText(text);
    QPainter& p = *canvas.Painter;
    const QFont plain = p.font();
    if (row > 0 && marked) {
        QFont bold = plain;
        bold.setBold(true);
        p.setFont(bold);
    }
    DrawGridCellText(g, rect, text, -1, true);
    p.setFont(plain);
}

// ------------------------------------------------------------------ check boxes, keys, selection

void TTagMapDlg::toggleRow(int row)
{
    TVkStrGrid& g = *StrGridFrames;
    if (row < g.FixedRows() || row >= g.RowCount()) return;
    g.SetCells(0, row, g.Cells(0, row).toInt() == 0 ? QStringLiteral("1") : QStringLiteral("0"));
    g.InvalidateCell(0, row);
}

void TTagMapDlg::StrGridFramesFixedCellClick(int, int row)
{
    if (row > 0) toggleRow(row);
}

void TTagMapDlg::StrGridFramesKeyDown(int& key)
{
    TVkStrGrid& g = *StrGridFrames;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && g.Col() == mcMp4) {
        key = 0;
        BeginAtomEdit(mcMp4, g.Row());
    } else if (key == Qt::Key_Space) {
        // Reached only while no in-place editor is open: a blank typed into a
        // name goes into the name.
        key = 0;
        const int row = g.Row();
        toggleRow(row);
        if (row < g.RowCount() - 1) g.FocusCell(g.Col(), row + 1, true);
    }
}

void TTagMapDlg::StrGridFramesSelectCell(int col, int row, bool& canSelect)
{
    canSelect = row >= firstFrameRow() || col == 4;
}

void TTagMapDlg::StrGridFramesSetEditText(int col, int row, const QString& text)
{
    // The description is written into the edited copy at once.
    if (col != 4 || !FEdit || row < 1 || row > FEdit->RowCount()) return;
    if (TTagFrame* frame = FEdit->TagFrameAtRow(row); frame && frame->Description != text) frame->Description = text;
}

// ------------------------------------------------------------------ mouse

void TTagMapDlg::StrGridFramesMouseUp(int X, int Y)
{
    // A second click on an MP4 cell, with no click elsewhere between, opens its editor.
    const TGridCoord cell = StrGridFrames->MouseToCell(X, Y);
    if (cell.X == mcMp4 && cell.Y > 0 && cell.X == LastClickCol && cell.Y == LastClickRow) BeginAtomEdit(mcMp4, cell.Y);
    LastClickRow = cell.Y;
    LastClickCol = cell.X;
}

void TTagMapDlg::StrGridFramesMouseMove(int X, int Y)
{
    TVkStrGrid& g = *StrGridFrames;
    const TGridCoord cell = g.MouseToCell(X, Y);
    if (cell.X < 0 || cell.Y < 0) return;
    const QString text = g.Cells(cell.X, cell.Y);
    if (cell.X == mcMp4) {
        const QString hint = Mp4BoxHint(text);
        if (g.Hint != hint) {
            QToolTip::hideText();
            g.Hint = hint;
        }
        return;
    }
    UpdateCellHint(g, cell.X, cell.Y, text, QString(), -1, -1);
}

void TTagMapDlg::StrGridFramesTopLeftChanged()
{
    if (JvComboBoxAtom->isHidden()) return;
    TVkStrGrid& g = *StrGridFrames;
    const int tag = TagOf(JvComboBoxAtom);
    const int row = tag / 100, col = tag % 100;
    // The edited row scrolled away: the choice ends (and is kept).
    if (row < g.TopRow() || row > g.TopRow() + g.VisibleRowCount()) {
        SetFocusSafe(StrGridFrames);
        endAtomEdit(JvComboBoxAtom);
        return;
    }
    const QRect cell = g.CellRect(col, row);
    JvComboBoxAtom->setGeometry(QRect(g.viewport()->mapTo(JvComboBoxAtom->parentWidget(), cell.topLeft()), cell.size()));
}

// ------------------------------------------------------------------ the MP4 editors

bool TTagMapDlg::BeginAtomEdit(int col, int row)
{
    TVkStrGrid& g = *StrGridFrames;
    if (row < g.FixedRows() || row >= g.RowCount() || col < 0 || col >= g.ColCount()) return false;
    if (IsFixedCell(col, row)) {
        // A fixed mapping opens nothing (and closes a text editor on it).
        g.HideEditor();
        return false;
    }
    g.HideEditor();
    QWidget* sheet = JvComboBoxAtom->parentWidget();
    const QRect cell = g.CellRect(col, row).adjusted(-1, -1, 1, 1);
    const QRect rect(g.viewport()->mapTo(sheet, cell.topLeft()), cell.size());
    const QString text = g.Cells(col, row);
    const int tag = row * 100 + col;

    if (IsFreeformName(text)) {
        const TFreeformStart start = FreeformEditStart(text);
        EditAtom->move(rect.left() + rect.width() - EditAtom->width(), rect.top());
        SetTagOf(EditAtom, tag);
        EditAtom->show();
        EditAtom->raise();
        EditAtom->setText(start.Text);
        SetFocusSafe(EditAtom);
        if (start.SelLength > 0) EditAtom->setSelection(start.SelStart, start.SelLength);
        else EditAtom->setCursorPosition(start.SelStart);
        return true;
    }

    QStringList column;
    for (int r = 0; r < g.RowCount(); ++r) column << g.Cells(col, r);
    const TAtomChoice choice = BuildAtomChoice(column, row);
    {
        const QSignalBlocker block(JvComboBoxAtom);
        JvComboBoxAtom->clear();
        JvComboBoxAtom->addItems(choice.Items);
        const int at = JvComboBoxAtom->findText(choice.Text);
        JvComboBoxAtom->setCurrentIndex(at >= 0 ? at : choice.Selected);
    }
    JvComboBoxAtom->setGeometry(rect);
    SetTagOf(JvComboBoxAtom, tag);
    JvComboBoxAtom->show();
    JvComboBoxAtom->raise();
    SetFocusSafe(JvComboBoxAtom);
    return true;
}

void TTagMapDlg::FillEmptyDescription(int row, const QString& name)
{
    TVkStrGrid& g = *StrGridFrames;
    if (row < g.FixedRows() || row >= g.RowCount() || !g.Cells(4, row).isEmpty()) return;
    g.SetCells(4, row, name);
    StrGridFramesSetEditText(4, row, name);
}

void TTagMapDlg::JvComboBoxAtomExit()
{
    if (FInAtomExit) return;
    FInAtomExit = true;
    TVkStrGrid& g = *StrGridFrames;
    const int tag = TagOf(JvComboBoxAtom);
    const int row = tag / 100, col = tag % 100;
    if (tag != kDiscard && col < g.ColCount() && row < g.RowCount() && row >= g.FixedRows()) {
        QString text = JvComboBoxAtom->currentText();
        if (col == mcMp4) text = CutAtBlank(text);
        text = Trim(text);
        // A name stands in one row of its column: another row gives it up
        // only when the user agrees, one question per row holding it.
        if (!text.isEmpty()) {
            for (int r = firstFrameRow(); r < g.RowCount(); ++r) {
                if (r == row || g.Cells(col, r).compare(text, Qt::CaseInsensitive) != 0) continue;
                // A fixed mapping is never given up: the cell keeps its value.
                if (IsFixedCell(col, r)) {
                    text = g.Cells(col, row);
                    break;
                }
                if (MessageDlgAtCursor(kDuplicate, mtConfirmation, mbYesNo, mbNo, 0) == mrYes) {
                    g.SetCells(col, r, QString());
                } else {
                    text = g.Cells(col, row);
                    break;
                }
            }
        }
        g.SetCells(col, row, text);
        if (IsFreeformName(text)) BeginAtomEdit(col, row);
        else FillEmptyDescription(row, text);
    }
    setStatus(StatusText);
    JvComboBoxAtom->hide();
    g.InvalidateGrid();
    FInAtomExit = false;
}

void TTagMapDlg::EditAtomExit()
{
    if (FInAtomExit) return;
    FInAtomExit = true;
    TVkStrGrid& g = *StrGridFrames;
    const int tag = TagOf(EditAtom);
    const int row = tag / 100, col = tag % 100;
    if (tag != kDiscard && col < g.ColCount() && row < g.RowCount() && row >= g.FixedRows()) {
        QString text = EditAtom->text();
        if (col == mcMp4) text = CutAtBlank(text);
        g.SetCells(col, row, text);
        FillEmptyDescription(row, FreeformNamePart(text));
    }
    setStatus(StatusText);
    EditAtom->hide();
    g.InvalidateGrid();
    FInAtomExit = false;
}

void TTagMapDlg::endAtomEdit(QWidget* editor)
{
    if (editor->isHidden()) return;
    if (editor == JvComboBoxAtom) JvComboBoxAtomExit();
    else if (editor == EditAtom) EditAtomExit();
}

void TTagMapDlg::atomKey(QWidget* editor, int key)
{
    // Enter keeps the edit, Escape drops it; either way the grid takes the focus.
    if (key == Qt::Key_Escape) SetTagOf(editor, kDiscard);
    SetFocusSafe(StrGridFrames);
    endAtomEdit(editor);
}

bool TTagMapDlg::eventFilter(QObject* watched, QEvent* e)
{
    QWidget* editor = watched == JvComboBoxAtom ? static_cast<QWidget*>(JvComboBoxAtom)
                      : watched == EditAtom     ? static_cast<QWidget*>(EditAtom)
                                                : nullptr;
    if (!editor) return QDialog::eventFilter(watched, e);
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            atomKey(editor, key);
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        // Its own list and another window taking the focus do not end the edit.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) endAtomEdit(editor);
    }
    return QDialog::eventFilter(watched, e);
}
