// The window's side of the refresh of files changed on disk: the shown files
// are listed for the worker, a file it re-reads is held (kept alive, refused
// to the commands that would free or re-read it), and afterwards its cache
// entry is dropped and its row shown anew.
#include "model/save/threadautoupdate.h"
#include "model/tagdatabase.h"
#include "model/taglist.h"
#include "ui/files/filebrowser.h"
#include "ui/main/formmain.h"
#include "ui/save/savecommands.h"
#include "ui/table/tagtable.h"

#include "controls/vkstrgrid.h"

TThread* TSaveCommands::StartAutoUpdate()
{
    TAutoUpdateHost host;
    host.PassPauseMs = AutoUpdatePauseMs;
    host.ReloadDelayMs = AutoUpdateDelayMs;
    const auto entryOf = [](TTreeNode* n) {
        const TTagList* m = n->Data();
        return TAutoUpdateHost::TShownFile{n->Handle(), m->FileName, m->FileAgeAtRead, m->CueSheetAtRead,
                                           m->WrittenThroughAnotherPath()};
    };
    host.ShownFiles = [this, entryOf] {
        QList<TAutoUpdateHost::TShownFile> out;
        TTagTable* table = TTagTable::Of(FForm);
        if (!table || FForm.Closing()) return out;
        for (int row = table->Grid().FixedRows(); row < table->Grid().RowCount(); ++row)
            if (TTreeNode* n = table->RowNode(row); n && n->Data()) out.append(entryOf(n));
        return out;
    };
    // Each count only grows, so their sum changes whenever one of them does.
    host.ShownStamp = [this] {
        const TTagTable* table = TTagTable::Of(FForm);
        return (table ? table->RowsGeneration() : 0) + TTagList::FinishedWrites() + TTagList::FinishedMoves();
    };
    host.CurrentFiles = [this, entryOf](const QList<TNodeHandle>& nodes) {
        QList<TAutoUpdateHost::TShownFile> out;
        TFileBrowser* browser = FileBrowserOf(FForm);
        for (TNodeHandle h : nodes) {
            TTreeNode* n = browser && !FForm.Closing() ? browser->Tree().Find(h) : nullptr;
            out.append(n && n->Data() ? entryOf(n) : TAutoUpdateHost::TShownFile{});
        }
        return out;
    };
    host.Hold = [this](TNodeHandle h) -> TTagList* {
        TFileBrowser* browser = FileBrowserOf(FForm);
        TTreeNode* n = browser && !FForm.Closing() ? browser->Tree().Find(h) : nullptr;
        TTagList* model = n ? n->Data() : nullptr;
        if (!model || FRun->IsBusy(model)) return nullptr;
        FRun->Pin(model);
        return model;
    };
    host.Refreshed = [this](TNodeHandle h, TTagList* model) {
        FRun->Unpin(model);
        if (FForm.TagDatabase) FForm.TagDatabase->DeleteEntry(model->FileName);
        TFileBrowser* browser = FileBrowserOf(FForm);
        TTreeNode* n = browser ? browser->Tree().Find(h) : nullptr;
        if (n && n->Data() == model) refreshRowOf(n);
    };
    FAutoUpdate = std::make_unique<TThreadAutoUpdate>(host);
    return FAutoUpdate.get();
}
