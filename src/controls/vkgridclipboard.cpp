// The grid's Ctrl shortcuts, its one-level undo and copying, cutting and
// pasting delimited text through the clipboard.
//
// Copied text is tab-separated, one line per row, each line ended by CR LF.
// A cell holding the delimiter, a double quote or a line break is enclosed in
// double quotes with inner quotes doubled, and pasting reads such fields back,
// so that copying cells and pasting them gives the same cells again. Pasted
// rows may end with CR LF, LF or CR (common/delimitedrows.h).
#include "controls/vkgridmodel.h"

#include "common/delimitedrows.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Quotes a field only when it holds the delimiter, a double quote, CR or LF, and doubles the
// quotes inside it. With a tab delimiter, a"b becomes "a""b", while abc stays as it is.
QString EncodeField(const QString& cell, QChar delim)
{
    if (cell.contains(delim) || cell.contains('"') || cell.contains('\r') || cell.contains('\n')) {
        QString q = cell;
        q.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    return cell;
}

} // namespace

// ---------------------------------------------------------------- clipboard access

QString TVkGridModel::GetClipboardText(bool& hasText) const
{
    const QString t = QGuiApplication::clipboard()->text();
    // hasText is false whenever the text read is empty, so an empty clipboard text counts as
    // nothing to paste.
    hasText = !t.isEmpty();
    return t;
}

void TVkGridModel::SetClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

// ---------------------------------------------------------------- undo

void TVkGridModel::UpdateUndoString(TGridRect GRect)
{
    // Any earlier undo state is dropped. The counts are saved, and then the cells of GRect column
    // by column, top to bottom in each column, which is the order Undo walks them in.
    FUndoStrings.Clear();
    FUndoSelection = GRect;
    FUndoColCount = ColCount();
    FUndoRowCount = RowCount();
    for (int c = GRect.Left; c <= GRect.Right; ++c)
        for (int r = GRect.Top; r <= GRect.Bottom; ++r) FUndoStrings.Add(Cells(c, r));
}

void TVkGridModel::ClearUndo()
{
    FUndoStrings.Clear();
}

void TVkGridModel::Undo()
{
    if (!CanUndo()) return;
    TGridUpdateLock lock(*this);
    // The counts are restored before the cells, so rows or columns added after the save go away
    // again and every saved cell exists.
    SetColCount(FUndoColCount);
    SetRowCount(FUndoRowCount);
    int i = 0;
    const TGridRect& R = FUndoSelection;
    for (int c = R.Left; c <= R.Right; ++c) {
        for (int r = R.Top; r <= R.Bottom; ++r, ++i) {
            // Stops once the saved texts run out.
            if (i >= FUndoStrings.Count()) return;
            const QString stored = FUndoStrings[i];
            // Each saved text is swapped with the current one rather than only written back, so a
            // second Undo brings back the state before the first.
            FUndoStrings.SetStrings(i, Cells(c, r));
            SetCells(c, r, stored);
        }
    }
}

// ---------------------------------------------------------------- ranges

void TVkGridModel::GetCopyRange(bool bSelected, bool withFixed, TGridRect& Rect) const
{
    if (bSelected) {
        Rect = Selection();
        return;
    }
    // Without a selection the whole grid is taken, with or without its fixed rows and columns.
    Rect = withFixed ? TGridRect{0, 0, ColCount() - 1, RowCount() - 1}
                     : TGridRect{FixedCols(), FixedRows(), ColCount() - 1, RowCount() - 1};
}

void TVkGridModel::SelectAll()
{
    // Selecting everything needs range selection; without goRangeSelect nothing happens.
    if (!HasOption(goRangeSelect)) return;
    SetSelection({FixedCols(), FixedRows(), ColCount() - 1, RowCount() - 1});
}

// ---------------------------------------------------------------- copy and cut

