// The commands bound to one column: track numbers, file times and genres. The
// first two write the column's first cell (or nothing) and let the fill number
// or step the rest album by album; the genre command converts each row's value.
#include "controls/vkstrgrid.h"
#include "model/commands/genreconvert.h"
#include "model/commands/tracknumbers.h"
#include "settings/optionstore.h"
#include "ui/commands/convertcommands.h"
#include "ui/edit/celledit.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>

void TConvertCommands::ActionTRCKConvExecute(QObject* sender)
{
    TTagTable& t = table();
    TVkStrGrid& g = t.Grid();
    const int col = t.ColumnOfKey(QStringLiteral("TRCK"));
    if (col < 0) return;
    const int current = g.Row();
    t.SelectCellRange(col, -1, -1, -1);
    // The first track cell that holds one number (cue sheets of several
    // tracks hold one line per track).
    int row = g.FixedRows();
    QString text = row < g.RowCount() ? t.GetCellText(col, row) : QString();
    while (text.contains(QChar('\n'))) {
        ++row;
        text = row < g.RowCount() ? t.GetCellText(col, row) : QString();
    }
    if (row < g.RowCount()) {
        const QAction* autoDigits = FForm.Action(QStringLiteral("ActionTRCKautoXX"));
        const bool withTotal = actionName(sender) == QLatin1String("ActionTRCKslashXX");
        editing().SetCellValue(col, row, FirstTrackText(text, autoDigits && autoDigits->isChecked(), withTotal));
    }
    // The fill numbers the column from that cell on and closes the undo group.
    FForm.Actions->Execute(QStringLiteral("ActionFill"));
    g.FocusCell(col, current, true);
}

void TConvertCommands::ActionCMTimeExecute(QObject* sender)
{
    const QString key = actionName(sender) == QLatin1String("ActionCTime") ? QStringLiteral("STAT_CTIME")
                                                                           : QStringLiteral("STAT_MTIME");
    TTagTable& t = table();
    const int col = t.ColumnOfKey(key);
    if (col < 0) return;
    t.SelectCellRange(col, -1, -1, -1);
    FForm.Actions->Execute(QStringLiteral("ActionFill"));
}

void TConvertCommands::ActionGenreConvExecute(QObject* sender)
{
    TTagTable& t = table();
    const int col = t.ColumnOfKey(QStringLiteral("TCON"));
    if (col < 0) return;
    const QString name = actionName(sender);
    const bool names = name == QLatin1String("ActionGenreStr");
    if (names || name == QLatin1String("ActionGenreNum")) {
        const auto options = CurrentOptions();
        const TGenreForm form = names ? TGenreForm::Names : TGenreForm::Numbers;
        TCellEditing& e = editing();
        TGridUpdateLock lock(t.Grid());
        for (int row : selectedRows(true)) {
            const QString old = t.GetCellText(col, row);
            const QString value = ConvertGenreValue(old, form, t.GetRowTagList(row), *options);
            if (value == old) continue;
            // Emptied first: the table turns a name into a number while the
            // stored value is one, which would undo the conversion to names.
            if (!e.SetCellValue(col, row, QString())) continue;
            if (!e.SetCellValue(col, row, value)) e.SetCellValue(col, row, old);
        }
    }
    endRun();
}
