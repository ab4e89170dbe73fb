/*
 * Collects file changes in watched folders through one non-blocking inotify descriptor. The kernel
 * hands back the same watch descriptor for one folder added under two paths. So FWatchOf maps each
 * path to its descriptor, and FFoldersOf maps each descriptor to every path that shares it. Take
 * drains everything queued and turns each named event into one path per sharing folder, each
 * listed once. It drops every path of a watch that ended, and records a queue overflow.
 */
#include "platform/folderwatch.h"

#include <QFile>
#include <QSet>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// What changes a file's time or contents, or which file a name stands for.
constexpr uint32_t kMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                           IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

TFolderWatch::TFolderWatch() : FFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

TFolderWatch::~TFolderWatch()
{
    if (FFd >= 0) ::close(FFd);
}

bool TFolderWatch::Add(const QString& folder)
{
    if (FFd < 0) return false;
    // A path already watched succeeds without a second watch.
    if (FWatchOf.contains(folder)) return true;
    const int wd = inotify_add_watch(FFd, QFile::encodeName(folder).constData(), kMask);
    if (wd < 0) return false;
    FWatchOf.insert(folder, wd);
    // Appends, because another path to the same folder may already hold this descriptor.
    FFoldersOf[wd].append(folder);
    return true;
}

void TFolderWatch::Remove(const QString& folder)
{
    const auto it = FWatchOf.constFind(folder);
    if (it == FWatchOf.constEnd()) return;
    const int wd = it.value();
    FWatchOf.erase(it);
    QStringList& folders = FFoldersOf[wd];
    folders.removeAll(folder);
    if (!folders.isEmpty()) return;   // still watched through another path
    FFoldersOf.remove(wd);
    inotify_rm_watch(FFd, wd);
}

void TFolderWatch::forget(int wd, TChanges& changes)
{
    const QStringList folders = FFoldersOf.take(wd);
    for (const QString& f : folders) {
        FWatchOf.remove(f);
        changes.LostFolders << f;
    }
}

TFolderWatch::TChanges TFolderWatch::Take()
{
    TChanges changes;
    if (FFd < 0) return changes;
    QSet<QString> seen;
    // Aligned so that events can be read in place from the buffer.
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(FFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;   // EAGAIN: nothing more reported
        // The loop stops when a full event header no longer fits. Each step skips the header plus
        // `len` bytes of padded name.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                changes.Overflow = true;
                continue;
            }
            if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                // The watch ends with the folder (IN_IGNORED follows); a
                // folder renamed away no longer stands at its path.
                if (FFoldersOf.contains(e->wd)) {
                    // IN_IGNORED means the kernel already ended the watch; the other cases end it
                    // here.
                    if (!(e->mask & IN_IGNORED)) inotify_rm_watch(FFd, e->wd);
                    forget(e->wd, changes);
                }
                continue;
            }
            // Events without a name concern the folder itself and name no entry.
            if (e->len == 0) continue;
            const auto folders = FFoldersOf.constFind(e->wd);
            if (folders == FFoldersOf.constEnd()) continue;   // a watch removed meanwhile
            const QString name = QFile::decodeName(e->name);
            for (const QString& folder : folders.value()) {
                // The root "/" already ends in a separator.
                QString path = folder.endsWith(QChar('/')) ? folder + name : folder + QChar('/') + name;
                if (!seen.contains(path)) {
                    seen.insert(path);
                    changes.Paths << path;
                }
            }
        }
    }
    return changes;
}
