// The find and replace commands of the main window and the hooks through
// which the window and its tag table ask the dialog.
#include "ui/edit/celledit.h"
#include "ui/findreplace/formfindreplace.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>

void BindFindReplaceTheme(TFormMain& form)
{
    TTagTable* table = TTagTable::Of(form);
    TCellEditing* editing = TCellEditing::Of(form);
    if (!table || !editing) return;
    auto* dialog = new TFormFindReplace(form, *table, *editing);

    // Find (Tag 0) and Replace (Tag 1): the shown dialog takes the focus
    // first, which applies the activation's range rules, then the mode.
    const auto open = [dialog](QObject* sender) {
        const auto* action = qobject_cast<const QAction*>(sender);
        const int tag = action ? TMainActions::Tag(action) : 0;
        if (dialog->isVisible() && !dialog->isActiveWindow()) {
            dialog->activateWindow();
            dialog->FormActivate();
        }
        dialog->ShowFindReplace(tag > 0 ? 1 : 0);
    };
    form.Actions->Bind(QStringLiteral("ActionFind"), open);
    form.Actions->Bind(QStringLiteral("ActionReplace"), open);
    // Find next (Tag 1) and previous (Tag -1) act only while the dialog is shown.
    const auto next = [dialog](QObject* sender) {
        if (!dialog->isVisible()) return;
        const auto* action = qobject_cast<const QAction*>(sender);
        dialog->ButtonFindClick(action ? TMainActions::Tag(action) : 0);
    };
    form.Actions->Bind(QStringLiteral("ActionFindNext"), next);
    form.Actions->Bind(QStringLiteral("ActionFindPrev"), next);
    form.Action(QStringLiteral("ActionFindNext"))->setEnabled(false);
    form.Action(QStringLiteral("ActionFindPrev"))->setEnabled(false);

    form.Hooks.FindDialogVisible = [dialog] { return dialog->isVisible(); };
    table->FindDialogVisible = [dialog] { return dialog->isVisible(); };
    table->FindDialogActive = [dialog] { return dialog->isVisible() && dialog->isActiveWindow(); };
    table->IsCellInSearchRange = [dialog](int col, int row) { return dialog->IsCellInSearchRange(col, row); };
    auto previous = table->SelectionRectAdded;
    table->SelectionRectAdded = [dialog, previous] {
        if (previous) previous();
        dialog->SelectionRectAdded();
    };
}
