/*
 * Runs the conversion dialog for one of four actions. It opens the dialog on the page the action
 * names, and on All or Selected it builds the list of rows and hands it to a one-shot TConvertRun.
 * The run reads the settings once and follows the page the dialog closed on: it plans folder or
 * file names, reads tags from paths, or applies the user conversions. Every value goes through the
 * cell editor's undo-aware setter. The run then closes the undo group, reports refused edits and
 * lists the names that were not taken. BindConvertTheme binds the four action names to this entry
 * point.
 */
#include "ui/convert/convertcommand.h"

#include "controls/vkstrgrid.h"
#include "model/frames/frametable.h"
#include "model/tagconvert/renameplan.h"
#include "model/tagconvert/userconversions.h"
#include "model/taglist.h"
#include "platform/dialogs.h"
#include "settings/optionstore.h"
#include "ui/convert/convertdlg.h"
#include "ui/edit/celledit.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QTabWidget>

namespace {

// At most this many files are named in the message about names not taken.
constexpr int kListedFiles = 10;

// A sender that is not a QAction, or has an unknown name, gives null, and the dialog keeps the
// page it last showed.
QWidget* pageOfSender(const TConvertDlg& dlg, QObject* sender)
{
    const auto* action = qobject_cast<QAction*>(sender);
    const QString name = action ? action->objectName() : QString();
    if (name == QLatin1String("ActionToDirName")) return dlg.TabSheetToDirName;
    if (name == QLatin1String("ActionToFilename")) return dlg.TabSheetToFileName;
    if (name == QLatin1String("ActionFromFilename")) return dlg.TabSheetFromFileName;
    if (name == QLatin1String("ActionUserConvert")) return dlg.TabSheetUser;
    return nullptr;
}

// The reason shown under each name not taken; verdicts without a case give an empty text.
QString verdictText(TNameVerdict v)
{
    switch (v) {
    case TNameVerdict::SameTarget: return QStringLiteral("ほかのファイルと同じ名前になります");
    case TNameVerdict::TargetExists: return QStringLiteral("同じ名前のファイルがすでにあります");
    case TNameVerdict::OutsideFolder: return QStringLiteral("元のフォルダの外になります");
    case TNameVerdict::EmptyName: return QStringLiteral("名前が空になります");
    default: return QString();
    }
}

// Lives for one run: the settings are copied when it is built, so the whole run uses one set, and
// names not taken pile up until the closing report.
class TConvertRun {
public:
    TConvertRun(TFormMain& form, TConvertDlg& dlg)
        : FDlg(dlg), FTable(*TTagTable::Of(form)), FEditing(*TCellEditing::Of(form)),
          FSettings(dlg.Settings())
    {
        // The model helpers store through this function, so their changes enter the undo list
        // without their knowing the editor.
        FStore = [this](TTagList& tags, const TTagFrame* frame, const QString& value) {
            return FEditing.StoreTagValueWithUndo(&tags, frame, value);
        };
    }

    void Run(const QList<int>& rows)
    {
        // Read after exec, so this is the page the dialog closed on, which can differ from the one
        // the action opened.
        QWidget* page = FDlg.PageControl1->currentWidget();
        if (page == FDlg.TabSheetToDirName) names(rows, TNameTarget::Folder);
        else if (page == FDlg.TabSheetToFileName) names(rows, TNameTarget::FileName);
        else if (page == FDlg.TabSheetFromFileName) fromPaths(rows);
        else if (page == FDlg.TabSheetUser) userRows(rows);
        FTable.Grid().InvalidateCol(0);
        TUndoRedo& undo = FEditing.UndoRedo();
        // A group is closed only when the undo list holds something.
        if (!undo.UndoList().empty()) undo.EndUndoGroup();
        FEditing.ReportRefusals();
        reportNamesNotTaken();
    }

private:
    TTagList* model(int row) const
    {
        // Rows outside the grid, or rows without a node, give null, and every caller skips them.
        if (row < 0 || row >= FTable.Grid().RowCount() || !FTable.RowNode(row)) return nullptr;
        return FTable.GetRowTagList(row);
    }

    void refresh(const QString& key, int row)
    {
        const int col = FTable.ColumnOfKey(key);
        // A key whose column is not shown is skipped.
        if (col < 0 || col >= FTable.Grid().ColCount()) return;
        FTable.ResetCellCache(col, row);
        FTable.Grid().InvalidateCell(col, row);
    }

