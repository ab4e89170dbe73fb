// Saving a tag model: the rename and move that File_Name, File_Ext and
// File_Dir edits ask for, then the tags through the format's writer. Every save
// that starts ends with one WM_TAGWRITER_DONE (1 success, 0 failure).
//
// Names and folders come from what the user or a conversion typed: a name never
// leaves its folder ("..", a separator), a folder is absolute without ".."
// parts, and an existing file is never overwritten.
#include "common/fileoperations.h"
#include "model/filetimes.h"
#include "model/imagesheetmove.h"
#include "model/savehooks.h"
#include "model/taglist.h"
#include "platform/dialogs.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"
#include "platform/messages.h"
#include "platform/strutils.h"
#include "platform/thread.h"
#include "settings/optionstore.h"

#include <QDir>
#include <cerrno>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TSaveHooks g_hooks;

// Writes finished so far, counted as each one ends.
std::atomic<quint64> g_finishedWrites{0};

quint64 CountFinishedWrite()
{
    return g_finishedWrites.fetch_add(1) + 1;
}

// The last write of each file written so far, by the file's device and inode
// as the writing model read it: a model of the same file reached through
// another path (a link) holds the file as it was before that write.
struct TLastWrite {
    quint64 FinishedAt = 0;             // the count of finished writes as it ended
    const TTagList* Writer = nullptr;   // compared only, never followed
};
std::mutex g_writtenMutex;
QHash<QPair<quint64, quint64>, TLastWrite> g_writtenFiles;

// Files renamed or moved by saves so far. Counted as the file is moved, before
// the folder tree follows it.
std::atomic<quint64> g_finishedMoves{0};

const QString msgRenameFailed = QStringLiteral("ファイル名の変更に失敗しました。");
const QString msgMoveFailed = QStringLiteral("ファイルの移動に失敗しました。");

QString detail(const QString& from, const QString& to)
{
    return QStringLiteral("\n\n%1\n   => %2\n\nファイルが他のアプリで使用中であるか、\nまたは同名のファイルがすでに存在している可能性があります。")
        .arg(from, to);
}

void showError(const QString& text)
{
    MessageDlg(text, mtError, mbOK);
}

// The message of the exception being handled (empty for one without).
QString currentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

void onMain(const std::function<void()>& fn) { TThread::Synchronize(fn); }

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A rename that never replaces another file. A change of letter case only,
// on a file system that ignores case, renames the file onto itself.
bool renameFile(const QString& from, const QString& to)
{
    if (TryRenameNoReplace(from, to)) return true;
    if (from.compare(to, Qt::CaseInsensitive) == 0 && sameFile(from, to))
        return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    return false;
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QChar('/')) && !name.contains(QChar(0));
}

bool isSafeFolder(const QString& folder)
{
    if (!folder.startsWith(QChar('/'))) return false;
    for (const QString& part : folder.split(QChar('/')))
        if (part == QLatin1String("..") || part == QLatin1String(".")) return false;
    return true;
}

// Hidden (dot) files and files without write permission are the "left-over"
// files that follow a moved audio file.
bool isLeftOverFile(const QFileInfo& fi) { return fi.isFile() && (fi.isHidden() || !fi.isWritable()); }

// After the last audio file left a folder: its left-over files follow to the new
// folder and the folder is removed when that leaves it empty. Nothing above it is touched.
void tidyOldFolder(const QString& oldFolder, const QString& newFolder)
{
    const QDir dir(oldFolder);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : entries)
        if (!isLeftOverFile(fi)) return;
    for (const QFileInfo& fi : entries)
        if (!TryRenameNoReplace(fi.absoluteFilePath(), QDir(newFolder).filePath(fi.fileName()))) return;
    ::rmdir(QFile::encodeName(QDir::cleanPath(oldFolder)).constData());
}

// Takes the image's cue sheet along after the image went from `from` to
// `to` (PlanImageSheetMove). Left behind, the image would lose its tracks, and
// the write after the rename would put the sheet's track values into the
// image's own comments. The sheet names the image in its FILE line, so the
// tags are written even when only the name changed: the write sets that line
// to the new name. When the sheet cannot follow, the image goes back to
// `from` and the save fails as a failed rename does.
bool takeSheetAlong(TTagList& model, const TImageSheetMove& sheet, const QString& from, const QString& to)
{
    if (sheet.Sheet.isEmpty()) return true;
    if (CopyOrMoveFile(sheet.Sheet, sheet.Target, true)) {
        model.SetEditFlag(TagEdited);
        return true;
    }
    CopyOrMoveFile(to, from, true);
    return false;
}

} // namespace

