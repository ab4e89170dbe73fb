// Paste: the clipboard's table into the tag table or a sub-grid, its text into
// an edit control, or its picture to the picture commands.
#include "common/clipboardformats.h"
#include "common/clipboardtable.h"
#include "controls/vkstrgrid.h"
#include "model/frames/editability.h"
#include "model/frames/framevalueclass.h"
#include "model/frames/tagframe.h"
#include "model/table/cellkeys.h"
#include "model/taglist.h"
#include "platform/dialogs.h"
#include "platform/stringlist.h"
#include "settings/optionstore.h"
#include "ui/clipboard/clipboardtext.h"
#include "ui/clipboard/tableclipboard.h"
#include "ui/edit/celledit.h"
#include "ui/editors/celleditors.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <memory>

namespace {

// Messages shown to the user: memory ran out, asking for a smaller selection; the text holds line
// breaks, asking whether to paste over several rows; the clipboard picture cannot be pasted.
const QString msgOutOfMemory = QStringLiteral("メモリ不足です。\n選択範囲を小さくしてください。");
const QString msgPasteLines = QStringLiteral(
    "改行文字が含まれています。複数行に貼り付けますか？\n（いいえの場合はセル内改行としてひとつのセルに貼り付け）");
const QString msgNoPictureCommand = QStringLiteral("クリップボードの画像を貼り付けられません。");

// The wait cursor for as long as the paste runs, restored on every way out.
struct TWaitCursor {
    // Sets the application's override wait cursor; the destructor takes it off again when the
    // paste returns, normally or by an exception.
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// `names` is a list separated by line feeds; a name matches only with a line feed before it and a
// line feed or the end after it, so "CF_TEXT" does not match "CF_TEXTX".
bool hasFormat(const QString& names, const char* name)
{
    const QString line = QLatin1Char('\n') + QLatin1String(name);
    qsizetype at = names.indexOf(line);
    while (at >= 0) {
        const qsizetype end = at + line.size();
        if (end == names.size() || names[end] == u'\n') return true;
        // The search goes on after a match that was only a prefix of a longer name.
        at = names.indexOf(line, end);
    }
    return false;
}

// What a line break inside a pasted cell becomes in a column: a real line
// break where the value may hold lines or several values, else the delimiter.
QString lineBreakText(const TTagFrame* frame, const TTagList& model)
{
    // A row standing for several tracks always takes real line breaks.
    if (model.TrackCount > 1) return QStringLiteral("\r\n");
    if (frame && (IsMultiLineFrame(*frame, &model) || frame->ValueKind == vkTextList || frame->ValueKind == vkPairList))
        return QStringLiteral("\r\n");
    // Any other column joins the pasted lines with the delimiter from the options.
    return CurrentOptions()->Delimiter;
}

bool isMultiLineCell(const TTagFrame* frame, const TTagList* model)
{
    // A row without a tag list never counts as multi-line.
    if (!model) return false;
    return model->TrackCount > 1 || (frame && IsMultiLineFrame(*frame, model));
}

} // namespace

bool TTableClipboard::readTable(TStringList& rows, const QString& formatNames)
{
    try {
        // Line breaks inside cells come back as kPasteLineBreakMarker, so each row is one table
        // line.
        PasteTableFromClipboard(rows, kPasteLineBreakMarker, formatNames);
        return true;
    } catch (...) {
        // The wait cursor is taken off for the dialog and put back afterwards, so the caller's
        // TWaitCursor still has one override to restore.
        QGuiApplication::restoreOverrideCursor();
        MessageDlg(msgOutOfMemory, mtError, mbOK);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        return false;
    }
}

void TTableClipboard::ActionPasteExecute(QObject*)
{
    const QString names = GetClipboardFormatNames();
    // Without text, a picture format goes to the picture commands; anything else pastes nothing.
    if (!hasFormat(names, "CF_TEXT")) {
        if (hasFormat(names, "CF_DIB") || hasFormat(names, "CF_BITMAP")) pastePicture();
        return;
    }
    // Edit controls are tested before the tag table, so a cell editor in focus takes the text
    // itself.
    QWidget* w = activeControl();
    if (!w) return;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->paste();
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->paste();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable() && c->lineEdit()) c->lineEdit()->paste();
    } else if (isTagTable(w)) {
        pasteIntoTable(names);
    } else if (auto* g = qobject_cast<TVkStrGrid*>(w)) {
        pasteIntoSubGrid(*g, names);
    }
}

