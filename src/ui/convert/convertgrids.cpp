// The two grids of the conversion dialog: the reference list of placeholders
// (dragged or double-clicked into the template edits) and the user conversion
// rows with the frame chooser and template edit that float over the current row.
#include "ui/convert/convertdlg.h"

#include "controls/celldraw.h"
#include "controls/gridcursors.h"
#include "controls/hintdrag.h"
#include "controls/uistateini.h"
#include "controls/vkstrgrid.h"
#include "model/frames/editability.h"
#include "model/frames/frametable.h"
#include "model/tagconvert/userconversions.h"
#include "platform/memini.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTabWidget>

namespace {

const QString kUserSection = QStringLiteral("convertUser");
constexpr int kUserRows = 10;   // the header and nine rows

const char* const kFixedDescriptions[] = {"年-月-日", "年-月", "年", "月", "日", "拡張子"};

// What a frame-table row is described as: its frame's description, the row's,
// or for the file's own keys (which have neither) the frame's display name.
QString rowDescription(const TFrameTable& table, int row)
{
    const TTagFrame* frame = table.TagFrameAtRow(row);
    if (frame && !frame->Description.isEmpty()) return frame->Description;
    if (!table.Row(row).Description.isEmpty()) return table.Row(row).Description;
    return frame ? frame->DisplayName : QString();
}

// Widens the last column of `g` to the room its viewport leaves beside the
// other columns, never below `minWidth`: the grid shows no empty strip and
// the column's texts get all the room there is.
void fillLastColumn(TVkStrGrid& g, int minWidth)
{
    const int last = g.ColCount() - 1;
    if (last < 0) return;
    int others = 0;
    for (int c = 0; c < last; ++c) others += g.ColWidths(c) + g.GridLineWidth();
    const int width = qMax(minWidth, g.viewport()->width() - others - g.GridLineWidth());
    if (width != g.ColWidths(last)) g.SetColWidths(last, width);
}

const QString kReferenceHint = QStringLiteral("D&Dでエディットボックスに挿入できます");

} // namespace

// ------------------------------------------------------------------ reference grid

void TConvertDlg::buildReferenceRows()
{
    TVkStrGrid& g = *StrGridRef;
    g.SetColCount(2);
    g.SetFixedCols(0);
    g.SetOptions(g.Options() | goColSizing);
    g.SetSortEnabled(true);
    g.FontToDefaultRowHeight(2);
    // Wide enough for the date names, whatever the font.
    const QFontMetrics fm(g.Font);
    g.SetColWidths(0, qMax(59, fm.horizontalAdvance(QStringLiteral("%YYYYMM%")) + 10));
    g.SetColWidths(1, qMax(73, fm.horizontalAdvance(QStringLiteral("年-月-日")) + 10));
    FRefDescriptionWidth = g.ColWidths(1);
    // A press on the list takes the focus; the template edit that had it gets
    // it back with its caret and selection, where the placeholder is meant to go.
    // Its resizing widens the description column to the panel's width.
    g.viewport()->installEventFilter(this);
    // The hint tells how to use the list; over a cut text it shows the whole text.
    g.Hint = kReferenceHint;
    g.ShowHint = true;

    const auto table = CurrentFrameTable();
    const int frames = table ? table->RowCount() : 0;
    const QStringList fixed = FixedTemplateNames();
    FPlaceholderRows = int(fixed.size());
    g.SetRowCount(1 + FPlaceholderRows + frames);
    g.SetFixedRows(1);
    g.SetCells(0, 0, QStringLiteral("エイリアス"));
    g.SetCells(1, 0, QStringLiteral("説明"));
    QStringList names;
    for (int i = 0; i < FPlaceholderRows; ++i) {
        g.SetCells(0, i + 1, fixed[i]);
        g.SetCells(1, i + 1, QString::fromUtf8(kFixedDescriptions[i]));
        names << fixed[i];
    }
    for (int r = 1; r <= frames; ++r) {
        const QString name = QChar('%') + table->Row(r).Key + QChar('%');
        g.SetCells(0, FPlaceholderRows + r, name);
        g.SetCells(1, FPlaceholderRows + r, rowDescription(*table, r));
        names << name;
    }
    FNames = TTemplateNames(names);
    // The alias column shows its longest placeholder whole. The description
    // column starts wide enough for most descriptions, so the panel shows both
    // side by side; longer ones end in "…" and show whole in the hint.
    int widest = 0;
    for (const QString& name : std::as_const(names)) widest = qMax(widest, fm.horizontalAdvance(name));
    g.SetColWidths(0, qMax(g.ColWidths(0), widest + 10));
    int longest = 0;
    for (int r = 1; r < g.RowCount(); ++r) longest = qMax(longest, fm.horizontalAdvance(g.Cells(1, r)));
    FRefDescriptionShown = qMax(FRefDescriptionWidth, qMin(longest + 10, 11 * fm.height()));
    g.SetColWidths(1, FRefDescriptionShown);

    g.OnMouseDown = [this](TGridModel*, TMouseButton b, TShiftState, int x, int y) { StrGridRefMouseDown(b, x, y); };
    // A placeholder is dragged into a text: over a template edit the I-beam shows.
    SetHintDragCursor(StrGridRef, crIBeam);
    g.OnDblClick = [this](TGridModel*) { StrGridRefDblClick(); };
    g.OnMouseMove = [this](TGridModel*, TShiftState, int x, int y) { StrGridRefMouseMove(x, y); };
    g.OnDrawCell = [this](TGridModel*, int col, int row, const QRect& rect, TGridDrawState) {
        StrGridRefDrawCell(col, row, rect);
    };
    for (QLineEdit* e : {LabeledEditDirName, LabeledEditDirNameTCMP, LabeledEditFileName, LabeledEditFileNameTCMP,
                         EditUser})
        registerDropTarget(e);
}

