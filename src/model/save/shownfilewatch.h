#pragma once
// Which of the shown files the refresh of changed files asks for their time
// in a pass. Asking every shown file each second kept a processor busy at
// tens of thousands of rows while the user did nothing; instead the folders
// of the shown files are watched (TFolderWatch) and a pass asks only:
// - the files the system reported as changed (a cue sheet's report counts
//   for the image read with it), every file of the folders when reports were
//   lost;
// - every file of a folder that cannot be watched (a network file system,
//   whose other clients' changes are never reported, a folder beyond the
//   system's limit of watches, one whose watch ended), each pass, as before;
// - files new to the rows, and files whose folder is watched from now on:
//   they may have changed before the watch began;
// - files written through another path to them (a link), which no report
//   names;
// - files found changed in the pass before: one that could not be read again
//   or was being written still counts as changed until its time is taken.
// What counts as a change is still decided from the file's time, as before.
#include "model/save/threadautoupdate.h"
#include "platform/folderwatch.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class TShownFileWatch {
public:
    // `isNetworkFolder`: whether a folder lies on a network file system
    // (null: the mount table decides).
    explicit TShownFileWatch(std::function<bool(const QString& folder)> isNetworkFolder = {});

    // The rows as they are now, top to bottom. Folders no longer shown are
    // no longer watched.
    void SetShownFiles(const QList<TAutoUpdateHost::TShownFile>& files);
    const QList<TAutoUpdateHost::TShownFile>& ShownFiles() const { return FFiles; }
    // The rows (indexes into ShownFiles) to ask in this pass, top to bottom.
    QList<int> FilesToQuery();
    // The file of a row was found changed: it is asked again next pass.
    void NoteChanged(int row);

    // For tests and benchmarks: folders watched, folders asked row by row.
    int WatchedFolders() const { return FWatch.Count(); }
    int UnwatchedFolders() const { return int(FUnwatched.size()); }

private:
    std::function<bool(const QString&)> FIsNetworkFolder;
    TFolderWatch FWatch;
    QList<TAutoUpdateHost::TShownFile> FFiles;
    QHash<QString, QList<int>> FRowsOfPath;     // a file's path, or its cue sheet's, -> rows
    QHash<QString, QList<int>> FRowsInFolder;   // folder -> rows whose file or sheet lies there
    QSet<QString> FUnwatched;                   // shown folders asked row by row
    QSet<QString> FDue;                         // files asked next pass whatever is reported
    void addPath(const QString& path, int row);
};
