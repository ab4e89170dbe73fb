#include "model/save/shownfilewatch.h"

#include "model/workers/networkpaths.h"
#include "tag/flac/cuelist.h"

#include <algorithm>

namespace {

// The folder a watch is asked for: "/" for a file at the root.
QString watchedFolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QChar('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

TShownFileWatch::TShownFileWatch(std::function<bool(const QString& folder)> isNetworkFolder)
    : FIsNetworkFolder(std::move(isNetworkFolder))
{
}

void TShownFileWatch::addPath(const QString& path, int row)
{
    FRowsOfPath[path].append(row);
    QList<int>& inFolder = FRowsInFolder[watchedFolderOf(path)];
    if (inFolder.isEmpty() || inFolder.last() != row) inFolder.append(row);
}

void TShownFileWatch::SetShownFiles(const QList<TAutoUpdateHost::TShownFile>& files)
{
    QSet<QString> before;
    for (const auto& f : std::as_const(FFiles)) before.insert(f.FileName);
    const QSet<QString> unwatchedBefore = FUnwatched;

    FFiles = files;
    FRowsOfPath.clear();
    FRowsInFolder.clear();
    for (int row = 0; row < FFiles.size(); ++row) {
        const auto& f = FFiles[row];
        addPath(f.FileName, row);
        if (f.CueSheetAtRead.Known())
            for (const QString& sheet : CueSheetNamesFor(f.FileName)) addPath(sheet, row);
        // New rows may have changed before their folder was watched, and a
        // write through another path to a file is reported under that path.
        if (!before.contains(f.FileName) || f.WrittenElsewhere) FDue.insert(f.FileName);
    }

    // Folders no longer shown leave the watch; new ones join it.
    QStringList gone;
    for (const QString& folder : FUnwatched)
        if (!FRowsInFolder.contains(folder)) gone << folder;
    for (const QString& folder : std::as_const(gone)) FUnwatched.remove(folder);
    std::unique_ptr<TMountTable> mounts;
    for (auto it = FRowsInFolder.cbegin(); it != FRowsInFolder.cend(); ++it) {
        const QString& folder = it.key();
        if (FWatch.IsWatched(folder)) continue;
        bool network;
        if (FIsNetworkFolder) {
            network = FIsNetworkFolder(folder);
        } else {
            if (!mounts) mounts = std::make_unique<TMountTable>();
            network = mounts->IsNetworkPath(folder);
        }
        if (!network && FWatch.Add(folder)) {
            // Asked row by row until now: a change just before the watch
            // began would otherwise go unseen.
            if (unwatchedBefore.contains(folder))
                for (int row : it.value()) FDue.insert(FFiles[row].FileName);
            FUnwatched.remove(folder);
        } else {
            FUnwatched.insert(folder);
        }
    }
    for (const QString& folder : FWatch.Folders())
        if (!FRowsInFolder.contains(folder)) FWatch.Remove(folder);
}

QList<int> TShownFileWatch::FilesToQuery()
{
    QSet<int> rows;
    const TFolderWatch::TChanges changes = FWatch.Take();
    for (const QString& folder : changes.LostFolders) {
        // Whatever happens there from now on is no longer reported.
        if (FRowsInFolder.contains(folder)) FUnwatched.insert(folder);
    }
    if (changes.Overflow) {
        for (int row = 0; row < FFiles.size(); ++row) rows.insert(row);
    } else {
        for (const QString& path : changes.Paths)
            for (int row : FRowsOfPath.value(path)) rows.insert(row);
        for (const QString& folder : std::as_const(FUnwatched))
            for (int row : FRowsInFolder.value(folder)) rows.insert(row);
        for (const QString& path : std::as_const(FDue))
            for (int row : FRowsOfPath.value(path))
                if (FFiles[row].FileName == path) rows.insert(row);
    }
    FDue.clear();
    QList<int> out(rows.cbegin(), rows.cend());
    std::sort(out.begin(), out.end());
    return out;
}

void TShownFileWatch::NoteChanged(int row)
{
    if (row >= 0 && row < FFiles.size()) FDue.insert(FFiles[row].FileName);
}
