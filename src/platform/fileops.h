#pragma once
// File operations that never lose data:
//  - RenameNoReplace refuses to overwrite an existing target;
//  - TAtomicFileWriter writes a new file beside the target (created exclusively)
//    and puts it in the target's place with one rename only when it is complete;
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

class TAtomicFileWriter {
public:
    // Creates "<target's folder>/.<name>.XXXXXX" exclusively. When `keepMode`
    // and the target exists, the new file gets the target's permissions.
    explicit TAtomicFileWriter(const QString& target, bool keepMode = true);
    ~TAtomicFileWriter();   // removes the new file unless committed
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

    TFileStream& Stream() { return *FStream; }
    const QString& TempName() const { return FTempName; }
    // Flushes to disk and renames over the target; raises on failure, in which
    // case the target is untouched and the new file removed.
    void Commit();

private:
    QString FTarget;
    QString FTempName;
    std::unique_ptr<TFileStream> FStream;
    bool FCommitted = false;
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