void TConvertDlg::StrGridRefMouseDown(TMouseButton button, int x, int y)
{
    TVkStrGrid& g = *StrGridRef;
    const TGridCoord c = g.MouseToCell(x, y);
    if (c.Y < g.FixedRows() || c.Y >= g.RowCount() || c.X < 0 || c.X > 1) return;
    g.FocusCell(c.X, c.Y, true);
    if (FFocusEdit) {
        FFocusEdit->setFocus();
        if (FFocusLength > 0) FFocusEdit->setSelection(FFocusStart, FFocusLength);
        else FFocusEdit->setCursorPosition(FFocusStart);
    }
    if (button == mbLeft) {
        const QString placeholder = g.Cells(0, c.Y);
        BeginHintDrag(StrGridRef, false, placeholder, placeholder);
    }
}

void TConvertDlg::StrGridRefDblClick()
{
    const int row = StrGridRef->Row();
    if (PageControl1->currentWidget() == TabSheetUser && row >= StrGridRef->FixedRows() &&
        row < StrGridRef->RowCount())
        EditUser->insert(StrGridRef->Cells(0, row));
    SampleDraw();
}

void TConvertDlg::StrGridRefMouseMove(int x, int y)
{
    TVkStrGrid& g = *StrGridRef;
    const TGridCoord c = g.MouseToCell(x, y);
    UpdateCellHint(g, c.X, c.Y, QString(), kReferenceHint);
}

void TConvertDlg::StrGridRefDrawCell(int col, int row, const QRect& rect)
{
    // A text wider than its cell ends in "…" rather than being cut off mid-character.
    TVkStrGrid& g = *StrGridRef;
    const QString text = g.Cells(col, row);
    if (QFontMetrics(g.Font).horizontalAdvance(text) + 4 > rect.width()) DrawGridCellText(g, rect, text, 2, true);
}

void TConvertDlg::registerDropTarget(QLineEdit* edit)
{
    RegisterHintDragTarget(edit, [this, edit](TDragMessage kind, const TDragRec& rec) {
        // Only placeholders of the reference list are taken.
        const bool accepted = GetLastDragControl() == StrGridRef;
        if (!accepted) return false;
        if (kind == dmDragMove && !edit->hasSelectedText()) {
            edit->setFocus();
            edit->setCursorPosition(edit->cursorPositionAt(rec.Pos));
        } else if (kind == dmDragDrop) {
            edit->insert(GetHintDragAutoText());
            SampleDraw();
        }
        return true;
    });
}

// ------------------------------------------------------------------ chooser

void TConvertDlg::buildChooserItems()
{
    const auto table = CurrentFrameTable();
    if (!table) return;
    for (int r = 1; r <= table->RowCount(); ++r) {
        const TTagFrame* frame = table->TagFrameAtRow(r);
        // Real frames a user may edit; the file's own keys are not frames.
        if (!frame || frame->FrameID == 0 || !CanEditFrameCell(*frame, nullptr)) continue;
        JvComboBoxUser->addItem(FrameDisplayName(*frame) + QChar(' ') + rowDescription(*table, r));
    }
}

// ------------------------------------------------------------------ user grid

