/*
 * Pairs each options-dialog control with one field of TOptions through a member pointer, keeping a
 * load lambda and a store lambda for each binding. Load runs every load lambda to fill the
 * controls from an options value. Store runs every store lambda to copy the controls back. Both
 * run in the order the bindings were added. The lambdas capture raw control pointers, so the
 * controls must outlive any Load or Store. The grid and memo helpers below convert between the
 * controls and the plain lists that TOptions holds.
 */
#include "ui/options/optionbindings.h"

#include "controls/vkstrgrid.h"
#include "ui/options/colourpanel.h"
#include "ui/convert/radiogroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>

void TOptionBindings::Check(QCheckBox* box, bool TOptions::*field)
{
    FEntries.push_back({[=](const TOptions& o) { box->setChecked(o.*field); },
                        [=](TOptions& o) { o.*field = box->isChecked(); }});
}

void TOptionBindings::Radio(TRadioGroup* group, int TOptions::*field)
{
    FEntries.push_back({[=](const TOptions& o) { group->SetItemIndex(o.*field); },
                        [=](TOptions& o) { o.*field = group->ItemIndex(); }});
}

void TOptionBindings::ComboIndex(QComboBox* combo, int TOptions::*field)
{
    FEntries.push_back({[=](const TOptions& o) {
                            const int i = o.*field;
                            // An index outside the list shows no selection, and Store then writes
                            // -1 instead of the original out-of-range value.
                            combo->setCurrentIndex(i >= 0 && i < combo->count() ? i : -1);
                        },
                        [=](TOptions& o) { o.*field = combo->currentIndex(); }});
}

void TOptionBindings::ComboText(QComboBox* combo, QString TOptions::*field)
{
    FEntries.push_back({[=](const TOptions& o) { combo->setEditText(o.*field); },
                        [=](TOptions& o) { o.*field = combo->currentText(); }});
}

void TOptionBindings::Spin(QSpinBox* spin, int TOptions::*field)
{
    // QSpinBox clamps to its range, so an out-of-range option comes back from Store clamped.
    FEntries.push_back({[=](const TOptions& o) { spin->setValue(o.*field); },
                        [=](TOptions& o) { o.*field = spin->value(); }});
}

void TOptionBindings::Slider(QSlider* slider, int TOptions::*field)
{
    FEntries.push_back({[=](const TOptions& o) { slider->setValue(o.*field); },
                        [=](TOptions& o) { o.*field = slider->value(); }});
}

void TOptionBindings::Lines(QPlainTextEdit* memo, QStringList TOptions::*field)
{
    FEntries.push_back({[=](const TOptions& o) { SetMemoLines(memo, o.*field); },
                        [=](TOptions& o) { o.*field = MemoLines(memo); }});
}

void TOptionBindings::CheckList(QListWidget* list, QList<TCheckItem> TOptions::*field)
{
    FEntries.push_back({[=](const TOptions& o) {
                            // The list is rebuilt from the option items on each load, with every
                            // row checkable. Store reads the rows back in order, and only Checked
                            // counts as on.
                            list->clear();
                            for (const TCheckItem& item : o.*field) {
                                auto* w = new QListWidgetItem(item.Text, list);
                                w->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                                w->setCheckState(item.Checked ? Qt::Checked : Qt::Unchecked);
                            }
                        },
                        [=](TOptions& o) {
                            QList<TCheckItem> items;
                            for (int i = 0; i < list->count(); ++i)
                                items.append({list->item(i)->text(), list->item(i)->checkState() == Qt::Checked});
                            o.*field = items;
                        }});
}

void TOptionBindings::PanelColor(TColourPanel* panel, TColor TOptions::*field)
{
    FEntries.push_back({[=](const TOptions& o) { panel->SetColor(o.*field); },
                        [=](TOptions& o) { o.*field = panel->Color(); }});
}

void TOptionBindings::PanelFontColor(TColourPanel* panel, TColor TOptions::*field)
{
    FEntries.push_back({[=](const TOptions& o) { panel->SetFontColor(o.*field); },
                        [=](TOptions& o) { o.*field = panel->FontColor(); }});
}

void TOptionBindings::Grid(TVkStrGrid* grid, TOptionGrid TOptions::*field)
{
    FEntries.push_back({[=](const TOptions& o) { ShowOptionGrid(*grid, o.*field); },
                        [=](TOptions& o) { TakeOptionGrid(*grid, o.*field); }});
}

void TOptionBindings::Text(QLineEdit* edit, QString TOptions::*field)
{
    FEntries.push_back({[=](const TOptions& o) { edit->setText(o.*field); },
                        [=](TOptions& o) { o.*field = edit->text(); }});
}

void TOptionBindings::Load(const TOptions& options) const
{
    for (const Entry& e : FEntries) e.load(options);
}

void TOptionBindings::Store(TOptions& options) const
{
    for (const Entry& e : FEntries) e.store(options);
}

void ShowOptionGrid(TVkStrGrid& grid, const TOptionGrid& cells)
{
    TGridUpdateLock lock(grid);
    grid.SetColCount(cells.ColCount);
    grid.SetRowCount(cells.RowCount());
    grid.SetFixedRows(cells.FixedRows);
    for (int r = 0; r < cells.RowCount(); ++r)
        for (int c = 0; c < cells.ColCount; ++c) grid.SetCells(c, r, cells.Cell(c, r));
    // Saved widths apply only to columns that exist; extra widths are ignored and missing ones
    // leave the column as it is.
    for (int c = 0; c < cells.ColWidths.size() && c < grid.ColCount(); ++c) grid.SetColWidths(c, cells.ColWidths[c]);
    // The saved current row is clamped into the non-fixed rows: with one fixed row and four rows,
    // a saved 9 gives 3 and a saved 0 gives 1. The column stays the grid's own, clamped past the
    // fixed columns.
    const int row = qBound(grid.FixedRows(), cells.CurrentRow, grid.RowCount() - 1);
    grid.FocusCell(qBound(grid.FixedCols(), grid.Col(), grid.ColCount() - 1), row, true);
}

void TakeOptionGrid(const TVkStrGrid& grid, TOptionGrid& cells)
{
    cells.ColCount = grid.ColCount();
    cells.FixedRows = grid.FixedRows();
    cells.Rows.clear();
    for (int r = 0; r < grid.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.ColCount(); ++c) row.append(grid.Cells(c, r));
        cells.Rows.append(row);
    }
    cells.CurrentRow = grid.Row();
    // Widths are recorded only when the options already held some, so a grid whose widths were
    // never saved still keeps none.
    if (!cells.ColWidths.isEmpty()) {
        cells.ColWidths.clear();
        for (int c = 0; c < grid.ColCount(); ++c) cells.ColWidths.append(grid.ColWidths(c));
    }
}

QStringList MemoLines(const QPlainTextEdit* memo)
{
    QString text = memo->toPlainText();
    // An empty memo gives no lines, not one empty line.
    if (text.isEmpty()) return {};
    // One trailing line break is dropped: "a\nb\n" gives two lines, while "a\nb\n\n" gives "a",
    // "b" and an empty line.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void SetMemoLines(QPlainTextEdit* memo, const QStringList& lines)
{
    // A last line that is empty is kept by a line break after it.
    QString text = lines.join(QLatin1Char('\n'));
    // For ["a", "b", ""], the join gives "a\nb\n", and the extra break makes "a\nb\n\n", which
    // MemoLines reads back as the same three lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) text += QLatin1Char('\n');
    memo->setPlainText(text);
}
