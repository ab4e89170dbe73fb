// Conversions between tags and file names through the conversion dialog: new
// folders or file names from the tags, tags from the file paths, and the
// user's frame templates. Names are only stored for files that may take them
// (inside their folder, not taken on disk, not wanted by another file of the
// run); the files move or get their names when they are saved.
#include "common/messagedialogs.h"
#include "controls/vkstrgrid.h"
#include "model/frames/frametable.h"
#include "model/tagconvert/renameplan.h"
#include "model/tagconvert/templatenames.h"
#include "model/taglist.h"
#include "model/tree/treenode.h"
#include "settings/optionstore.h"
#include "ui/commands/convertcommands.h"
#include "ui/edit/celledit.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>

namespace {

// Filled with at most 12 lines of "path (reason)", plus a count line when there are more.
const QString msgNamesKept = QStringLiteral("次のファイルは名前を変更しませんでした。\n\n%1");

// Verdicts without a case here give an empty reason.
QString verdictText(TNameVerdict v)
{
    switch (v) {
    case TNameVerdict::EmptyName: return QStringLiteral("名前が空になります");
    case TNameVerdict::OutsideFolder: return QStringLiteral("元のフォルダの外になります");
    case TNameVerdict::TargetExists: return QStringLiteral("同じ名前のファイルがあります");
    case TNameVerdict::SameTarget: return QStringLiteral("他のファイルと同じ名前になります");
    default: return QString();
    }
}

// An unknown or null sender gives nullopt; the caller then starts the dialog with DirName as the
// closing page.
std::optional<TConvertPage> pageOf(const QString& action)
{
    if (action == QLatin1String("ActionToDirName")) return TConvertPage::DirName;
    if (action == QLatin1String("ActionToFilename")) return TConvertPage::FileName;
    if (action == QLatin1String("ActionFromFilename")) return TConvertPage::FromFileName;
    if (action == QLatin1String("ActionUserConvert")) return TConvertPage::User;
    return std::nullopt;
}

// Keeps the row, the node and the model of a file together, so that an entry of the plan can find
// its row again.
struct TTarget {
    int Row;
    TTreeNode* Node;
    TTagList* Model;
};

} // namespace

// A seam without Show is stored but binds nothing, and the command then returns at once.
void TConvertCommands::SetConvertDialog(const TConvertDialogSeam& seam)
{
    FConvertDialog = seam;
    if (!seam.Show) return;
    for (const char* name : {"ActionToDirName", "ActionToFilename", "ActionFromFilename", "ActionUserConvert"})
        FForm.Actions->Bind(QLatin1String(name), [this](QObject* s) { ActionTagConvertExecute(s); });
}

