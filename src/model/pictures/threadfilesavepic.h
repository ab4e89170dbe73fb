#pragma once
// The picture export thread: writes every embedded picture of a list of files
// to image files beside the audio files, named after them (see
// PictureExportNames). It never replaces an existing file unless it was made
// to: names that exist are left alone and handed back, so that the window can
// ask the user and run the export again with `replace` set for them.
//
// The files are given by name and kind, copied on the main thread when the
// thread is made: the thread touches no tag model of the folder tree.
#include "platform/thread.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct TPictureExportEntry {
    QString FileName;   // empty for a row without a file
    quint16 Kind = 0;
};

struct TPictureExportResult {
    QStringList Written;
    QStringList Existing;   // not written: a file of that name exists
    QStringList Failed;     // could not be written
};

class TThreadFileSavePic final : public TThread {
public:
    // Main thread, with the result, when the run ends (not when it was stopped).
    using TFinished = std::function<void(const TPictureExportResult&)>;
    // Created running; frees itself when it ends. With `onlyNames` not empty
    // only image files of those names are written.
    TThreadFileSavePic(const QList<TPictureExportEntry>& entries, bool replace, TFinished finished,
                       const QStringList& onlyNames = {});

    // The run itself, on the calling thread (the thread's Execute calls it).
    static TPictureExportResult Export(const QList<TPictureExportEntry>& entries, bool replace,
                                       const QStringList& onlyNames, const std::function<bool()>& stop);

protected:
    void Execute() override;

private:
    const QList<TPictureExportEntry> FEntries;
    const bool FReplace;
    const TFinished FFinished;
    const QStringList FOnlyNames;
};
