// Select album: the rows of the album around the current row, in the
// selected columns; with an editor open, its value goes to all those rows.
#include "controls/vkstrgrid.h"
#include "model/frames/tagframe.h"
#include "ui/clipboard/tableclipboard.h"
#include "ui/editors/celleditors.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

namespace {
// Frames whose values differ from track to track take no album-wide value.
bool canApplyToAlbumRows(const TTagFrame* frame)
{
    return frame && frame->Id != QLatin1String("File_Name") && frame->Id != QLatin1String("TRCK");
}
} // namespace

void TTableClipboard::ActionSelectAlbumExecute(QObject*)
{
    TVkStrGrid& g = FTable.Grid();
    TGridRect r = g.Selection();
    const int row = g.Row();
    const int first = FTable.AlbumRowBound(row, false, false);
    const int last = FTable.AlbumRowBound(row, false, true);
    r.Top = first;
    r.Bottom = last;
    const TCellEditors* editors = TCellEditors::Of(FForm);
    if (editors && editors->IsOpen()) {
        if (canApplyToAlbumRows(FTable.GetColumnFrame(FForm.Edit.EditCol))) {
            g.SetSelection(r);
            FForm.Edit.EditRow = first;
            FForm.Edit.EditEndRow = last;
        }
    } else {
        g.SetSelection(r);
    }
    FTable.AddSelectionRect();
}
