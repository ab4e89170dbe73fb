/*
 * Holds the tag model's parts that the search, the save run and the reload share. A search keeps
 * one bit per word still to find and tests each value, upper-cased, against those words. A write
 * starts in TryBeginWrite under Lock, which bumps the generation and clears the last failure text.
 * That text has its own mutex, so the writer can note it while others read it. The file identity
 * noted at read is copied over by takeFileFields when a fresh model is taken over, and
 * IsSameFileAs compares it.
 */
#include "model/taglist.h"
#include "platform/strutils.h"
#include "platform/thread.h"

#include <cstdint>

QString TTagList::GetStatusMark() const
{
    // BeingWritten outranks the edit bits: flags 0x1001 give "S", 0x1 gives "*".
    const int flags = EditFlags.load();
    if (flags & BeingWritten) return QStringLiteral("S");
    if (flags) return QStringLiteral("*");
    return QStringLiteral(" ");
}

void TTagList::SetChannelMode(quint32 channels)
{
    QString v;
    if (channels == 1) v = QStringLiteral("mono");
    else if (channels == 2) v = QStringLiteral("stereo");
    else v = QString::number(channels) + QStringLiteral("ch");
    SetValues(QStringLiteral("ChannelMode"), v);
}

bool TTagList::MatchesSearchWords(const TStringList& words, bool allWords, const TStringList* keys) const
{
    const int n = qMin(words.Count(), 64);
    if (n == 0) return false;
    // One bit per word not yet found: n = 3 gives 0b111. The n == 64 case avoids shifting a 64-bit
    // one by 64, which is undefined.
    uint64_t mask = n == 64 ? ~uint64_t(0) : ((uint64_t(1) << n) - 1);
    // Each value is upper-cased in one reused buffer, plain ASCII without
    // Unicode's tables: the search runs over every line of thousands of files
    // per keystroke.
    QString text;
    const auto upper = [&text](QStringView value) {
        text.resize(value.size());
        QChar* out = text.data();
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char16_t c = value[i].unicode();
            // Any non-ASCII character redoes the whole value with the full Unicode upper-casing,
            // whose length may differ.
            if (c >= 0x80) {
                text = value.toString().toUpper();
                return;
            }
            out[i] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - 32) : c);
        }
    };
    auto test = [&](QStringView value) {
        upper(value);
        for (int w = 0; w < n; ++w) {
            const uint64_t bit = uint64_t(1) << w;
            // A word already found has its bit cleared and is skipped. contains is case-sensitive,
            // so it relies on the caller's upper-cased words.
            if (!(mask & bit) || !text.contains(words[w])) continue;
            if (!allWords) return true;
            // The mask lives across values, so in all-words mode the words may be found in
            // different lines, one in the title and one in the artist.
            mask &= ~bit;
            if (!mask) return true;
        }
        return false;
    };
    // The value starts one character past the name, skipping the separator.
    const auto valueAt = [this](int i, qsizetype nameLength) { return QStringView((*this)[i]).mid(nameLength + 1); };
    if (keys) {
        for (int k = 0; k < keys->Count(); ++k) {
            const int i = IndexOfName((*keys)[k]);
            // A key with no line is tested as an empty value.
            if (test(i >= 0 ? valueAt(i, (*keys)[k].size()) : QStringView())) return true;
        }
    } else {
        for (int i = 0; i < Count(); ++i) {
            const qsizetype p = (*this)[i].indexOf(NameValueSeparator);
            if (test(p >= 0 ? valueAt(i, p) : QStringView())) return true;
        }
    }
    return false;
}

bool TTagList::TryBeginWrite()
{
    // Under the exclusive lock, so that an edit that tested the flag finishes
    // before the write reads the lines, and FreeFormatTag never sees a write
    // start halfway.
    std::unique_lock lock(Lock);
    // fetch_or returns the flags as they were, so if BeingWritten was set already another caller
    // owns the write and nothing else changes.
    if (EditFlags.fetch_or(BeingWritten) & BeingWritten) return false;
    // A reload whose read began before this write sees a changed generation and is not taken over.
    ++FGeneration;
    NoteWriteFailure(QString());
    return true;
}

QString TTagList::WriteFailure() const
{
    std::lock_guard lock(FFailureMutex);
    return FWriteFailure;
}

void TTagList::NoteWriteFailure(const QString& reason)
{
    std::lock_guard lock(FFailureMutex);
    FWriteFailure = reason;
}

void TTagList::changeOnMain(const std::function<void()>& change)
{
    TThread::Synchronize([&] {
        // The lock is taken inside the main-thread call, so the waiting worker never holds Lock
        // across Synchronize.
        std::unique_lock lock(Lock);
        change();
    });
}

void TTagList::takeFileFields(const TTagList& from)
{
    FileSize = from.FileSize;
    FileAgeAtRead = from.FileAgeAtRead;
    CueSheetAtRead = from.CueSheetAtRead;
    PlayLength = from.PlayLength;
    Kind = from.Kind;
    TrackCount = from.TrackCount;
    Mp4FrameRate = from.Mp4FrameRate;
    // Device and inode are only compared as values, so relaxed order is enough.
    FFileDevice.store(from.FFileDevice.load(std::memory_order_relaxed), std::memory_order_relaxed);
    FFileInode.store(from.FFileInode.load(std::memory_order_relaxed), std::memory_order_relaxed);
    FReadAtWrites.store(from.FReadAtWrites.load());
}

void TTagList::noteFileRead(const TFileStamps& stamps)
{
    FFileDevice.store(stamps.Device, std::memory_order_relaxed);
    FFileInode.store(stamps.Inode, std::memory_order_relaxed);
    // The count of writes finished at this read is what a later write through another path is
    // measured against.
    FReadAtWrites.store(FinishedWrites());
}

bool TTagList::IsSameFileAs(const TTagList& other) const
{
    const quint64 inode = FFileInode.load(std::memory_order_relaxed);
    // Inode 0 means unknown, so two models that do not know their file never count as one.
    return inode != 0 && inode == other.FFileInode.load(std::memory_order_relaxed) &&
           FFileDevice.load(std::memory_order_relaxed) == other.FFileDevice.load(std::memory_order_relaxed);
}