QString TVkGridModel::RangeToText(const TGridRect& R, QChar delim, bool bReverse) const
{
    // A NUL delimiter stands for a comma.
    if (delim.unicode() == 0) delim = QChar(',');
    QString out;
    // With bReverse each output line is a grid column: a range of 3 columns and 2 rows gives 3
    // lines of 2 fields.
    const int lines = bReverse ? R.Right - R.Left + 1 : R.Bottom - R.Top + 1;
    const int fields = bReverse ? R.Bottom - R.Top + 1 : R.Right - R.Left + 1;
    for (int i = 0; i < lines; ++i) {
        QString line;
        for (int j = 0; j < fields; ++j) {
            const QString cell = bReverse ? Cells(R.Left + i, R.Top + j) : Cells(R.Left + j, R.Top + i);
            if (j > 0) line += delim;
            line += EncodeField(cell, delim);
        }
        // A lone empty field is written as "" so that its line is not blank.
        if (fields == 1 && line.isEmpty()) line = QStringLiteral("\"\"");
        out += line;
        out += QLatin1String("\r\n");
    }
    return out;
}

void TVkGridModel::CopyToClipboard(QChar delim, bool bReverse, bool bSelected, bool withFixed)
{
    const TGridRect sel = Selection();
    // With the in-place editor open on a single cell, the editor's own copy is used instead of the
    // cell range.
    if (InplaceEditorShowing() && sel.Left == sel.Right && sel.Top == sel.Bottom) {
        InplaceEditorCopy();
        return;
    }
    TGridRect R;
    GetCopyRange(bSelected, withFixed, R);
    // A range that starts at a negative index is not copied.
    if (R.Left < 0 || R.Top < 0) return;
    SetClipboardText(RangeToText(R, delim, bReverse));
}

void TVkGridModel::CutToClipboard(QChar delim, bool bReverse, bool bSelected)
{
    // A cut never includes fixed cells. The same range is saved for undo before it is blanked, so
    // Undo brings the texts back.
    CopyToClipboard(delim, bReverse, bSelected, false);
    TGridRect R;
    GetCopyRange(bSelected, false, R);
    if (R.Left < 0 || R.Top < 0) return;
    UpdateUndoString(R);
    TGridUpdateLock lock(*this);
    for (int c = R.Left; c <= R.Right; ++c)
        for (int r = R.Top; r <= R.Bottom; ++r) SetCells(c, r, QString());
}

// ---------------------------------------------------------------- paste

