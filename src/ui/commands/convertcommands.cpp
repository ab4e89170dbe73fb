/*
 * Creates the convert commands of a window, stores a pointer to them on the form so that Of can
 * find them, and binds each convert-menu action name to a member handler through the form's action
 * list. The helpers turn the table's selection rectangles into cell keys or row lists, pick the
 * rows a dialog result names, and close the undo group of a run. BindConvertCommands binds nothing
 * unless the table and cell-editing parts already exist, and Of returns null until it has run.
 */
#include "ui/commands/convertcommands.h"

#include "ui/edit/celledit.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"
#include "controls/vkstrgrid.h"
#include "model/table/cellkeys.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

namespace {

// Property name shared by the constructor, which sets it, and Of, which reads it.
const char* const kCommandsProperty = "orvConvertCommands";

} // namespace

TConvertCommands::TConvertCommands(TFormMain& form) : QObject(&form), FForm(form)
{
    // The form is also the QObject parent, so the commands are deleted with the form.
    form.setProperty(kCommandsProperty, QVariant::fromValue<QObject*>(this));
}

TConvertCommands* TConvertCommands::Of(const TFormMain& form)
{
    // Until a constructor has set the property, value<QObject*>() gives null, so Of returns null.
    return static_cast<TConvertCommands*>(form.property(kCommandsProperty).value<QObject*>());
}

// Dereferenced without a check: BindConvertCommands creates the commands only when both parts
// exist.
TTagTable& TConvertCommands::table() const { return *TTagTable::Of(FForm); }
TCellEditing& TConvertCommands::editing() const { return *TCellEditing::Of(FForm); }

QList<int> TConvertCommands::selectedCells() const
{
    const TVkStrGrid& g = table().Grid();
    // The rectangles are clipped to the data area, from the first non-fixed column and row to the
    // last ones.
    return CellsOfRects(table().SelectionRects(), g.FixedCols(), g.ColCount() - 1, g.FixedRows(), g.RowCount() - 1);
}

QList<int> TConvertCommands::selectedRows(bool allWhenSingle) const
{
    const TVkStrGrid& g = table().Grid();
    QList<int> rows = RowsOfRects(table().SelectionRects(), g.FixedRows(), g.RowCount() - 1);
    // With a grid of RowCount 5 and FixedRows 1, a selection of zero or one row becomes rows 1, 2,
    // 3 and 4.
    if (rows.size() <= 1 && allWhenSingle) {
        rows.clear();
        for (int r = g.FixedRows(); r < g.RowCount(); ++r) rows << r;
    }
    return rows;
}

QList<int> TConvertCommands::targetRows(int modalResult) const
{
    // "All" is a list of the run's own: the rows the user selected stay what
    // later commands on the selection work on.
    if (modalResult != mrConvertAll) return selectedRows(false);
    QList<int> rows;
    const TVkStrGrid& g = table().Grid();
    for (int r = g.FixedRows(); r < g.RowCount(); ++r) rows << r;
    return rows;
}

void TConvertCommands::endRun()
{
    // The group is closed before the undo commands are updated, and the setters' refusals of the
    // whole run are reported once, at the end.
    editing().UndoRedo().EndUndoGroup();
    editing().UpdateUndoActions();
    editing().ReportRefusals();
}

// A null sender gives an empty name, which matches none of the action names the handlers test.
QString TConvertCommands::actionName(QObject* sender) const { return sender ? sender->objectName() : QString(); }

void BindConvertCommands(TFormMain& form)
{
    if (!TTagTable::Of(form) || !TCellEditing::Of(form)) return;
    auto* c = new TConvertCommands(form);
    // The handlers capture the raw pointer; the commands live as long as the form that owns them.
    auto bind = [&form, c](const QString& name, void (TConvertCommands::*handler)(QObject*)) {
        form.Actions->Bind(name, [c, handler](QObject* sender) { (c->*handler)(sender); });
    };
    bind(QStringLiteral("ActionTRCKXX"), &TConvertCommands::ActionTRCKConvExecute);
    bind(QStringLiteral("ActionTRCKslashXX"), &TConvertCommands::ActionTRCKConvExecute);
    // A file's creation time cannot be set on this system: the creation-time
    // command stays disabled.
    bind(QStringLiteral("ActionMTime"), &TConvertCommands::ActionCMTimeExecute);
    bind(QStringLiteral("ActionGenreStr"), &TConvertCommands::ActionGenreConvExecute);
    bind(QStringLiteral("ActionGenreNum"), &TConvertCommands::ActionGenreConvExecute);
    for (const char* name : {"ActionToUpperFirst", "ActionToUpper", "ActionToLower", "ActionToZen", "ActionToHan",
                             "ActionToHanABC", "ActionToZenKata", "ActionToKata", "ActionToHira", "ActionSwapprefix",
                             "ActionStripprefix", "ActionDeleteKakko", "ActionSlashSpace"})
        bind(QLatin1String(name), &TConvertCommands::ActionCharConvExecute);
    // User replacements 0 to 8 and script replacements 0 to 9 share one handler each, which tells
    // them apart by the sender's name.
    for (int i = 0; i < 9; ++i)
        bind(QStringLiteral("ActionUserReplace%1").arg(i), &TConvertCommands::ActionCharConvExecute);
    bind(QStringLiteral("ActionDayStr"), &TConvertCommands::ActionDayStrExecute);
    for (int i = 0; i < 10; ++i)
        bind(QStringLiteral("ActionScriptReplace%1").arg(i), &TConvertCommands::ActionScriptReplaceExecute);
    // Also installs the default dialog for the ID3 conversion and enables its action from the
    // files shown now.
    c->bindID3Conversion();
    for (const char* menu : {"MScript", "ScriptReplace2", "ScriptReplace3"})
        if (QMenu* m = form.Menu(QLatin1String(menu))) m->setEnabled(true);
    // The column commands are enabled by the columns the table shows.
    form.UpdateColumnActions();
}
