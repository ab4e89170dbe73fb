// Changing the ID3 version, text encoding, unsynchronisation and ID3v1 tag of
// MP3 files: the choices of the ID3 conversion dialog become the files'
// pseudo keys, and every file whose model changed is written at once through
// the tag model's save. No undo: the files hold the change.
#include "common/messagedialogs.h"
#include "controls/vkstrgrid.h"
#include "model/taglist.h"
#include "model/tree/treenode.h"
#include "platform/messages.h"
#include "ui/commands/convertcommands.h"
#include "ui/convert/id3convertdlg.h"
#include "ui/convert/radiogroup.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>

namespace {

const QString msgConfirmErase = QStringLiteral("ID3v2のタグを削除します。\nよろしいですか?");
const QString msgWriteFailed = QStringLiteral("次のファイルのID3タグを変更できませんでした。\n\n%1");

} // namespace

void TConvertCommands::SetID3ConvertDialog(const TID3ConvertDialogSeam& seam) { FID3Dialog = seam; }

void TConvertCommands::bindID3Conversion()
{
    FID3Dialog = [this](TID3ConvertChoices& choices) {
        TID3ConvertDlg* dlg = TID3ConvertDlg::Of(FForm);
        const int result = dlg->exec();
        choices.Version = qMax(0, dlg->RadioGroupVersion2->ItemIndex());
        choices.Encoding = qMax(0, dlg->RadioGroupEncode->ItemIndex());
        choices.Unsync = qMax(0, dlg->RadioGroupUnsync->ItemIndex());
        choices.V1Tag = qMax(0, dlg->RadioGroupV1tag->ItemIndex());
        return result;
    };
    FForm.Actions->Bind(QStringLiteral("ActionID3v2Conv"), [this](QObject* s) { ActionID3v2ConvExecute(s); });
    // Enabled only while an MP3 file is shown; showing files keeps it so from now on.
    bool anyId3 = false;
    for (const TTreeNode* n : FForm.Files.ShownFiles)
        if (n && n->Data() && (n->Data()->Kind & 0xFF) == 1) anyId3 = true;
    FForm.Action(QStringLiteral("ActionID3v2Conv"))->setEnabled(anyId3);
}

void TConvertCommands::ActionID3v2ConvExecute(QObject*)
{
    if (!FID3Dialog) return;
    TID3ConvertChoices choices;
    const int result = FID3Dialog(choices);
    if (result == mrConvertCancel || result == 0) return;
    if (choices.Version == 1 &&
        MessageDlgCentered(msgConfirmErase, mtConfirmation, mbOKCancel, &FForm, 0) != mrOk)
        return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    TTagTable& t = table();
    TVkStrGrid& g = t.Grid();
    const QStringList keys = {QStringLiteral("Tag_Style"), QStringLiteral("ID3v2_Encoding"), QStringLiteral("ID3v2_Unsync")};
    QList<TTreeNode*> written;
    const qsizetype failedBefore = FForm.Files.FailedFiles.size();
    for (int row : targetRows(result)) {
        if (row < 0 || row >= g.RowCount()) continue;
        TTreeNode* node = t.RowNode(row);
        TTagList* model = node ? node->Data() : nullptr;
        if (!model || (model->Kind & 0xFF) != 1) continue;
        const QStringList changed = ApplyID3Conversion(*model, choices);
        for (const QString& key : changed) {
            const int col = t.ColumnOfKey(key);
            if (col < 0) continue;
            t.ResetCellCache(col, row);
            g.InvalidateCell(col, row);
        }
        if (!changed.isEmpty()) {
            // The whole model is written, with the file's other unsaved edits.
            try {
                model->SaveTags();
                written << node;
            } catch (const std::exception&) {
                FForm.Files.FailedFiles.append(node);
            }
        }
        if (choices.Version != 0) t.RefreshRow(row);
    }
    // The writes report back by message; what failed is known once they are taken.
    if (!written.isEmpty()) QCoreApplication::sendPostedEvents(&FForm, WM_TAGWRITER_DONE);
    QApplication::restoreOverrideCursor();
    const QList<TTreeNode*> failed = FForm.Files.FailedFiles.mid(failedBefore);
    if (!failed.isEmpty())
        MessageDlgCentered(msgWriteFailed.arg(FForm.BuildModifiedFilesText(failed, 12)), mtError, mbOK, &FForm, 0);
}
