// Copy and cut: the tag table's selection as TAB-separated lines, and the
// focused edit control's, combo box's or sub-grid's own copy.
#include "controls/vkstrgrid.h"
#include "model/frames/tagframe.h"
#include "settings/optionstore.h"
#include "ui/clipboard/clipboardtext.h"
#include "ui/clipboard/tableclipboard.h"
#include "ui/edit/celledit.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The sub-grids quote a cell holding a TAB or a quote in their own copy; the
// lines whose cells all read back as plain comma text lose those quotes.
void unquoteSubGridCopy(int colCount)
{
    // With NoQuote off, the grid's quoted copy stays on the clipboard as it is.
    if (!CurrentOptions()->NoQuote) return;
    QClipboard* clip = QGuiApplication::clipboard();
    QString text = clip->text();
    // Both CR LF and a lone CR become LF, so the split below sees one separator.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A copy ending in a line break leaves an empty last piece, dropped so that no empty line is
    // added.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    QString out;
    for (const QString& line : std::as_const(lines)) {
        TStringList items;
        // A line whose comma-text reading gives exactly one item per copied column is rejoined
        // with TABs; any other count keeps the line as the grid wrote it.
        items.SetCommaText(line);
        out += items.Count() == colCount ? items.ToQStringList().join(u'\t') : line;
        // Every line, the last included, ends in CR LF.
        out += QStringLiteral("\r\n");
    }
    clip->setText(out);
}

} // namespace

QString TTableClipboard::TableSelectionText(bool withTitles)
{
    const TGridRect s = FTable.Grid().Selection();
    const auto options = CurrentOptions();
    const bool noQuote = options->NoQuote;
    // These columns are copied as shown rather than as stored; TCON only when genre numbers are
    // coloured, and only the last column with each key is kept.
    int popmCol = -1, tconCol = -1;
    for (int c = s.Left; c <= s.Right; ++c) {
        const QString key = FTable.ColumnKey(c);
        if (key == QLatin1String("POPM")) popmCol = c;
        else if (key == QLatin1String("TCON") && options->UseGenreNumColor) tconCol = c;
    }
    QString text;
    if (withTitles) {
        for (int c = s.Left; c <= s.Right; ++c) {
            if (c > s.Left) text += u'\t';
            const TTagFrame* frame = FTable.GetColumnFrame(c);
            // A column without a frame still gets its TAB but an empty title.
            if (frame) text += FormatClipboardCell(frame->Description, noQuote);
        }
        text += QStringLiteral("\r\n");
    }
    for (int r = s.Top; r <= s.Bottom; ++r) {
        for (int c = s.Left; c <= s.Right; ++c) {
            if (c > s.Left) text += u'\t';
            const QString cell =
                c == popmCol || c == tconCol ? FTable.GetCellDisplayText(c, r, false) : FTable.GetCellText(c, r);
            text += FormatClipboardCell(cell, noQuote);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

void TTableClipboard::ActionCopyExecute(bool withTitles)
{
    QWidget* w = activeControl();
    if (!w) return;
    if (isTagTable(w)) {
        // A selection of several ranges is reduced to the range made last.
        if (FForm.Selection.SelRects.size() >= 2) FTable.ClearSelectionLists();
        QGuiApplication::clipboard()->setText(TableSelectionText(withTitles));
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->copy();
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->copy();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable() && c->lineEdit()) c->lineEdit()->copy();
    } else if (auto* g = qobject_cast<TVkStrGrid*>(w)) {
        const TGridRect s = g->Selection();
        // The column count is taken from the selection before the copy, e.g. Left 2 and Right 4
        // give 3.
        g->CopyToClipboard(u'\t', false, true, false);
        unquoteSubGridCopy(s.Right - s.Left + 1);
    }
}

void TTableClipboard::ActionCutExecute(QObject*)
{
    QWidget* w = activeControl();
    if (!w) return;
    if (isTagTable(w)) {
        // Cut in the tag table is a copy without titles, then the selected cells are cleared
        // through the editing part; without that part the cut only copies.
        ActionCopyExecute(false);
        if (TCellEditing* editing = TCellEditing::Of(FForm)) editing->ClearSelectedCells();
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->cut();
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->cut();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable() && c->lineEdit()) c->lineEdit()->cut();
    } else if (auto* g = qobject_cast<TVkStrGrid*>(w)) {
        const TGridRect s = g->Selection();
        g->CutToClipboard(u'\t', false, true);
        unquoteSubGridCopy(s.Right - s.Left + 1);
        // The undo command follows the sub-grid's own undo state after the cut.
        FForm.Action(QStringLiteral("ActionUndo"))->setEnabled(g->CanUndo());
    }
}
