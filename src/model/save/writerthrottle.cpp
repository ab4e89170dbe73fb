/*
 * Compares the running FLAC and MP4 writers with half their summed limits, and lets a save worker
 * wait briefly for a writer's end while the count is at that threshold.
 */
#include "model/save/writerthrottle.h"

#include "tag/flac/flacwriter.h"
#include "tag/mp4/writerlimit.h"
#include "tag/writerends.h"

#include <algorithm>

// Limits 4 and 3 give 7 / 2 = 3; limits 0 and 1 give 0, raised to 1 so a run can always start a
// writer.
int WriterThreshold(int flacLimit, int mp4Limit) { return std::max(1, (flacLimit + mp4Limit) / 2); }

int CurrentWriterThreshold() { return WriterThreshold(GetFlacWriterLimit(), GetMP4WriterLimit()); }

int RunningWriters() { return GetFlacWriterCount() + GetMP4WriterCount(); }

bool WaitForWriterSlot(int threshold, int timeoutMs)
{
    // Read before the counts: an end after the test wakes the wait.
    const quint64 seen = WriterEnds();
    if (RunningWriters() < threshold) return true;
    WaitForWriterEnd(seen, timeoutMs);
    return RunningWriters() < threshold;
}