void TTableClipboard::pastePicture()
{
    // The artwork panel is switched on first so the user sees where the picture goes.
    QAction* show = FForm.Action(QStringLiteral("ActionShowPicture"));
    // Unfold the artwork panel first so the user sees where the picture goes.
    if (show && !show->isChecked()) {
        show->setChecked(true);
        FForm.ActionShowPictureExecute(show);
    }
    // A callback set on PastePicture comes before the bound action.
    if (PastePicture) {
        PastePicture();
    } else if (FForm.Actions->IsBound(QStringLiteral("ActionPicPaste"))) {
        // The action is enabled first, then run through the action table.
        FForm.Action(QStringLiteral("ActionPicPaste"))->setEnabled(true);
        FForm.Actions->Execute(QStringLiteral("ActionPicPaste"));
    } else {
        MessageDlg(msgNoPictureCommand, mtInformation, mbOK);
    }
}

void TTableClipboard::pasteIntoSubGrid(TVkStrGrid& grid, const QString& formatNames)
{
    TWaitCursor wait;
    TStringList rows;
    if (!readTable(rows, formatNames)) return;
    QString text;
    // Rows are rejoined with CR LF so the grid reads the same table back from the clipboard.
    for (int i = 0; i < rows.Count(); ++i) text += rows[i] + QStringLiteral("\r\n");
    // In-cell line break markers become the configured delimiter.
    text = CurrentOptions()->ReplaceWithDelimiter(text, kPasteLineBreakMarker);
    // The grid reads the converted text from the clipboard; what the user had
    // there (an HTML table, a spreadsheet's formats) is put back afterwards.
    QClipboard* clip = QGuiApplication::clipboard();
    // Every format on the clipboard is copied by its raw data, to be put back after the grid has
    // read the text.
    auto saved = std::make_unique<QMimeData>();
    if (const QMimeData* now = clip->mimeData()) {
        for (const QString& f : now->formats()) saved->setData(f, now->data(f));
    }
    clip->setText(text);
    const TCellEditors* editors = TCellEditors::Of(FForm);
    // Only the StrGridDbl grid of the cell editors may grow to take extra rows.
    const bool grow = editors && &grid == editors->StrGridDbl;
    grid.PasteFromClipboard(u'\t', false, true, false, grow, false, true);
    // The clipboard takes ownership of the saved data.
    clip->setMimeData(saved.release());
    FForm.Action(QStringLiteral("ActionUndo"))->setEnabled(grid.CanUndo());
}

