// Binds the tag table to the window: its commands, the tab layout hooks of
// the window's show and close sequences, and the tab switch.
#include "controls/vkstrgrid.h"
#include "controls/vktabcontrol.h"
#include "model/views/columnlayout.h"
#include "ui/files/filebrowser.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QMenu>
#include <QPointer>

void BindTagTable(TFormMain& form)
{
    auto* table = new TTagTable(form);
    TMainActions& actions = *form.Actions;
    const auto bind = [&actions, table](const char* name, void (TTagTable::*handler)(QObject*)) {
        actions.Bind(QLatin1String(name), [table, handler](QObject* sender) { (table->*handler)(sender); });
    };
    bind("ActionAutoColSize", &TTagTable::ActionAutoColSizeExecute);
    bind("ActionAutoColSizeAll", &TTagTable::ActionAutoColSizeExecute);
    bind("ActionDeleteCol", &TTagTable::ActionDeleteColExecute);
    bind("ActionAutoExistCols", &TTagTable::ActionAutoExistColsExecute);
    // A check item: the click has toggled it already.
    actions.Bind(QStringLiteral("ActionAutoRowHeight"), [table](QObject*) { table->ActionAutoRowHeightExecute(nullptr); });
    actions.Bind(QStringLiteral("ActionSelectAll"), [table](QObject*) { table->SelectAll(); });

    form.Hooks.CaptureCurrentTab = [table, &form](bool evenWithCtrl) {
        const int tab = form.Panes.VkTabControl1->currentIndex();
        if (tab >= 0 && size_t(tab) < form.TabLayouts.size())
            table->CaptureColumnLayout(form.TabLayouts[size_t(tab)].get(), evenWithCtrl);
    };
    form.Hooks.ApplyCurrentTab = [table] { table->TabChanged(); };
    TVkTabControl* tabs = form.Panes.VkTabControl1;
    if (!tabs->OnChanging)
        tabs->OnChanging = [&form](TVkTabControl*, bool&) {
            if (form.Hooks.CaptureCurrentTab) form.Hooks.CaptureCurrentTab(false);
        };
    if (!tabs->OnChange) tabs->OnChange = [table](TVkTabControl*) { table->TabChanged(); };

    // The rows follow the folder tree: removed files leave the table; a new
    // view shows its files once the start timer's repaint runs (through the
    // filter lists when they are bound).
    if (TFileBrowser* browser = FileBrowserOf(form)) {
        QPointer<TFileBrowser> guard(browser);
        table->ObserveTree(browser->Tree(), [guard] { return !guard.isNull(); });
    }
    form.SetDeferredAction(3, [table, &form] {
        if (form.Actions->IsBound(QStringLiteral("ActionRepaint"))) form.Actions->Execute(QStringLiteral("ActionRepaint"));
        else table->ShowFileList(form.Files.BaseFiles, false, true);
    });

    // The header menu's frame items are made from the frame table once.
    if (QMenu* col = form.Menu(QStringLiteral("PopupMenuCol")))
        QObject::connect(col, &QMenu::aboutToShow, table, [table] { table->PopupMenuColPopup(); });
    table->PopupMenuColPopup();
}