void TConvertCommands::ActionTagConvertExecute(QObject* sender)
{
    if (!FConvertDialog.Show) return;
    const std::optional<TConvertPage> page = pageOf(actionName(sender));
    // The dialog gets the requested page and writes back the page it closed on; everything below
    // follows that page, not the action.
    TConvertPage closing = page.value_or(TConvertPage::DirName);
    const int result = FConvertDialog.Show(page, closing);
    if (result == mrConvertCancel || result == 0) return;

    TTagTable& t = table();
    TVkStrGrid& g = t.Grid();
    TCellEditing& e = editing();
    // The file-name and path-to-tags pages skip every file whose track count is not 1.
    const bool namePage = closing == TConvertPage::DirName || closing == TConvertPage::FileName;
    const bool singleTrackOnly = closing == TConvertPage::FileName || closing == TConvertPage::FromFileName;
    QList<TTarget> targets;
    for (int row : targetRows(result)) {
        if (row < 0 || row >= g.RowCount()) continue;
        TTreeNode* node = t.RowNode(row);
        TTagList* model = node ? node->Data() : nullptr;
        // Targets keep the order of targetRows, and the files given to the plan keep the order of
        // targets, so each plan entry i is taken to belong to targets[i].
        if (!model || (singleTrackOnly && model->TrackCount != 1)) continue;
        targets.append({row, node, model});
    }
    // Keys whose column is not shown, and rows past the grid, are skipped.
    const auto resetCell = [&](const QString& key, int row) {
        const int col = t.ColumnOfKey(key);
        if (col < 0 || row >= g.RowCount()) return;
        t.ResetCellCache(col, row);
        g.InvalidateCell(col, row);
    };

    // The lock holds the grid's updates until the function returns, after the undo group is
    // closed.
    TGridUpdateLock lock(g);
    if (namePage) {
        const bool folder = closing == TConvertPage::DirName;
        const QString key = folder ? QStringLiteral("File_Dir") : QStringLiteral("File_Name");
        const TTagFrame* frame = FindTagFrameById(key);
        QList<const TTagList*> files;
        for (const TTarget& target : targets) files << target.Model;
        const QList<TNameChange> plan =
            PlanNameChanges(files, folder ? TNameTarget::Folder : TNameTarget::FileName,
                            FConvertDialog.Settings ? FConvertDialog.Settings() : TConvertSettings(),
                            TTemplateNames::FromCurrentFrameTable(), *CurrentOptions());
        QStringList kept;
        for (int i = 0; i < plan.size(); ++i) {
            const TNameChange& c = plan[i];
            // Only Change and Unchanged entries are stored; every other verdict is kept for the
            // message as "old path (reason)".
            if (c.Verdict != TNameVerdict::Change && c.Verdict != TNameVerdict::Unchanged) {
                kept << c.OldPath + QStringLiteral(" (") + verdictText(c.Verdict) + QChar(')');
                continue;
            }
            QString value = folder ? c.NewFolder : c.NewName;
            // A folder gets exactly one trailing slash: "Music/Album" becomes "Music/Album/", and
            // "Music/Album/" stays as it is.
            if (folder && !value.endsWith(QChar('/'))) value += QChar('/');
            // When the store fails, the row gets no cell reset and no modified mark.
            if (!e.StoreTagValueWithUndo(targets[i].Model, frame, value)) continue;
            resetCell(key, targets[i].Row);
            e.MarkNodeModified(targets[i].Node);
        }
        if (!kept.isEmpty()) {
            const QStringList shown = kept.mid(0, 12);
            QString text = shown.join(QChar('\n'));
            // With 15 names kept, 12 lines are shown, followed by "... (15)" with the total count.
            if (kept.size() > shown.size()) text += QStringLiteral("\n... (%1)").arg(kept.size());
            MessageDlgCentered(msgNamesKept.arg(text), mtWarning, mbOK, &FForm, 0);
        }
    } else {
        // A dialog without the needed function gives an empty function object, and the loop below
        // stops before storing anything.
        const auto& values =
            closing == TConvertPage::FromFileName ? FConvertDialog.TagsFromPath : FConvertDialog.UserConversions;
        for (const TTarget& target : targets) {
            if (!values) break;
            bool changed = false;
            // Each pair is a frame id and its new value; pairs with an empty id are passed over.
            for (const auto& [id, value] : values(*target.Model)) {
                if (id.isEmpty()) continue;
                if (e.StoreTagValueWithUndo(target.Model, FindTagFrameById(id), value)) changed = true;
            }
            if (!changed) continue;
            e.MarkNodeModified(target.Node);
            if (closing == TConvertPage::FromFileName) {
                // Reading tags from the path refreshes the disc, track, title, artist and album
                // columns of the row.
                for (const char* key : {"TPOS", "TRCK", "TIT2", "TPE1", "TALB"}) resetCell(QLatin1String(key), target.Row);
            } else if (g.ColCount() > 2) {
                // User conversions refresh the whole row instead of chosen columns.
                t.ResetCellCache(-1, target.Row);
                t.InvalidateRow(target.Row);
            }
        }
    }
    g.InvalidateCol(0);
    // Closing the one group lets a single Undo take back every value stored in this run.
    endRun();
}
