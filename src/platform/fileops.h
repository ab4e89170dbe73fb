#pragma once
// File operations that never lose data:
//  - RenameNoReplace refuses to overwrite an existing target;
//  - TAtomicFileWriter writes a new file beside the target (created exclusively)
//    and puts it in the target's place with one rename only when it is complete
//    and on the disk;
//  - MoveToTrash moves to the user's trash and reports failure instead of deleting;
//  - temporary files are created exclusively inside a private folder (mode 0700).
#include "platform/streams.h"

#include <QByteArray>
#include <QString>
#include <memory>

// Raises EFileError with the reason (target exists, cross-device, ...).
void RenameNoReplace(const QString& from, const QString& to);
// Same, returning false instead of raising.
bool TryRenameNoReplace(const QString& from, const QString& to);

// Whether the current user may change the file `fileName`. The system's own
// check passes every file for the administrator, so a file that grants write
// permission to nobody counts as read-only on its own: no save changes it,
// whoever runs the program. `reason` receives why not.
bool MayWriteFile(const QString& fileName, QString* reason = nullptr);
// Every save calls this before it writes into or replaces the file `fileName`:
// raises EFOpenError when the user may not write it, and removes the hidden
// temporary files that an interrupted replace of this file left beside it.
void PrepareFileWrite(const QString& fileName);
// Removes the temporary files ".<name>.XXXXXXXX.tmp" of `fileName` that no
// running replace holds (their writer was stopped before it finished). Safe
// from any thread. A folder of many entries is not looked through at every
// call, so that saving all its files costs time in proportion to their number:
// the temporary names found by the last look are checked, and a leftover that
// appeared since is removed at a save after one of the next looks.
void RemoveStaleTempFiles(const QString& fileName);
// Puts a folder's entries (a new, renamed or removed file) on the disk.
// Raises EWriteError when the system reports a write error.
void SyncFolder(const QString& folder);

// The one way a file is replaced by a new version of it (tag rewrites, cue
// sheets, settings, copies and moves across file systems):
//  - an existing target must pass PrepareFileWrite; a link is followed, so the
//    file it names is replaced and the link stays;
//  - the new file "<folder>/.<name>.XXXXXXXX.tmp" is created exclusively beside
//    the target and gets the owner, group and permissions of the target (or of
//    `attributesFrom`); when they cannot be kept the writer raises at once;
//  - Commit syncs the new file, renames it over the target and syncs the folder,
//    so a crash at any moment leaves the old or the new file under the name.
// The new file stays locked (flock) until it has its place, which tells it from
// the temporary file of a replace that was stopped.
class TAtomicFileWriter {
public:
    // With `keepAttributes` and an existing target, the new file keeps the
    // target's owner, group and permissions; otherwise it is a new file of the user.
    explicit TAtomicFileWriter(const QString& target, bool keepAttributes = true);
    // The new file gets the owner, group and permissions of `attributesFrom`.
    TAtomicFileWriter(const QString& target, const QString& attributesFrom);
    ~TAtomicFileWriter();   // removes the new file unless committed
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

    TFileStream& Stream() { return *FStream; }
    const QString& TempName() const { return FTempName; }
    // Syncs and renames over the target; raises on failure, in which case the
    // target is untouched and the new file removed.
    void Commit();
    // The same, but raises EFileError instead of replacing an existing target.
    void CommitNoReplace();

private:
    QString FTarget;
    QString FTempName;
    std::unique_ptr<TFileStream> FStream;
    int FLockFd = -1;
    bool FCommitted = false;

    void create(const QString& attributesFrom);
    void commit(bool replace);
};

// Writes `data` as the new content of `fileName` atomically.
void AtomicWriteFile(const QString& fileName, const QByteArray& data);

// Moves a file or folder to the trash; false when that is not possible.
bool MoveToTrash(const QString& path);

// The program's private temporary folder "<TEMP>/orvandelle-<uid>", created with
// mode 0700 when missing and refused when it is not ours or not a real folder.
QString PrivateTempDir();
// Creates an empty file exclusively in the private folder, named from `prefix`
// and `suffix` with a random middle; returns its path.
QString CreatePrivateTempFile(const QString& prefix, const QString& suffix = QString());
// Creates an empty file exclusively in `folder`; returns its path.
QString CreateExclusiveFileIn(const QString& folder, const QString& prefix, const QString& suffix = QString());

// "TEMP" as the program reads it: $TEMP, else $TMPDIR, else /tmp.
QString TempFolderPath();