void TVkGridModel::PasteFromClipboard(QChar delim, bool bReverse, bool bFromCrrentCell, bool withFixed,
                                      bool bSetRowCount, bool bSetColCount, bool bSizeUpOnly)
{
    bool hasText = false;
    const QString text = GetClipboardText(hasText);
    if (!hasText) return;
    // A text of one line goes into an open editor; rows go into the grid, and
    // the editor closes first so that its text cannot later overwrite them.
    if (InplaceEditorShowing()) {
        if (!text.contains('\r') && !text.contains('\n')) {
            InplaceEditorPaste(text);
            return;
        }
        HideEditor();
    }
    const QVector<QStringList> lines = SplitDelimitedTable(text, delim);
    const int n = int(lines.size());
    // The paste starts at the current cell; otherwise at the grid origin with withFixed, else at
    // the first non-fixed cell.
    const int Left = bFromCrrentCell ? Col() : withFixed ? 0 : FixedCols();
    const int Top = bFromCrrentCell ? Row() : withFixed ? 0 : FixedRows();
    TGridUpdateLock lock(*this);
    if (!bReverse) {
        // The undo range is taken before any resizing and covers the existing rows the lines can
        // reach. For example, Top 1, three lines and RowCount 3 give rows 1 to 2. Rows added
        // afterwards vanish when Undo restores the saved counts.
        UpdateUndoString({Left, Top, ColCount() - 1, std::min(Top + n, RowCount()) - 1});
        // With bSizeUpOnly the row count only grows to fit the lines; otherwise it is set to
        // exactly Top + n.
        if (bSetRowCount && (!bSizeUpOnly || Top + n > RowCount())) SetRowCount(Top + n);
        // The column target starts at Left + 1 when columns may shrink, or at the current count
        // when they may only grow. Each line then raises it to Left plus its field count. With
        // Left 1 and lines of 2 and 4 fields, it ends at 5.
        int target = (bSetColCount && !bSizeUpOnly) ? Left + 1 : ColCount();
        for (int r = Top; r < std::min(RowCount(), Top + n); ++r) {
            const QStringList& fields = lines[r - Top];
            if (bSetColCount) {
                target = std::max(target, Left + int(fields.size()));
                if (ColCount() != target) SetColCount(target);
            }
            // Fields beyond the last column are dropped, and cells past the end of a short line
            // keep their texts.
            for (int c = Left; c < std::min(ColCount(), Left + int(fields.size())); ++c)
                SetCells(c, r, fields[c - Left]);
        }
        return;
    }
    // Transposed: lines become columns. The column count follows the number
    // of lines (bSetColCount), the row count the longest line (bSetRowCount);
    // with bSizeUpOnly both only grow.
    UpdateUndoString({Left, Top, std::min(Left + n, ColCount()) - 1, RowCount() - 1});
    if (bSetColCount && (!bSizeUpOnly || Left + n > ColCount())) SetColCount(Left + n);
    if (bSetRowCount) {
        int rows = bSizeUpOnly ? RowCount() : Top + 1;
        for (const QStringList& fields : lines) rows = std::max(rows, Top + int(fields.size()));
        if (rows != RowCount()) SetRowCount(rows);
    }
    // Each pasted line fills one column downwards from Top, cut off at the last row.
    for (int c = Left; c < std::min(ColCount(), Left + n); ++c) {
        const QStringList& fields = lines[c - Left];
        for (int r = Top; r < std::min(RowCount(), Top + int(fields.size())); ++r) SetCells(c, r, fields[r - Top]);
    }
}

// ---------------------------------------------------------------- shortcuts

void TVkGridModel::KeyDown(int& Key, TShiftState Shift)
{
    TGridModel::KeyDown(Key, Shift);
    // A key the base grid already handled (Key set to 0), or any key pressed without Ctrl, is left
    // alone.
    if (Key == 0 || !(Shift & ssCtrl)) return;
    const QChar tab('\t');
    const bool editing = HasOption(goEditing);
    int target = Row();
    switch (Key) {
    case Qt::Key_Up:
        // Ctrl+Up goes to the top visible row. When the current row is already at that row or just
        // below it, Ctrl+Up goes to the first non-fixed row instead.
        target = Row() > TopRow() + 1 ? TopRow() : FixedRows();
        break;
    case Qt::Key_Down: {
        const int last = CalcDrawInfo().Vert.LastFullVisibleCell;
        // Ctrl+Down goes to the last fully visible row. When the current row is already at that
        // row or just above it, Ctrl+Down goes to the last row instead.
        target = Row() < last - 1 ? last : RowCount() - 1;
        break;
    }
    case Qt::Key_A: SelectAll(); return;
    case Qt::Key_C:
        // Ctrl+Alt+C copies the whole grid with its fixed cells; plain Ctrl+C copies the
        // selection.
        if (Shift & ssAlt) CopyToClipboard(tab, false, false, true);
        else CopyToClipboard(tab, false, true, false);
        return;
    case Qt::Key_D:
        // Fill down, paste, cut and undo act only when goEditing is set.
        if (editing) FillDown(Selection());
        return;
    case Qt::Key_V:
        // Ctrl+V pastes at the current cell and lets the row and column counts only grow.
        if (editing) PasteFromClipboard(tab, false, true, false, true, true, true);
        return;
    case Qt::Key_X:
        if (editing) CutToClipboard(tab, false, true);
        return;
    case Qt::Key_Z:
        if (editing) Undo();
        return;
    default: return;
    }
    // Only the Up and Down cases reach this point, and nothing moves when the target is already
    // the current row.
    if (target != Row()) FocusCell(Col(), target, !(Shift & ssShift));
}
