// The commands that convert the text of every selected cell: character
// conversions and user replacements, date texts, and script replacements.
#include "controls/vkstrgrid.h"
#include "model/commands/charconvert.h"
#include "model/commands/datetext.h"
#include "model/commands/scriptreplace.h"
#include "model/frames/editability.h"
#include "model/frames/tagframe.h"
#include "model/table/cellkeys.h"
#include "settings/optionstore.h"
#include "ui/commands/convertcommands.h"
#include "ui/edit/celledit.h"
#include "ui/main/actiontable.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QApplication>
#include <QProgressBar>

namespace {

class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Runs `convert` over the selected cells whose frame the row's file may edit,
// in key order (row by row, left to right), and stores each text that changed.
// `convert` returns false to leave a cell as it is.
template <typename Convert>
void convertSelectedCells(TTagTable& table, TCellEditing& editing, const QList<int>& cells, Convert convert)
{
    TVkStrGrid& g = table.Grid();
    TGridUpdateLock lock(g);
    bool changed = false;
    for (int key : cells) {
        int col = 0, row = 0;
        SplitCellKey(key, col, row);
        if (row >= g.RowCount() || col < 2 || col >= g.ColCount()) continue;
        const TTagList* model = table.GetRowTagList(row);
        const TTagFrame* frame = table.GetColumnFrame(col);
        if (!model || !frame || !CanEditFrameCell(*frame, model)) continue;
        const QString old = table.GetCellText(col, row);
        QString text = old;
        if (!convert(*frame, text) || text == old) continue;
        if (editing.SetCellValue(col, row, text)) changed = true;
    }
    // Where values an album shares are shown once, what the other rows of an
    // album show depends on the rows written: the table is painted anew once.
    if (changed && table.IsCommonValueHiding()) g.InvalidateGrid();
}

TCharConversion conversionOf(const QString& name)
{
    static const struct {
        const char* name;
        TCharConversion conversion;
    } table[] = {
        {"ActionToUpper", TCharConversion::ToUpper},         {"ActionToLower", TCharConversion::ToLower},
        {"ActionToUpperFirst", TCharConversion::ToUpperFirst}, {"ActionToZen", TCharConversion::ToZen},
        {"ActionToHan", TCharConversion::ToHan},             {"ActionToHanABC", TCharConversion::ToHanABC},
        {"ActionToZenKata", TCharConversion::ToZenKata},     {"ActionToKata", TCharConversion::ToKata},
        {"ActionToHira", TCharConversion::ToHira},           {"ActionSwapprefix", TCharConversion::Swapprefix},
        {"ActionStripprefix", TCharConversion::Stripprefix}, {"ActionDeleteKakko", TCharConversion::DeleteKakko},
        {"ActionSlashSpace", TCharConversion::SlashSpace},
    };
    for (const auto& e : table)
        if (name == QLatin1String(e.name)) return e.conversion;
    return name.startsWith(QLatin1String("ActionUserReplace")) ? TCharConversion::UserReplace : TCharConversion::None;
}

TStringList toStringList(const QStringList& lines)
{
    TStringList list;
    for (const QString& l : lines) list.Add(l);
    return list;
}

} // namespace

void TConvertCommands::ActionCharConvExecute(QObject* sender)
{
    TBusyCursor busy;
    const auto options = CurrentOptions();
    const TCharConversion conversion = conversionOf(actionName(sender));
    TCharConvertContext context;
    const TStringList upperIgnore = toStringList(options->UpperIgnore);
    context.UpperIgnore = &upperIgnore;
    if (conversion == TCharConversion::UserReplace) {
        // The action's tag is the row of the user replacement; a row outside
        // the grid leaves the pattern empty, which changes nothing.
        const int row = TMainActions::Tag(qobject_cast<QAction*>(sender));
        if (row > 0 && row < options->UserReplace.RowCount()) {
            context.FindPattern = options->UserReplace.Cell(0, row);
            context.Replacement = options->UserReplace.Cell(1, row);
        }
    }
    if (conversion != TCharConversion::None) {
        convertSelectedCells(table(), editing(), selectedCells(), [&](const TTagFrame& frame, QString& text) {
            context.PairList = frame.ValueKind == vkPairList;
            text = ConvertCellText(conversion, text, context);
            return true;
        });
    }
    endRun();
}

void TConvertCommands::ActionDayStrExecute(QObject*)
{
    TBusyCursor busy;
    const QLocale locale = QLocale::system();
    convertSelectedCells(table(), editing(), selectedCells(), [&](const TTagFrame&, QString& text) {
        return NormalizeDateText(text, text, locale);
    });
    endRun();
}

void TConvertCommands::ActionScriptReplaceExecute(QObject* sender)
{
    const auto* action = qobject_cast<QAction*>(sender);
    if (!action) return;
    const int section = TMainActions::Tag(action);
    const TStringList lines = toStringList(CurrentOptions()->ScriptReplace);
    QProgressBar* bar = FForm.Panes.ProgressBarSave;
    if (bar) {
        bar->setMaximum(qMax(1, table().CountSupportedSelectedCells(true)));
        bar->setValue(0);
        bar->setVisible(true);
    }
    convertSelectedCells(table(), editing(), selectedCells(), [&](const TTagFrame&, QString& text) {
        if (bar) bar->setValue(qMin(bar->maximum(), bar->value() + 1));
        return RunScriptOnCellText(text, lines, section);
    });
    endRun();
    if (bar) bar->setVisible(false);
}
