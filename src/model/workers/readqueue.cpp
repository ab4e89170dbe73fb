/*
 * Turns paths into queue entry texts and back, and keeps the locked queue that the main thread
 * appends batches to and the reader drains. It also records cancelled nodes and closed paths. Each
 * closed path is stamped with the number of entries appended before it, so it affects only entries
 * up to that number.
 */
#include "model/workers/readqueue.h"

QString EncodeReadQueueEntry(const QString& path, bool isFolder, bool replace, bool ignoreCache)
{
    const int marks = (replace ? rqReplace : 0) | (ignoreCache ? rqIgnoreCache : 0);
    QString text = QChar(0x21 + marks) + path;
    if (isFolder && !text.endsWith(QLatin1Char('/'))) text += QLatin1Char('/');
    return text;
}

std::optional<TReadEntry> DecodeReadQueueEntry(const QString& text, TNodeHandle parent)
{
    // A text with the mark alone (no path) is rejected.
    if (text.size() < 2) return std::nullopt;
    const int marks = text[0].unicode() - 0x21;
    // Only "!" through "$" are marks, so any other first character rejects the text.
    if (marks < 0 || marks > 3) return std::nullopt;
    TReadEntry e;
    e.Path = text.mid(1);
    e.Parent = parent;
    e.Replace = (marks & rqReplace) != 0;
    e.IgnoreCache = (marks & rqIgnoreCache) != 0;
    return e;
}

bool TReadQueue::Append(const QList<QString>& texts, const QList<TNodeHandle>& parents)
{
    std::lock_guard lock(FMutex);
    if (FEnded) return false;
    FTexts += texts;
    FParents += parents;
    FAppended += int(texts.size());
    return true;
}

std::optional<TReadEntry> TReadQueue::TakeOrEnd()
{
    std::lock_guard lock(FMutex);
    // A broken entry is still counted in FTaken, so each serial stays its place among the entries
    // appended, the count that closed paths are stamped with.
    while (!FEnded && !FTexts.isEmpty()) {
        const QString text = FTexts.takeFirst();
        const TNodeHandle parent = FParents.takeFirst();
        ++FTaken;
        if (auto e = DecodeReadQueueEntry(text, parent)) {
            e->Serial = FTaken;
            return e;
        }
    }
    // From here on every Append refuses and every TakeOrEnd returns nullopt.
    FEnded = true;
    FTexts.clear();
    FParents.clear();
    return std::nullopt;
}

void TReadQueue::End()
{
    std::lock_guard lock(FMutex);
    FEnded = true;
    FTexts.clear();
    FParents.clear();
}

bool TReadQueue::Ended() const
{
    std::lock_guard lock(FMutex);
    return FEnded;
}

int TReadQueue::Count() const
{
    std::lock_guard lock(FMutex);
    return int(FTexts.size());
}

void TReadQueue::Cancel(TNodeHandle node)
{
    std::lock_guard lock(FMutex);
    FCancelled.insert(node);
    FAnyCancelled.store(true, std::memory_order_release);
}

bool TReadQueue::IsCancelled(TNodeHandle node) const
{
    // Until the first Cancel this skips the lock; the release store in Cancel makes the set
    // visible to whoever sees the flag.
    if (!FAnyCancelled.load(std::memory_order_acquire)) return false;
    std::lock_guard lock(FMutex);
    return FCancelled.contains(node);
}

void TReadQueue::CancelPath(const QString& path)
{
    if (path.isEmpty()) return;
    std::lock_guard lock(FMutex);
    // The closing "/" keeps "/a/b" from covering "/a/bc".
    FClosedPaths.append({path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'), FAppended});
    FAnyPathClosed.store(true, std::memory_order_release);
}

bool TReadQueue::IsPathCancelled(const QString& filePath, int entrySerial) const
{
    if (!FAnyPathClosed.load(std::memory_order_acquire)) return false;
    std::lock_guard lock(FMutex);
    for (const TClosedPath& closed : FClosedPaths) {
        // Entries queued after the closing are not affected. For example, with 5 entries appended
        // when "/a/" closed, LastEntry is 5, and an entry with serial 6 files as usual.
        if (entrySerial > closed.LastEntry) continue;
        // The closed node is the file itself, or a folder above it.
        if (filePath.size() + 1 == closed.Prefix.size() && closed.Prefix.startsWith(filePath)) return true;
        if (filePath.startsWith(closed.Prefix)) return true;
    }
    return false;
}