void TConvertDlg::setUpUserGrid()
{
    TVkStrGrid& g = *StrGridUserConv;
    g.SetColCount(3);
    g.SetRowCount(kUserRows);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    g.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing | goRowMoving);
    // The editors, one pixel larger than their cell on every side, fit a row.
    const int h = qMax(JvComboBoxUser->sizeHint().height(), EditUser->sizeHint().height()) - 2;
    g.SetDefaultRowHeight(h);
    g.SetColWidths(0, h);
    const QFontMetrics fm(g.Font);
    g.SetColWidths(1, qMax(61, fm.horizontalAdvance(QStringLiteral("TSOA AlbumSort"))));
    g.SetColWidths(2, qMax(140, fm.horizontalAdvance(QStringLiteral("(%YYYYMM%) %TALB%")) + 16));
    FUserTemplateWidth = g.ColWidths(2);
    g.SetCells(1, 0, QStringLiteral("変換Tag"));
    g.SetCells(2, 0, QStringLiteral("変換式"));
    JvComboBoxUser->hide();
    EditUser->hide();
    // The grid learns its size when its page is first shown: the editors follow then.
    g.viewport()->installEventFilter(this);

    g.OnClick = [this](TGridModel*) { StrGridUserConvClick(); };
    g.OnMouseDown = [this](TGridModel* grid, TMouseButton, TShiftState, int x, int y) {
        FUserDownCell = grid->MouseToCell(x, y);
        FRowMovedSinceDown = false;
    };
    g.OnMouseUp = [this](TGridModel*, TMouseButton, TShiftState, int x, int y) { StrGridUserConvMouseUp(x, y); };
    g.OnDrawCell = [this](TGridModel*, int col, int row, const QRect& rect, TGridDrawState) {
        StrGridUserConvDrawCell(col, row, rect);
    };
    g.OnRowMoved = [this](TGridModel*, int from, int to) { StrGridUserConvRowMoved(from, to); };
    g.OnTopLeftChanged = [this](TGridModel*) { placeEditors(); };

    // The editors write into their row as the user changes them, so the grid
    // always holds what they show and nothing is left to commit when rows
    // move or the dialog closes. The chooser writes only what the user chose:
    // a row whose target is none of its items keeps that target.
    connect(JvComboBoxUser, &QComboBox::activated, this, [this] {
        if (FEditorRow <= 0 || FEditorRow >= StrGridUserConv->RowCount()) return;
        StrGridUserConv->SetCells(1, FEditorRow, JvComboBoxUser->currentText());
        StrGridUserConv->InvalidateCell(1, FEditorRow);
    });
    connect(EditUser, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (FEditorRow <= 0 || FEditorRow >= StrGridUserConv->RowCount() || FPlacing) return;
        StrGridUserConv->SetCells(2, FEditorRow, text);
        StrGridUserConv->InvalidateCell(2, FEditorRow);
    });
}

void TConvertDlg::loadUserRows(const TMemIniFile& ini)
{
    TVkStrGrid& g = *StrGridUserConv;
    LoadGridRowsFromIni(ini, g, kUserSection, 1, false, false);
    g.SetColCount(3);
    if (g.RowCount() != kUserRows) {
        g.SetRowCount(kUserRows);
        g.SetCells(1, 1, DefaultUserRowTarget);
        g.SetCells(2, 1, DefaultUserRowTemplate);
    }
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    g.SetCells(1, 0, QStringLiteral("変換Tag"));
    g.SetCells(2, 0, QStringLiteral("変換式"));
    // One reading of the switch everywhere: what shows ticked is what runs.
    for (int r = 1; r < g.RowCount(); ++r) g.SetCells(0, r, IsUserRowOn(g.Cells(0, r)) ? QStringLiteral("1") : QStringLiteral("0"));
    if (g.Row() < 1) g.FocusCell(1, 1, true);
}

void TConvertDlg::saveUserRows(TMemIniFile& ini)
{
    SaveGridRowsToIni(ini, *StrGridUserConv, kUserSection, 0, 3, false);
}

QList<TUserConversionRow> TConvertDlg::UserRows() const
{
    QList<TUserConversionRow> rows;
    const TVkStrGrid& g = *StrGridUserConv;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r) rows.append({g.Cells(0, r), g.Cells(1, r), g.Cells(2, r)});
    return rows;
}

