// Binds the editing part to the window: the undo store's pushers in the tag
// table and the tab strip, the commands and the table's keys and fill.
#include "controls/vkstrgrid.h"
#include "controls/vktabcontrol.h"
#include "ui/edit/celledit.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>

void BindEditTheme(TFormMain& form)
{
    TTagTable* table = TTagTable::Of(form);
    if (!table) return;
    auto* editing = new TCellEditing(form, *table);
    TUndoRedo& store = editing->UndoRedo();

    table->PushSortUndo = [&store](int previousSortCol) {
        store.PushStructural(TUndoTarget::Grid, UndoItemGridSort, {}, previousSortCol);
    };
    table->PushColumnLayoutUndo = [editing](int from, int to) { editing->PushColumnLayoutUndo(from, to); };
    // A click on the table places the row underline too.
    table->RowClicked = [editing, previous = table->RowClicked] {
        if (previous) previous();
        editing->PlaceRowUnderline();
    };
    form.OnTableFontApplied = [editing, previous = form.OnTableFontApplied] {
        if (previous) previous();
        editing->PlaceRowUnderline();
    };
    // Leaving a tab records it, so that undo can come back to it.
    if (TVkTabControl* tabs = form.Panes.VkTabControl1) {
        tabs->OnChanging = [&store, previous = tabs->OnChanging](TVkTabControl* sender, bool& allow) {
            if (previous) previous(sender, allow);
            if (allow) store.PushStructural(TUndoTarget::Tab, QString(), {}, sender->TabIndex());
        };
    }

    TVkStrGrid& grid = table->Grid();
    grid.OnKeyDown = [editing](TGridModel*, int& key, TShiftState shift) { editing->StrGridMP3KeyDown(key, shift); };
    grid.OnFill = [editing](TVkGridModel*, TShiftState shift, TGridRect base, TGridRect range) {
        editing->StrGridMP3Fill(shift, base, range);
    };
    grid.installEventFilter(editing);

    TMainActions& actions = *form.Actions;
    actions.Bind(QStringLiteral("ActionUndo"), [editing](QObject* s) { editing->ActionUndoExecute(s); });
    actions.Bind(QStringLiteral("ActionRedo"), [editing](QObject* s) { editing->ActionRedoExecute(s); });
    actions.Bind(QStringLiteral("ActionFill"), [editing](QObject* s) { editing->ActionFillExecute(s); });
    actions.Bind(QStringLiteral("ActionEditModified"), [editing](QObject* s) { editing->ActionEditModifiedExecute(s); });
    // Nothing to take back, nothing modified yet.
    editing->UpdateUndoActions();
    form.Action(QStringLiteral("ActionEditModified"))->setEnabled(false);
}
