#include "model/taglist.h"
#include "platform/strutils.h"
#include "platform/thread.h"

#include <cstdint>

QString TTagList::GetStatusMark() const
{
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
    uint64_t mask = n == 64 ? ~uint64_t(0) : ((uint64_t(1) << n) - 1);
    auto test = [&](const QString& value) {
        const QString text = AnsiUpperCase(value);
        for (int w = 0; w < n; ++w) {
            const uint64_t bit = uint64_t(1) << w;
            if (!(mask & bit) || !text.contains(words[w])) continue;
            if (!allWords) return true;
            mask &= ~bit;
            if (!mask) return true;
        }
        return false;
    };
    if (keys) {
        for (int i = 0; i < keys->Count(); ++i)
            if (test(Values((*keys)[i]))) return true;
    } else {
        for (int i = 0; i < Count(); ++i)
            if (test(ValueFromIndex(i))) return true;
    }
    return false;
}

bool TTagList::TryBeginWrite()
{
    // Under the exclusive lock, so that an edit that tested the flag finishes
    // before the write reads the lines, and FreeFormatTag never sees a write
    // start halfway.
    std::unique_lock lock(Lock);
    if (EditFlags.fetch_or(BeingWritten) & BeingWritten) return false;
    ++FGeneration;
    return true;
}

void TTagList::changeOnMain(const std::function<void()>& change)
{
    TThread::Synchronize([&] {
        std::unique_lock lock(Lock);
        change();
    });
}

void TTagList::takeFileFields(const TTagList& from)
{
    FileSize = from.FileSize;
    FileAgeAtRead = from.FileAgeAtRead;
    PlayLength = from.PlayLength;
    Kind = from.Kind;
    TrackCount = from.TrackCount;
    Mp4FrameRate = from.Mp4FrameRate;
}
