/*
 * Builds the modeless tool-bar customisation dialog and keeps the chosen tool bar in step with it.
 * The combo box picks one of the given tool bars, and fillItems reads that bar's current item
 * names through ToolBarItemsOf into the right-hand list. Each edit button changes that list and
 * then calls applyItems, which writes every name back to the bar through ApplyToolBarItems. Each
 * list row stores its action name, or "-" for a separator, under Qt::UserRole, so the shown text
 * is never read back. ShowToolBarCustomizeDialog finds the owner's existing dialog by its object
 * name and refreshes its list.
 */
#include "ui/main/toolbarcustomize.h"

#include "ui/main/actiontable.h"
#include "ui/main/toolbarlayout.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kSeparatorText = QStringLiteral("――――");

// Makes a list row for an action name. The name goes under Qt::UserRole and is what applyItems
// reads back. The text is the action's text with its '&' mnemonic markers removed, so "&Open"
// shows as "Open". A name the table does not know gives a row with no text or icon.
QListWidgetItem* itemFor(const QString& name, const TMainActions& actions)
{
    auto* item = new QListWidgetItem;
    item->setData(Qt::UserRole, name);
    if (name == QLatin1String("-")) {
        item->setText(kSeparatorText);
    } else if (const QAction* a = actions.Action(name)) {
        item->setText(a->text().remove(QLatin1Char('&')));
        item->setIcon(a->icon());
    }
    return item;
}
} // namespace

TToolBarCustomizeDlg::TToolBarCustomizeDlg(QWidget* owner, const QList<QToolBar*>& bars, const TMainActions& actions)
    : QDialog(owner), FBars(bars), FActions(actions)
{
    // ShowToolBarCustomizeDialog searches for this object name, so each owner gets only one
    // dialog.
    setObjectName(QStringLiteral("CustomizeDlg1"));
    setWindowTitle(QStringLiteral("ツールバーのカスタマイズ"));
    auto* grid = new QGridLayout(this);
    ComboBoxBars = new QComboBox(this);
    for (QToolBar* b : FBars) ComboBoxBars->addItem(b->windowTitle());
    ListAvailable = new QListWidget(this);
    ListAvailable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The left list offers every action of the table, with its category as the tooltip. Adding
    // never removes rows from it, so a command can be added more than once.
    for (const QAction* a : actions.All()) {
        QListWidgetItem* item = itemFor(a->objectName(), actions);
        item->setToolTip(TMainActions::Category(a));
        ListAvailable->addItem(item);
    }
    ListItems = new QListWidget(this);

    auto* buttons = new QVBoxLayout;
    // Each button connects to a lambda, so a slot can take an argument, such as the step of
    // MoveSelected.
    const auto button = [this, buttons](const QString& text, auto fn) {
        auto* b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, fn);
        buttons->addWidget(b);
    };
    button(QStringLiteral("追加 →"), [this] { AddSelected(); });
    button(QStringLiteral("← 削除"), [this] { RemoveSelected(); });
    button(QStringLiteral("区切り線"), [this] { AddSeparator(); });
    button(QStringLiteral("上へ"), [this] { MoveSelected(-1); });
    button(QStringLiteral("下へ"), [this] { MoveSelected(1); });
    buttons->addStretch(1);

    grid->addWidget(new QLabel(QStringLiteral("コマンド"), this), 0, 0);
    grid->addWidget(ComboBoxBars, 0, 2);
    grid->addWidget(ListAvailable, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(ListItems, 1, 2);
    // The program's own word for closing, as its other dialogs have it.
    auto* box = new QDialogButtonBox(this);
    ButtonClose = box->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::close);
    grid->addWidget(box, 2, 0, 1, 3);
    // Choosing another tool bar only refills the right list from that bar; nothing is applied
    // until an edit calls applyItems.
    connect(ComboBoxBars, &QComboBox::currentIndexChanged, this, [this] { fillItems(); });
    fillItems();
    // The size is in multiples of the font height, so a 16-pixel font gives 640 by 480.
    const int em = fontMetrics().height();
    resize(em * 40, em * 30);
}

QToolBar* TToolBarCustomizeDlg::currentBar() const
{
    const int i = ComboBoxBars->currentIndex();
    // Returns null when the combo box is empty or its index is outside the bar list; fillItems
    // then leaves the list empty and applyItems does nothing.
    return i >= 0 && i < FBars.size() ? FBars[i] : nullptr;
}

void TToolBarCustomizeDlg::fillItems()
{
    ListItems->clear();
    if (QToolBar* bar = currentBar())
        for (const QString& name : ToolBarItemsOf(*bar).Items) ListItems->addItem(itemFor(name, FActions));
}

void TToolBarCustomizeDlg::applyItems()
{
    QToolBar* bar = currentBar();
    if (!bar) return;
    // The bar's current visibility is kept; only the set and order of items come from the list.
    TToolBarItems items{bar->objectName(), !bar->isHidden(), {}};
    for (int i = 0; i < ListItems->count(); ++i) items.Items.append(ListItems->item(i)->data(Qt::UserRole).toString());
    ApplyToolBarItems(*bar, items, FActions);
}

void TToolBarCustomizeDlg::AddSelected()
{
    // New items go just below the current row, or at the end when no row is current. With row 2
    // current, three selected commands land at rows 3, 4 and 5, in the order of selectedItems.
    int at = ListItems->currentRow() < 0 ? ListItems->count() : ListItems->currentRow() + 1;
    for (QListWidgetItem* item : ListAvailable->selectedItems())
        ListItems->insertItem(at++, itemFor(item->data(Qt::UserRole).toString(), FActions));
    applyItems();
}

void TToolBarCustomizeDlg::AddSeparator()
{
    const int at = ListItems->currentRow() < 0 ? ListItems->count() : ListItems->currentRow() + 1;
    ListItems->insertItem(at, itemFor(QStringLiteral("-"), FActions));
    applyItems();
}

void TToolBarCustomizeDlg::RemoveSelected()
{
    // With no current row, takeItem returns null and deleting null does nothing, but the bar is
    // still reapplied.
    delete ListItems->takeItem(ListItems->currentRow());
    applyItems();
}

void TToolBarCustomizeDlg::MoveSelected(int delta)
{
    const int row = ListItems->currentRow();
    const int to = row + delta;
    // A move past either end is ignored; delta -1 on row 0 gives to = -1 and returns.
    if (row < 0 || to < 0 || to >= ListItems->count()) return;
    // Taking the item out and inserting it at the target shifts the rows between. The moved row is
    // made current again, so repeated clicks keep moving the same item.
    ListItems->insertItem(to, ListItems->takeItem(row));
    ListItems->setCurrentRow(to);
    applyItems();
}

TToolBarCustomizeDlg* ShowToolBarCustomizeDialog(QWidget* owner, const QList<QToolBar*>& bars,
                                                 const TMainActions& actions)
{
    // Only direct children of the owner are searched. When a dialog already exists, the bars and
    // actions of this call are not used; only its list is refilled.
    auto* dlg = owner->findChild<TToolBarCustomizeDlg*>(QStringLiteral("CustomizeDlg1"), Qt::FindDirectChildrenOnly);
    if (!dlg) dlg = new TToolBarCustomizeDlg(owner, bars, actions);
    else dlg->fillItems();
    dlg->show();
    dlg->raise();
    return dlg;
}
