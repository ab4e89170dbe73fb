// The tag table's fill handle: a double-click fills down to the end of the
// album; while dragging, the hint shows the value a cell will get.
#include "controls/vkstrgrid.h"
#include "model/frames/editability.h"
#include "model/frames/tagframe.h"
#include "model/taglist.h"
#include "ui/clipboard/tableclipboard.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QToolTip>

namespace {
const QString kAutoHint = QStringLiteral("AUTO↑↓");
} // namespace

void TTableClipboard::StrGridMP3FillDblClick(TGridRect baseRange)
{
    baseRange.Bottom = FTable.AlbumRowBound(baseRange.Bottom, false, true);
    FTable.Grid().SetSelection(baseRange);
    FForm.Actions->Execute(QStringLiteral("ActionFill"));
}

void TTableClipboard::StrGridMP3FillHint(TShiftState shift, const TGridRect& baseRange, const TGridRect& range,
                                         int col, int row, QString& hint)
{
    hint.clear();
    TVkStrGrid& g = FTable.Grid();
    // Only the fill hint is seen while the handle is dragged.
    struct TCancelHint {
        ~TCancelHint() { QToolTip::hideText(); }
    } cancel;
    if (row < 0 || row >= g.RowCount()) return;
    const TTagFrame* frame = FTable.GetColumnFrame(col);
    const TTagList* model = FTable.GetRowTagList(row);
    if (!frame || !model || !IsFrameEditableFor(*frame, model, false)) return;
    if (FTable.GetCellText(col, row).contains(u'\n')) return;
    const bool oneRow = baseRange.Top == baseRange.Bottom;
    if (frame->Id == QLatin1String("TRCK") || (frame->Id.startsWith(QLatin1String("STAT_")) && oneRow)) {
        hint = kAutoHint;
        return;
    }
    if (oneRow) hint = FTable.GetCellText(col, baseRange.Top);
    else g.FillHint(shift, baseRange, range, col, row, hint);
    if (model->TrackCount >= 2 && hint.contains(u'\n')) hint.clear();
}
