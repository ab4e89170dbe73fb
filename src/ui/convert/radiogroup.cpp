/*
 * A group box whose radio buttons are laid out column by column and registered in a QButtonGroup
 * with their item index as id, so the checked id is the chosen item. Clicked fires only through
 * idClicked, which user clicks emit, so SetItemIndex does not trigger it.
 */
#include "ui/convert/radiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent, int columns)
    : QGroupBox(caption, parent), FGroup(new QButtonGroup(this))
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);
    // Rows per column round up: 5 items in 2 columns give 3 rows, items 0 to 2 in column 0 and
    // items 3 to 4 in column 1.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        FGroup->addButton(b, i);
        layout->addWidget(b, i % rows, i / rows);
        FButtons << b;
    }
    connect(FGroup, &QButtonGroup::idClicked, this, [this](int) {
        if (Clicked) Clicked();
    });
}

// The result is -1 when no button is checked.
int TRadioGroup::ItemIndex() const { return FGroup->checkedId(); }

void TRadioGroup::SetItemIndex(int index)
{
    // QList::value gives null out of range, so -1 or too large an index clears the check instead.
    if (QRadioButton* b = FButtons.value(index)) {
        b->setChecked(true);
        return;
    }
    // No item: the group lets its checked button go only while not exclusive.
    if (QAbstractButton* checked = FGroup->checkedButton()) {
        FGroup->setExclusive(false);
        checked->setChecked(false);
        FGroup->setExclusive(true);
    }
}

QString TRadioGroup::ItemText(int index) const
{
    const QRadioButton* b = FButtons.value(index);
    // An out-of-range index gives an empty string.
    return b ? b->text() : QString();
}