    void names(const QList<int>& rows, TNameTarget target)
    {
        QList<TTagList*> models;
        QList<const TTagList*> files;
        QList<int> fileRows;
        for (int row : rows) {
            TTagList* m = model(row);
            // A cue sheet of several tracks names several tracks: it keeps its file name.
            if (!m || (target == TNameTarget::FileName && m->TrackCount != 1)) continue;
            models << m;
            files << m;
            fileRows << row;
        }
        // Plan entry i belongs to models[i] and fileRows[i], since the three lists are filled
        // together.
        const QList<TNameChange> plan =
            PlanNameChanges(files, target, FSettings, FDlg.Names(), *CurrentOptions());
        const QString key = target == TNameTarget::Folder ? QStringLiteral("File_Dir") : QStringLiteral("File_Name");
        const TTagFrame* frame = FindTagFrameById(key);
        for (int i = 0; i < plan.size(); ++i) {
            const TNameChange& c = plan[i];
            if (c.Verdict != TNameVerdict::Change && c.Verdict != TNameVerdict::Unchanged) {
                // Each entry reads "old → new", followed by an indented line with the reason.
                FNotTaken << c.OldPath + QStringLiteral(" → ") + c.NewPath + QStringLiteral("\n    ") +
                                 verdictText(c.Verdict);
                continue;
            }
            // An unchanged name is stored too: it takes back a pending one.
            const QString value = target == TNameTarget::Folder ? c.NewFolder + QChar('/') : c.NewName;
            // When the store fails, the row is not refreshed and the node is not marked modified.
            if (!FStore(*models[i], frame, value)) continue;
            refresh(key, fileRows[i]);
            FEditing.MarkNodeModified(FTable.RowNode(fileRows[i]));
        }
    }

    void fromPaths(const QList<int>& rows)
    {
        for (int row : rows) {
            TTagList* m = model(row);
            if (!m || m->TrackCount != 1) continue;
            // When the path gives no change, the row is left as it is.
            if (!SetTagsFromPath(*m, FSettings, FStore)) continue;
            FEditing.MarkNodeModified(FTable.RowNode(row));
            for (const char* key : {"TPOS", "TRCK", "TIT2", "TPE1", "TALB"}) refresh(QString::fromLatin1(key), row);
        }
    }

    void userRows(const QList<int>& rows)
    {
        for (int row : rows) {
            TTagList* m = model(row);
            if (!m || !ApplyUserConversions(*m, FSettings, FDlg.Names(), FStore)) continue;
            FEditing.MarkNodeModified(FTable.RowNode(row));
            TVkStrGrid& g = FTable.Grid();
            // Only columns from 2 on are refreshed; columns 0 and 1 are not touched here.
            for (int col = 2; col < g.ColCount(); ++col) {
                FTable.ResetCellCache(col, row);
                g.InvalidateCell(col, row);
            }
        }
    }

    void reportNamesNotTaken()
    {
        if (FNotTaken.isEmpty()) return;
        QStringList listed = FNotTaken.mid(0, kListedFiles);
        if (FNotTaken.size() > kListedFiles)
            listed << QStringLiteral("… ほか %1 個のファイル").arg(FNotTaken.size() - kListedFiles);
        MessageDlg(QStringLiteral("次のファイルは名前を変更しません:\n\n") + listed.join(QChar('\n')), mtWarning, mbOK);
    }

    TConvertDlg& FDlg;
    TTagTable& FTable;
    TCellEditing& FEditing;
    const TConvertSettings FSettings;
    TStoreTagValue FStore;
    // Collects the names that were not taken across the run, for reportNamesNotTaken.
    QStringList FNotTaken;
};

} // namespace

void ActionTagConvertExecute(TFormMain& form, QObject* sender)
{
    TTagTable* table = TTagTable::Of(form);
    if (!table || !TCellEditing::Of(form)) return;
    TConvertDlg& dlg = *TConvertDlg::Of(form);
    // The page is set before exec, so the dialog opens on it.
    if (QWidget* page = pageOfSender(dlg, sender)) dlg.PageControl1->setCurrentWidget(page);
    const int result = dlg.exec();
    // Any other result, such as cancel or a closed window, does nothing.
    if (result != TConvertDlg::ResultAll && result != TConvertDlg::ResultSelected) return;

    // "All" works on a list of its own: the table's selection lists stay the
    // user's selection for the commands that follow.
    QList<int> rows;
    if (result == TConvertDlg::ResultAll) {
        const TVkStrGrid& g = table->Grid();
        for (int r = g.FixedRows(); r < g.RowCount(); ++r) rows << r;
    } else {
        rows = table->GetSelectedRows(false);
    }
    // A temporary run: its collected names and settings are gone once Run returns.
    TConvertRun(form, dlg).Run(rows);
}

void BindConvertTheme(TFormMain& form)
{
    for (const char* name : {"ActionToDirName", "ActionToFilename", "ActionFromFilename", "ActionUserConvert"})
        form.Actions->Bind(QString::fromLatin1(name), [&form](QObject* sender) { ActionTagConvertExecute(form, sender); });
}