void TConvertDlg::StrGridUserConvClick()
{
    TVkStrGrid& g = *StrGridUserConv;
    const int row = g.Row();
    if (row < g.FixedRows() || row >= g.RowCount()) return;
    FPlacing = true;
    const QString target = g.Cells(1, row);
    int item = -1;
    for (int i = 0; i < JvComboBoxUser->count() && item < 0; ++i)
        if (JvComboBoxUser->itemText(i).compare(target, Qt::CaseInsensitive) == 0) item = i;
    // No item for the row's target (an empty row, a bare frame id): the chooser
    // shows none rather than the previous row's target.
    JvComboBoxUser->setCurrentIndex(item);
    EditUser->setText(g.Cells(2, row));
    FEditorRow = row;
    FPlacing = false;
    placeEditors();
    SampleDraw();
}

void TConvertDlg::placeEditors()
{
    TVkStrGrid& g = *StrGridUserConv;
    if (FEditorRow <= 0 || FEditorRow >= g.RowCount()) {
        JvComboBoxUser->hide();
        EditUser->hide();
        return;
    }
    const QRect chooser = g.CellRect(1, FEditorRow);
    const QRect edit = g.CellRect(2, FEditorRow);
    // A row scrolled out of view hides its editors.
    JvComboBoxUser->setVisible(!chooser.isEmpty());
    EditUser->setVisible(!edit.isEmpty());
    if (!chooser.isEmpty()) JvComboBoxUser->setGeometry(chooser.adjusted(-1, -1, 1, 1));
    if (!edit.isEmpty()) EditUser->setGeometry(edit.adjusted(-1, -1, 1, 1));
}

bool TConvertDlg::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == StrGridRef->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        const bool template_ = edit && (edit == LabeledEditDirName || edit == LabeledEditDirNameTCMP ||
                                        edit == LabeledEditFileName || edit == LabeledEditFileNameTCMP ||
                                        edit == EditUser);
        FFocusEdit = template_ ? edit : nullptr;
        if (FFocusEdit) {
            FFocusLength = int(edit->selectedText().size());
            FFocusStart = FFocusLength > 0 ? edit->selectionStart() : edit->cursorPosition();
        }
    }
    if (watched == StrGridRef->viewport() && e->type() == QEvent::Resize) fillLastColumn(*StrGridRef, FRefDescriptionWidth);
    if (watched == StrGridUserConv->viewport() && (e->type() == QEvent::Resize || e->type() == QEvent::Show)) {
        // The template column takes the page's width, and the editors follow.
        fillLastColumn(*StrGridUserConv, FUserTemplateWidth);
        QMetaObject::invokeMethod(this, [this] { placeEditors(); }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, e);
}

void TConvertDlg::StrGridUserConvMouseUp(int x, int y)
{
    TVkStrGrid& g = *StrGridUserConv;
    const TGridCoord c = g.MouseToCell(x, y);
    if (c.Y < 0 || c.Y >= g.RowCount()) return;
    if (c.Y == 0) {
        // After a column was resized: the editors go back over their cells.
        StrGridUserConvClick();
        return;
    }
    // A click on a switch toggles it; the end of a row move does not.
    if (c.X == 0 && c == FUserDownCell && !FRowMovedSinceDown) {
        g.SetCells(0, c.Y, IsUserRowOn(g.Cells(0, c.Y)) ? QStringLiteral("0") : QStringLiteral("1"));
        g.InvalidateCell(0, c.Y);
    }
}

void TConvertDlg::StrGridUserConvDrawCell(int col, int row, const QRect& rect)
{
    TVkStrGrid& g = *StrGridUserConv;
    if (row < g.FixedRows()) return;
    if (col == 0) {
        g.Canvas.FillRect(rect);
        QRect box(rect.left(), rect.top(), rect.height(), rect.height());
        DrawCellCheckBox(g, box, IsUserRowOn(g.Cells(0, row)));
        const QRect text(rect.left() + rect.height() + 2, rect.top(), qMax(0, rect.width() - rect.height() - 2),
                         rect.height());
        if (text.width() > 0) DrawGridCellText(g, text, g.Cells(1, row), 2, false);
    } else if (col == 1) {
        // A bare frame id shows the frame's description.
        const auto table = CurrentFrameTable();
        const QString id = g.Cells(1, row);
        const int r = table && !id.isEmpty() ? table->RowOfFrameId(id) : 0;
        if (r > 0) DrawGridCellText(g, rect, rowDescription(*table, r), 2, false);
    }
}

void TConvertDlg::StrGridUserConvRowMoved(int from, int to)
{
    FRowMovedSinceDown = true;
    // The editors stay with the row they edit.
    if (FEditorRow == from) FEditorRow = to;
    else if (from < to && FEditorRow > from && FEditorRow <= to) --FEditorRow;
    else if (from > to && FEditorRow >= to && FEditorRow < from) ++FEditorRow;
    placeEditors();
}