void SetSaveHooks(const TSaveHooks& hooks) { g_hooks = hooks; }
const TSaveHooks& SaveHooks() { return g_hooks; }

bool TTagList::renameForSave()
{
    const QString newName = Values(QStringLiteral("File_Name")) + Values(QStringLiteral("File_Ext"));
    const QFileInfo fi(FileName);
    if (newName == fi.fileName()) return true;   // unchanged: FileNameEdited stays until the re-read
    const QString name = CurrentOptions()->ReplaceInvalidFileChars(newName, false);
    const QString target = QDir(fi.path()).filePath(name);
    const auto fail = [&](const QString& from, const QString& to, const QString& why) {
        NoteWriteFailure(QStringLiteral("Renaming \"%1\" to \"%2\" failed: %3").arg(from, to, why));
        showError(msgRenameFailed + detail(from, to));
        return false;
    };
    if (!isPlainName(name)) return fail(FileName, name, QStringLiteral("the new name is no plain file name."));
    // Another file's sheet under the new name would become the image's: the
    // rename is refused and names that sheet.
    const TImageSheetMove sheet = PlanImageSheetMove(*this, FileName, target);
    if (!sheet.InTheWay.isEmpty())
        return fail(sheet.Sheet.isEmpty() ? FileName : sheet.Sheet, QFileInfo(sheet.InTheWay).fileName(),
                    QStringLiteral("another cue sheet has that name."));
    if (!renameFile(FileName, target)) return fail(FileName, name, SysErrorMessage(errno));
    g_finishedMoves.fetch_add(1);
    if (!takeSheetAlong(*this, sheet, FileName, target))
        return fail(sheet.Sheet, QFileInfo(sheet.Target).fileName(), QStringLiteral("the cue sheet could not follow."));
    const qsizetype dot = name.lastIndexOf(QChar('.'));
    changeOnMain([&] {
        SetValues(QStringLiteral("File_Name"), dot >= 0 ? name.left(dot) : name);
        SetValues(QStringLiteral("File_Ext"), dot >= 0 ? name.mid(dot) : QString());
        FileName = target;
    });
    if (g_hooks.RenameNode) onMain([&] { g_hooks.RenameNode(*this, name); });
    ClearEditFlag(FileNameEdited);
    return true;
}

bool TTagList::moveForSave()
{
    QString oldFolder = QFileInfo(FileName).path();
    if (!oldFolder.endsWith(QChar('/'))) oldFolder += QChar('/');
    QString newFolder = Values(QStringLiteral("File_Dir"));
    if (!newFolder.endsWith(QChar('/'))) newFolder += QChar('/');
    newFolder = CurrentOptions()->ReplaceInvalidFileChars(newFolder, true);
    // Folder names differ by letter case alone: on this system they are two
    // folders and the file moves as for any other folder. Where both spellings
    // name one folder, the file stays: a folder other files live in is never
    // renamed for one file's sake.
    if (oldFolder == newFolder || sameFile(oldFolder, newFolder)) return true;
    const QString target = newFolder + QFileInfo(FileName).fileName();
    const auto fail = [&](const QString& from, const QString& to) {
        NoteWriteFailure(QStringLiteral("Moving \"%1\" to \"%2\" failed.").arg(from, to));
        showError(msgMoveFailed + detail(from, to));
        changeOnMain([&] { SetValues(QStringLiteral("File_Dir"), oldFolder); });
        return false;
    };
    if (!isSafeFolder(newFolder)) return fail(FileName, target);
    // As for a rename: another file's sheet in the new folder under the
    // image's name would become the image's.
    const TImageSheetMove sheet = PlanImageSheetMove(*this, FileName, target);
    if (!sheet.InTheWay.isEmpty()) return fail(sheet.Sheet.isEmpty() ? FileName : sheet.Sheet, sheet.InTheWay);
    if (!MoveFileCreatingFolders(FileName, target)) return fail(FileName, target);
    g_finishedMoves.fetch_add(1);
    if (!takeSheetAlong(*this, sheet, FileName, target)) return fail(sheet.Sheet, sheet.Target);
    changeOnMain([&] {
        SetValues(QStringLiteral("File_Dir"), newFolder);
        FileName = target;
    });
    if (g_hooks.MoveFileNode) onMain([&] { FileNode = g_hooks.MoveFileNode(*this, target); });
    ClearEditFlag(FileDirEdited);
    tidyOldFolder(oldFolder, newFolder);
    return true;
}

