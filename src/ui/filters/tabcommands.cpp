// The tab strip: every tab carries its own column layout (TUserTable, kept in
// TFormMain::TabLayouts in tab order). Switching captures the layout of the
// tab being left and applies the new one; adding, closing and moving keep the
// layouts in step with the tabs.
#include "controls/vktabcontrol.h"
#include "model/views/columnlayout.h"
#include "common/messagedialogs.h"
#include "platform/dialogs.h"
#include "ui/filters/filterviews.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

// True only while the cell editor exists and is shown; each tab command below returns early then,
// so no tab is added, closed or moved under an open editor.
bool TFilterViews::editorOpen() const { return FForm.Edit.CellEditor && FForm.Edit.CellEditor->isVisible(); }

void TFilterViews::VkTabControl1Changing()
{
    // The strip's own handler: the open cell editor is hidden, then the
    // handlers bound before (the layout capture, the undo item) run.
    TVkTabControl* tabs = FForm.Panes.VkTabControl1;
    // The chain is called as the strip would call it, but its answer in allow is dropped: the
    // caller switches tabs whatever the handlers set.
    bool allow = true;
    if (tabs->OnChanging) tabs->OnChanging(tabs, allow);
}

void TFilterViews::VkTabControl1Change(bool withSender)
{
    TVkTabControl* tabs = FForm.Panes.VkTabControl1;
    if (tabs->currentIndex() < 0) return;
    // withSender is true for a switch made on the strip and false for one made by a view restore.
    // Only the former records a history entry, and only once a header state has been captured and
    // no restore is running.
    if (withSender && !HeaderSetting.State.isEmpty() && !FRestoring) {
        StoreViewItem(FHistory.PushViewHistory());
        if (QAction* a = FForm.Action(QStringLiteral("ActionViewBack"))) a->setEnabled(FHistory.CanBack());
        if (QAction* a = FForm.Action(QStringLiteral("ActionViewFwd"))) a->setEnabled(FHistory.CanForward());
    }
    // Marks the captured header state stale before the form's hook applies the new tab's layout;
    // RecordView sets it valid again.
    HeaderSetting.HeaderValid = false;
    if (FForm.Hooks.ApplyCurrentTab) FForm.Hooks.ApplyCurrentTab();
}

void TFilterViews::VkTabControl1TabAdded(int index, const QString& name)
{
    TVkTabControl* tabs = FForm.Panes.VkTabControl1;
    // Clamped to 0..size so the layouts and the tabs stay aligned: with 3 layouts an index of 7
    // becomes 3 (append) and -1 becomes 0.
    index = qBound(0, index, int(FForm.TabLayouts.size()));
    FForm.TabLayouts.insert(FForm.TabLayouts.begin() + index, std::make_unique<TUserTable>());
    {
        // The layout goes in first, then the tab with the strip's signals blocked, so no signal
        // the strip emits for the insertion reaches its listeners.
        const bool blocked = tabs->blockSignals(true);
        tabs->insertTab(index, name);
        tabs->blockSignals(blocked);
    }
    // With Ctrl held and some tab current, the new tab becomes current, still with signals
    // blocked, and its name goes straight into editing.
    if (CtrlDown && CtrlDown() && tabs->currentIndex() >= 0) {
        const bool blocked = tabs->blockSignals(true);
        tabs->setCurrentIndex(index);
        tabs->blockSignals(blocked);
        tabs->GoEditTabName();
    }
}

bool TFilterViews::VkTabControl1TabClosing(int)
{
    // Ctrl held closes without asking; otherwise only a Yes answer allows it, with No as the
    // default button.
    if (CtrlDown && CtrlDown()) return true;
    return MessageDlgAtCursor(QStringLiteral("このタブを削除しますか?"), mtConfirmation, mbYesNo, mbNo, 0) == mrYes;
}

void TFilterViews::VkTabControl1TabClosed(int index)
{
    TVkTabControl* tabs = FForm.Panes.VkTabControl1;
    // A negative index stands for the current tab; an index outside the layouts removes nothing.
    if (index < 0) index = tabs->currentIndex();
    if (index >= 0 && size_t(index) < FForm.TabLayouts.size()) FForm.TabLayouts.erase(FForm.TabLayouts.begin() + index);
}

void TFilterViews::ActionInsertTabExecute(int offset)
{
    if (editorOpen()) return;
    TVkTabControl* tabs = FForm.Panes.VkTabControl1;
    // The tab being left keeps its column changes: the Ctrl of the command's
    // shortcut (Ctrl+T) is no "discard" gesture.
    if (tabs->currentIndex() >= 0 && FForm.Hooks.CaptureCurrentTab) FForm.Hooks.CaptureCurrentTab(true);
    // offset 0 inserts at the current index (before it) and 1 after it: with tab 2 current, 0
    // gives index 2 and 1 gives index 3.
    tabs->TabAdd(tabs->currentIndex() + offset, QString());
}

void TFilterViews::ActionDeleteTabExecute()
{
    if (editorOpen()) return;
    TVkTabControl* tabs = FForm.Panes.VkTabControl1;
    // The last remaining tab is never closed by this command.
    if (tabs->count() > 1) tabs->TabClose(tabs->currentIndex());
}

