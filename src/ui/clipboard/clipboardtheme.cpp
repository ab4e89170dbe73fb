// Binds the selection and clipboard commands to the window and finds the
// control they act on.
#include "controls/vkstrgrid.h"
#include "ui/clipboard/tableclipboard.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// The form property under which the form's clipboard commands are found.
const char* const kClipboardProperty = "orvTableClipboard";
} // namespace

// Parented to the form, so the form deletes it; it stores itself on the form for Of.
TTableClipboard::TTableClipboard(TFormMain& form, TTagTable& table) : QObject(&form), FForm(form), FTable(table)
{
    form.setProperty(kClipboardProperty, QVariant::fromValue<QObject*>(this));
}

TTableClipboard* TTableClipboard::Of(const TFormMain& form)
{
    // Gives null when the property was never set, since the empty variant reads as a null QObject
    // pointer.
    return static_cast<TTableClipboard*>(form.property(kClipboardProperty).value<QObject*>());
}

QWidget* TTableClipboard::activeControl() const
{
    // The window's focus child, also while a dialog or another program is in front.
    return FForm.focusWidget();
}

bool TTableClipboard::isTagTable(const QWidget* w) const
{
    const TVkStrGrid* g = &FTable.Grid();
    // Focus on the grid's viewport counts as the tag table too.
    return w == g || w == g->viewport();
}

void TTableClipboard::ActionSelectAllExecute(QObject*)
{
    QWidget* w = activeControl();
    if (!w) return;
    // Edit controls come first, then the tag table, then any other grid.
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->selectAll();
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->selectAll();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A combo box that cannot be edited selects nothing.
        if (c->isEditable() && c->lineEdit()) c->lineEdit()->selectAll();
    } else if (isTagTable(w)) {
        FTable.SelectAll();
    } else if (auto* g = qobject_cast<TVkStrGrid*>(w)) {
        g->SelectAll();
    }
}

void BindClipboardTheme(TFormMain& form)
{
    TTagTable* table = TTagTable::Of(form);
    // Without a tag table nothing is bound and Of stays null.
    if (!table) return;
    auto* clip = new TTableClipboard(form, *table);
    TMainActions& actions = *form.Actions;
    actions.Bind(QStringLiteral("ActionSelectAll"), [clip](QObject* s) { clip->ActionSelectAllExecute(s); });
    actions.Bind(QStringLiteral("ActionSelectAlbum"), [clip](QObject* s) { clip->ActionSelectAlbumExecute(s); });
    // Both copy commands share one method; only the titles flag differs.
    actions.Bind(QStringLiteral("ActionCopy"), [clip](QObject*) { clip->ActionCopyExecute(false); });
    actions.Bind(QStringLiteral("ActionCopyWithFixed"), [clip](QObject*) { clip->ActionCopyExecute(true); });
    actions.Bind(QStringLiteral("ActionCut"), [clip](QObject* s) { clip->ActionCutExecute(s); });
    actions.Bind(QStringLiteral("ActionPaste"), [clip](QObject* s) { clip->ActionPasteExecute(s); });
    TVkStrGrid& grid = table->Grid();
    // The fill-handle callbacks ignore the grid model the grid passes and act on this window's tag
    // table.
    grid.OnFillDblClick = [clip](TVkGridModel*, TGridRect base) { clip->StrGridMP3FillDblClick(base); };
    grid.OnFillHint = [clip](TVkGridModel*, TShiftState shift, TGridRect base, TGridRect range, int c, int r,
                             QString& hint) { clip->StrGridMP3FillHint(shift, base, range, c, r, hint); };
}
