/*
 * Follows picture writes grouped into runs. BeginRun opens a run, Began records each file's model
 * under its handle, and Ended marks that the run will hand over no more files. The observer for
 * WM_TAGWRITER_DONE matches each completion to the run holding its model and tells FileDone about
 * it. Once a run has ended and no write is still in flight, the files that failed and are still
 * open are named in one error message.
 */
#include "ui/pictures/picturewrites.h"

#include "common/messagedialogs.h"
#include "platform/messages.h"
#include "ui/files/filebrowser.h"
#include "ui/main/formmain.h"

namespace {
const QString kChangeFailed = QStringLiteral("次のファイルの埋め込み画像を変更できませんでした。\n\n%1");
}

TPictureWrites::TPictureWrites(TFormMain& form) : QObject(&form), FForm(form)
{
    form.AddMessageObserver(WM_TAGWRITER_DONE, [this](TPostedMessage& m) { completed(m); });
}

int TPictureWrites::BeginRun()
{
    // Run numbers start at 1 and only grow, so the number of a removed run is never handed out
    // again.
    const int run = ++FNextRun;
    FRuns.insert(run, TRun());
    return run;
}

void TPictureWrites::Began(int run, TNodeHandle node, TTagList* model)
{
    auto it = FRuns.find(run);
    if (it != FRuns.end() && model) it->InFlight.insert(model, node);
}

void TPictureWrites::Ended(int run)
{
    auto it = FRuns.find(run);
    if (it == FRuns.end()) return;
    // A run whose writes have all completed already, or that never began any, is finished here and
    // reported at once.
    it->Ended = true;
    reportIfDone(run);
}

void TPictureWrites::Single(TNodeHandle node, TTagList* model)
{
    // The write has already begun, so the run is opened, given its one file and closed
    // immediately; it reports when that file's completion arrives.
    const int run = BeginRun();
    Began(run, node, model);
    Ended(run);
}

void TPictureWrites::completed(const TPostedMessage& message)
{
    const auto* model = static_cast<const TTagList*>(message.WParam);
    // Only an LParam of 2 counts as written; every other value is recorded as a failure.
    const bool written = message.LParam == 2;
    // The first run holding the model takes the completion. A model that is in no run, such as a
    // write not started by these commands, is ignored.
    for (auto it = FRuns.begin(); it != FRuns.end(); ++it) {
        const auto found = it->InFlight.constFind(model);
        if (found == it->InFlight.constEnd()) continue;
        const TNodeHandle node = *found;
        it->InFlight.erase(found);
        if (!written) it->Failed << node;
        const int run = it.key();
        if (FileDone) FileDone(node, written);
        reportIfDone(run);
        return;
    }
}

void TPictureWrites::reportIfDone(int run)
{
    const auto it = FRuns.constFind(run);
    if (it == FRuns.constEnd() || !it->Ended || !it->InFlight.isEmpty()) return;
    // The list is copied before the run is removed from the hash that holds it.
    const QList<TNodeHandle> failedHandles = it->Failed;
    FRuns.remove(run);
    if (failedHandles.isEmpty() || FForm.Closing()) return;
    // Files the user closed meanwhile are no longer named.
    QList<TTreeNode*> failed;
    TFileBrowser* files = FileBrowserOf(FForm);
    for (TNodeHandle h : failedHandles)
        if (TTreeNode* n = files ? files->Tree().Find(h) : nullptr) failed << n;
    if (!failed.isEmpty())
        MessageDlgCentered(kChangeFailed.arg(FForm.BuildModifiedFilesText(failed, 12)), mtError, mbOK, &FForm, 0);
}
