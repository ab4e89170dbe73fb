// Moving the tag table's columns, widths, filter keys and sort order into a
// tab's layout and back: a tab switch captures the layout of the tab it
// leaves and applies the one of the tab it enters.
#include "controls/vkstrgrid.h"
#include "controls/vktabcontrol.h"
#include "model/frames/frametable.h"
#include "model/table/layoutrules.h"
#include "model/views/columnlayout.h"
#include "platform/strutils.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>

namespace {
// A missing action counts as off.
bool actionOn(const TFormMain& form, const char* name)
{
    const QAction* a = form.Action(QLatin1String(name));
    return a && a->isChecked();
}
} // namespace

void TTagTable::CaptureColumnLayout(TUserTable* layout, bool evenWithCtrl)
{
    // With Ctrl held the tab keeps the layout it had: column changes made in
    // it are discarded by switching away.
    if (!layout || (!evenWithCtrl && (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier))) return;
    syncFrameTable();
    TVkStrGrid& g = *FGrid;
    layout->Columns.clear();
    // Every column, fixed ones included, is recorded with its header id (row 0's text) and width;
    // data columns also store their width on their frame.
    for (int c = 0; c < g.ColCount(); ++c) {
        const QString id = g.Cells(c, 0);
        layout->Columns.append({id, g.ColWidths(c)});
        if (FFrames && c >= g.FixedCols())
            if (TTagFrame* f = FFrames->FindTagFrameById(id)) f->ColumnWidth = g.ColWidths(c);
    }
    RemoveRepeatedColumns(layout->Columns);
    // One index per filter box, or -1 when the box does not exist.
    for (int k = 0; k < 3; ++k)
        layout->FilterKeys[size_t(k)] = FForm.Panes.ComboBoxFilter[k] ? FForm.Panes.ComboBoxFilter[k]->currentIndex() : -1;
    // The sort is saved only while ActionSortInfo is on. ApplyColumnLayout reads it back as a
    // column whose sign gives the direction.
    if (actionOn(FForm, "ActionSortInfo")) layout->SavedSortCol = LayoutSortValue(g.SortCol, g.SortReverse);
}

void TTagTable::ApplyColumnLayout(TUserTable* layout, const QString& previousSortKey)
{
    if (!layout) return;
    syncFrameTable();
    TVkStrGrid& g = *FGrid;
    QList<TColumnEntry>& cols = layout->Columns;
    const auto known = [this](const QString& id) { return FFrames && FFrames->FindTagFrameById(id); };
    // The first two entries (the fixed columns) are kept whatever their ids; from the third on,
    // ids with no frame are dropped.
    if (cols.size() >= 3)
        for (qsizetype i = cols.size() - 1; i >= 2; --i)
            if (!known(cols[i].Id)) cols.removeAt(i);
    // Fewer than three means no data column survived. The defaults then keep their first two ids
    // and, after those, only ids that have a frame.
    if (cols.size() < 3) {
        // Nothing of the layout can be shown: the table shows the default columns.
        cols.clear();
        for (const QString& id : DefaultColumnItems())
            if (cols.size() < 2 || known(id)) cols.append({id, g.DefaultColWidth()});
    }

    g.SetColCount(int(cols.size()));
    for (int c = 0; c < g.ColCount() && c < cols.size(); ++c) g.SetCells(c, 0, cols[c].Id);
    g.SetObjects(0, 0, nullptr);
    g.SetObjects(1, 0, nullptr);
    ResetCellCache(-1, -1);
    for (int c = g.FixedCols(); c < g.ColCount(); ++c) {
        TTagFrame* frame = FFrames ? FFrames->FindTagFrameById(g.Cells(c, 0)) : nullptr;
        if (!frame) continue;
        // cols[c] matches grid column c because the column count was just set to cols.size().
        frame->ColumnWidth = cols[c].Width;
        SetColumnHeader(c, frame, false);
    }

    int changedBox = -1;
    // At most one filter box changes per switch: the first whose index differs and is below its
    // count. A saved -1 passes that check, and setCurrentIndex(-1) clears the box's choice.
    if (actionOn(FForm, "ActionExtractInfo")) {
        for (int k = 0; k < 3; ++k) {
            QComboBox* box = FForm.Panes.ComboBoxFilter[k];
            const int key = layout->FilterKeys[size_t(k)];
            if (box && box->currentIndex() != key && key < box->count()) {
                box->setCurrentIndex(key);
                changedBox = k;
                break;
            }
        }
    }
    bool resort = false;
    if (actionOn(FForm, "ActionSortInfo")) {
        // The column is the magnitude and the sign gives the direction: -3 means column 3,
        // descending. An out-of-range column is still set but causes no resort.
        g.SortCol = std::abs(layout->SavedSortCol);
        if (g.SortCol >= 1 && g.SortCol < g.ColCount()) {
            const bool descending = layout->SavedSortCol < 0;
            if (descending != g.SortReverse) {
                g.SortReverse = descending;
                resort = true;
            } else {
                // With the direction unchanged, the rows are resorted only when the sort column's
                // header differs from the previous sort key.
                resort = !SameText(g.Cells(g.SortCol, 0), previousSortKey);
            }
        }
    }
    // A changed filter box takes precedence: FilterKeyChanged refills and sorts, so this method
    // returns without its own sort.
    if (changedBox >= 0) {
        if (FForm.Hooks.SetFilterComboHint) FForm.Hooks.SetFilterComboHint(changedBox);
        if (FilterKeyChanged) {
            // The filter lists show the files anew, which sorts them.
            FilterKeyChanged(changedBox);
            return;
        }
    }
    if (resort) StrGridMP3Sort(false, g.SortCol, g.SortReverse);
}

void TTagTable::TabChanged()
{
    TVkStrGrid& g = *FGrid;
    const int tab = FForm.Panes.VkTabControl1->currentIndex();
    // A tab index without a layout gives null, and ApplyColumnLayout then returns at once.
    TUserTable* layout = tab >= 0 && size_t(tab) < FForm.TabLayouts.size() ? FForm.TabLayouts[size_t(tab)].get() : nullptr;
    {
        TGridUpdateLock lock(g);
        const QString& sortKey = FForm.SearchSort.SortColId;
        ApplyColumnLayout(layout, sortKey);
        // Without a saved sort, the previous sort key is looked up among the new tab's columns.
        if (!actionOn(FForm, "ActionSortInfo") && !sortKey.isEmpty()) g.SortCol = ColumnOfKey(sortKey);
        FForm.SearchSort.PrevSortCol = -1;
        // The rows are sorted on every tab switch, whatever ApplyColumnLayout did.
        SortRows(g.SortReverse, -1, -1);
    }
    FForm.UpdateColumnActions();
}