quint64 TTagList::FinishedWrites()
{
    return g_finishedWrites.load();
}

quint64 TTagList::FinishedMoves()
{
    return g_finishedMoves.load();
}

bool TTagList::WrittenThroughAnotherPath() const
{
    const quint64 inode = FFileInode.load(std::memory_order_relaxed);
    if (inode == 0) return false;
    const QPair<quint64, quint64> file{FFileDevice.load(std::memory_order_relaxed), inode};
    std::lock_guard lock(g_writtenMutex);
    const TLastWrite last = g_writtenFiles.value(file);
    return last.Writer != this && last.FinishedAt > FReadAtWrites.load();
}

bool TTagList::SaveTags()
{
    // Claiming the write first, in one step, keeps a second save or a picture
    // change from starting on the same file; the reload that follows is this
    // write's own and keeps the edits. A file this program wrote since it was
    // read, through another path to it, is read again whatever its time says:
    // saving what this model held would undo that write.
    if (!TryBeginWrite()) return false;
    try {
        reload(!WrittenThroughAnotherPath(), true);
    } catch (...) {
        // Nothing was written and no message will follow: the write never began.
        NoteWriteFailure(currentExceptionText());
        ClearEditFlag(BeingWritten);
        throw;
    }
    bool ok = true;
    try {
        if (g_hooks.DropCacheEntry) g_hooks.DropCacheEntry(FileName);
        FromCache = false;
        if (EditFlags.load() & FileNameEdited) ok = renameForSave();
        if (ok && (EditFlags.load() & FileDirEdited)) ok = moveForSave();
    } catch (const std::exception& e) {
        NoteWriteFailure(QString::fromUtf8(e.what()));
        ok = false;
    }
    if (ok && (EditFlags.load() & TagEdited)) {
        if (g_hooks.RepaintStatus) onMain([&] { g_hooks.RepaintStatus(*this); });
        WriteFormatTags(1);
        return true;
    }
    KeptFormatObject = nullptr;
    PostMessage(nullptr, WM_TAGWRITER_DONE, this, ok ? 1 : 0);
    return ok;
}

bool TTagList::FinishSave(int resultCode)
{
    // The writer posted its message as the last thing it did with the format
    // object. It is taken from the model before BeingWritten is cleared, so
    // the next write hands over an object of its own, never this one's.
    void* finished = nullptr;
    {
        std::unique_lock lock(Lock);
        if (resultCode == 1) {
            // The edits are in the file now. A modification time the user
            // asked for is set by the re-read, before it reads the file.
            qint64 wanted = 0;
            const bool timeEdited = (EditFlags.load() & MTimeEdited) != 0;
            FMTimeAfterSave = timeEdited && ParseFileTime(Values(QStringLiteral("STAT_MTIME")), wanted) ? wanted : 0;
            EditFlags.fetch_and(BeingWritten);
            FEditedKeys.clear();
        } else if (resultCode == 2) {
            SetTagInfoValues();   // from the writer's object, in memory
        } else if (const QString error = formatObjectWriteError(KeptFormatObject); !error.isEmpty()) {
            NoteWriteFailure(error);
        }
        finished = KeptFormatObject;
        KeptFormatObject = nullptr;
        FWriteFinishedAt.store(CountFinishedWrite());
        if ((resultCode == 1 || resultCode == 2) && FFileInode.load() != 0) {
            std::lock_guard written(g_writtenMutex);
            g_writtenFiles.insert({FFileDevice.load(), FFileInode.load()}, {FWriteFinishedAt.load(), this});
        }
        EditFlags.fetch_and(~BeingWritten);
    }
    deleteFormatObject(finished);
    return resultCode == 1 || resultCode == 2;
}

bool TTagList::RereadAfterSave() { return reload(false, false, true); }

void TTagList::RefreshAfterSave(int resultCode)
{
    if (FinishSave(resultCode)) RereadAfterSave();
}
