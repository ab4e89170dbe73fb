/*
 * Marks one of two footer buttons as the default, depending on whether the tag table's selection
 * spans a single row.
 */
#include "ui/convert/dialogfooter.h"

#include "controls/vkstrgrid.h"
#include "ui/table/tagtable.h"

#include <QPushButton>

QPushButton* ChooseDefaultButton(TFormMain& form, QPushButton* all, QPushButton* selected)
{
    bool single = true;
    // Without a table, single stays true and `all` becomes the default.
    if (TTagTable* table = TTagTable::Of(form)) {
        const TGridRect sel = table->Grid().Selection();
        single = sel.Top == sel.Bottom;
    }
    all->setDefault(single);
    selected->setDefault(!single);
    return single ? all : selected;
}