void TTableClipboard::pasteIntoTable(const QString& formatNames)
{
    TCellEditing* editing = TCellEditing::Of(FForm);
    if (!editing) return;
    TWaitCursor wait;
    TStringList rows;
    if (!readTable(rows, formatNames)) return;
    TVkStrGrid& g = FTable.Grid();
    const TGridRect sel = g.Selection();
    const int fr = g.FixedRows(), fc = g.FixedCols();
    // The paste starts past the fixed rows and columns; the selection's bottom-right is never
    // above or left of that start.
    const int row0 = std::max(sel.Top, fr), col0 = std::max(sel.Left, fc);
    const int selBottom = std::max(sel.Bottom, row0), selRight = std::max(sel.Right, col0);
    const int n = rows.Count();
    // An empty clipboard table writes nothing, and no undo group is closed.
    if (n == 0) return;
    TUndoRedo& undo = editing->UndoRedo();
    // Repainting covers whole albums: from the album start of the first row to the album end of
    // the last written row, e.g. row0 5, n 3 and RowCount 6 give min(8, 6) - 1 = 5.
    int repaintTop = FTable.AlbumRowBound(row0, false, false);
    int repaintBottom = FTable.AlbumRowBound(std::min(row0 + n, g.RowCount()) - 1, false, true);
    int right = col0;

    // Lines of plain text without TABs into a cell that holds lines: one cell or one row each.
    bool oneCell = false;
    // Asked only for plain text (no SYLK) of at least two lines going into a cell that can hold
    // lines.
    if (hasFormat(formatNames, "CF_TEXT") && !hasFormat(formatNames, "CF_SYLK") && n >= 2 &&
        isMultiLineCell(FTable.GetColumnFrame(col0), FTable.GetRowTagList(row0))) {
        bool plain = true;
        for (int i = 0; i < n && plain; ++i)
            plain = !rows[i].contains(kPasteLineBreakMarker) && !rows[i].contains(u'\t');
        if (plain) {
            QGuiApplication::restoreOverrideCursor();
            // Yes pastes one line per row; No puts all lines into the one cell.
            oneCell = MessageDlg(msgPasteLines, mtInformation, mbYesNo) == mrNo;
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }

    {
        TGridUpdateLock lock(g);
        if (oneCell) {
            QString text;
            for (int i = 0; i < n; ++i) text += rows[i] + QStringLiteral("\r\n");
            // The lines, each ending in CR LF, become one value for column col0 in row row0 only.
            editing->SetColumnRange(col0, row0, row0, text);
        } else {
            QVector<QStringList> table = SplitPastedRows(rows);
            const bool extraRanges = !FForm.Selection.SelRects.isEmpty();
            // One value and a selection larger than one cell, or further ranges: e.g. "x" pasted
            // over rows 3 to 6 writes "x" into every selected editable cell.
            if (n == 1 && table.first().size() == 1 && (extraRanges || selBottom > row0 || selRight > col0)) {
                // One value goes into every selected cell, in every range.
                const QString value = table.first().first();
                // The cells as selected now, never a list cached for an earlier selection.
                FForm.Selection.SelCells.clear();
                // Each key gives a column and a row through SplitCellKey.
                for (int key : FTable.GetSelectedCells(false)) {
                    int c = 0, r = 0;
                    SplitCellKey(key, c, r);
                    const TTagList* m = FTable.GetRowTagList(r);
                    const TTagFrame* frame = FTable.GetColumnFrame(c);
                    // Rows without a tag list, columns without a frame and frames the file cannot
                    // take are skipped.
                    if (!m || !frame || !CanEditFrameCell(*frame, m)) continue;
                    editing->SetCellValue(c, r, QString(value).replace(kPasteLineBreakMarker, lineBreakText(frame, *m)));
                    repaintTop = std::min(repaintTop, FTable.AlbumRowBound(r, false, false));
                    repaintBottom = std::max(repaintBottom, FTable.AlbumRowBound(r, false, true));
                    right = std::max(right, c);
                }
            } else {
                // A single pasted row is repeated over the selected rows, e.g. "a TAB b" with 4
                // rows selected writes a and b into 4 rows.
                RepeatOverSelection(table, selBottom - row0 + 1, selRight - col0 + 1);
                int r = row0;
                // Table rows beyond the grid's last row are dropped.
                for (int i = 0; i < table.size() && r < g.RowCount(); ++i, ++r) {
                    const TTagList* m = FTable.GetRowTagList(r);
                    // A row without a tag list is skipped but still takes its table row.
                    if (!m) continue;
                    const QStringList& cells = table[i];
                    int c = col0;
                    for (int j = 0; j < cells.size() && c < g.ColCount(); ++j, ++c) {
                        const TTagFrame* frame = FTable.GetColumnFrame(c);
                        // Cells the file cannot take keep their value.
                        if (!frame || !CanEditFrameCell(*frame, m)) continue;
                        editing->SetCellValue(c, r, QString(cells[j]).replace(kPasteLineBreakMarker, lineBreakText(frame, *m)));
                    }
                    // `c - 1` is the last column the loop reached in this row, written or skipped.
                    right = std::max(right, c - 1);
                }
                // The written block becomes the selection.
                g.SetSelection(GridRect(col0, row0, right, std::max(row0, r - 1)));
                TGridSelectionLists& s = FForm.Selection;
                // The selection lists are emptied so that only the written block stays selected.
                s.SelRows.clear();
                s.SelCols.clear();
                s.SelCells.clear();
            }
        }
        // Repaints from col0 to the rightmost column reached, over the album rows found above.
        g.InvalidateRect(GridRect(col0, repaintTop, right, repaintBottom));
    }
    // Closed after the update lock ends, so the whole paste undoes as one step.
    undo.EndUndoGroup();
    // Tells the user about any cell values the editing part refused.
    editing->ReportRefusals();
}
