#pragma once
// One-line file operations used across the program: creation times, date
// comparison, the trash, file sizes, copying and moving without losing a file.
//
// Linux readings: a file's creation time is the file system's birth time where
// it keeps one (else the change time); it cannot be set. The trash is the
// desktop's trash; where there is none, sending there fails and nothing is deleted.
#include <QDateTime>
#include <QString>

// The creation time of a file (birth time, else change time); false when the
// file cannot be read.
bool GetFileCreationTime(const QString& path, QDateTime& time);
// Linux cannot set a creation time: true only when the file exists and already
// has the given creation time (to the millisecond); false otherwise.
bool SetFileCreationTime(const QDateTime& creationTime, const QString& path);
// SetFileCreationTime with the creation time of `source`.
bool CopyFileCreationTime(const QString& source, const QString& target);

// True when `first` is newer than `second` by the packed-date margin (15 two-second
// steps), or when `second` is missing; false when `first` cannot be read within 3 s.
bool IsFileNewerThan(const QString& first, const QString& second);
// Copies `source` over `target` when IsFileNewerThan(source, target).
bool CopyFileIfNewer(const QString& source, const QString& target);

// Moves a file to the desktop's trash; false (and the file untouched) when
// there is no trash or the move fails.
bool DeleteToRecycleBin(const QString& path);
// Deletes a folder with everything in it, for good.
bool DeleteFolderTree(const QString& folder);
// The size of a file from its directory entry; 0 for a folder or a missing path.
// Wildcards have no meaning: "*" and "?" are ordinary file-name characters here.
qint64 GetFileSizeByFindFirst(const QString& path);

// Copies a file; with `move` moves it (a rename where possible). A copy replaces
// an existing target only once the new copy is complete; a move never replaces
// an existing target, and across file systems removes the source only after the
// copy is complete, on the disk and compared with the source. A move keeps the
// file's owner, group and permissions or fails; a copy belongs to the user and
// gets the source's permissions. Both keep the modification time. False when
// the source is missing or the operation fails.
bool CopyOrMoveFile(const QString& source, const QString& target, bool move);
// CopyOrMoveFile's move into a folder that may not exist yet: the missing
// folders are created, and removed again when the move fails.
bool MoveFileCreatingFolders(const QString& source, const QString& target);