void TFilterViews::ActionTabMoveExecute(int offset)
{
    if (editorOpen()) return;
    TVkTabControl* tabs = FForm.Panes.VkTabControl1;
    // offset is -1 or 1; PopupMenuTabPopup disables the moves that would pass the strip's ends.
    tabs->TabMove(tabs->currentIndex() + offset);
}

void TFilterViews::ActionRenameTabExecute()
{
    FForm.Panes.VkTabControl1->GoEditTabName();
}

void TFilterViews::PopupMenuTabPopup()
{
    TVkTabControl* tabs = FForm.Panes.VkTabControl1;
    // With tabs but none current, the first is selected so the enable states below refer to a real
    // tab.
    if (tabs->currentIndex() < 0 && tabs->count() > 0) tabs->setCurrentIndex(0);
    const int i = tabs->currentIndex();
    if (QAction* a = FForm.Action(QStringLiteral("ActionDeleteTab"))) a->setEnabled(tabs->count() > 1);
    if (QAction* a = FForm.Action(QStringLiteral("ActionTabMoveLeft"))) a->setEnabled(i > 0);
    if (QAction* a = FForm.Action(QStringLiteral("ActionTabMoveRight"))) a->setEnabled(i >= 0 && i < tabs->count() - 1);
}

void TFilterViews::bindTabs()
{
    TVkTabControl* tabs = FForm.Panes.VkTabControl1;
    tabs->AllowTabMoving = true;
    tabs->AllowTabCopy = true;
    tabs->SetCloseButton(true);
    // Wraps whatever OnChanging was bound before: the editor is hidden first, then the earlier
    // handlers run with the same allow flag.
    tabs->OnChanging = [this, previous = tabs->OnChanging](TVkTabControl* sender, bool& allow) {
        if (FForm.Edit.CellEditor) FForm.Edit.CellEditor->hide();
        if (previous) previous(sender, allow);
    };
    tabs->OnChange = [this](TVkTabControl*) { VkTabControl1Change(true); };
    tabs->OnTabAdded = [this](TVkTabControl*, int index, const QString& name) { VkTabControl1TabAdded(index, name); };
    tabs->OnTabClosing = [this](TVkTabControl*, int index, bool& allow) { allow = VkTabControl1TabClosing(index); };
    tabs->OnTabClosed = [this](TVkTabControl*, int index) { VkTabControl1TabClosed(index); };
    // A moved tab takes its layout along.
    tabs->OnTabMoved = [this, tabs](TVkTabControl*, int from, int to) {
        auto& layouts = FForm.TabLayouts;
        // The layouts move only when both indexes are in range, by erase then insert: [A,B,C] from
        // 0 to 2 gives [B,C], then [B,C,A].
        if (from >= 0 && to >= 0 && size_t(from) < layouts.size() && size_t(to) < layouts.size()) {
            auto moved = std::move(layouts[size_t(from)]);
            layouts.erase(layouts.begin() + from);
            layouts.insert(layouts.begin() + to, std::move(moved));
        }
        // The tab itself moves after its layout, with signals blocked.
        const bool blocked = tabs->blockSignals(true);
        tabs->moveTab(from, to);
        tabs->blockSignals(blocked);
    };
    tabs->OnDblClick = [this, tabs](TVkTabControl*) {
        // A double-click adds a tab after the current one, carrying the current tab's name.
        if (tabs->currentIndex() >= 0) tabs->TabAdd(tabs->currentIndex() + 1, tabs->tabText(tabs->currentIndex()));
    };
    tabs->setMouseTracking(true);
    tabs->installEventFilter(this);
    // A default is set only when none was given; it reads the keyboard state at call time, not the
    // state of the last event.
    if (!CtrlDown) CtrlDown = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };

    TMainActions& actions = *FForm.Actions;
    actions.Bind(QStringLiteral("ActionInsertTab"), [this](QObject*) { ActionInsertTabExecute(0); });
    actions.Bind(QStringLiteral("ActionAddTabAfter"), [this](QObject*) { ActionInsertTabExecute(1); });
    actions.Bind(QStringLiteral("ActionDeleteTab"), [this](QObject*) { ActionDeleteTabExecute(); });
    actions.Bind(QStringLiteral("ActionTabMoveLeft"), [this](QObject*) { ActionTabMoveExecute(-1); });
    actions.Bind(QStringLiteral("ActionTabMoveRight"), [this](QObject*) { ActionTabMoveExecute(1); });
    actions.Bind(QStringLiteral("ActionRenameTab"), [this](QObject*) { ActionRenameTabExecute(); });
    if (QMenu* menu = FForm.Menu(QStringLiteral("PopupActionBarTab"))) {
        connect(menu, &QMenu::aboutToShow, this, [this] { PopupMenuTabPopup(); });
        connect(tabs, &QWidget::customContextMenuRequested, menu,
                [menu, tabs](const QPoint& pos) { menu->popup(tabs->mapToGlobal(pos)); });
    }
}
