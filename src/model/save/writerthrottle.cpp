#include "model/save/writerthrottle.h"

#include "tag/flac/flacwriter.h"
#include "tag/mp4/writerlimit.h"

#include <algorithm>

int WriterThreshold(int flacLimit, int mp4Limit) { return std::max(1, (flacLimit + mp4Limit) / 2); }

int CurrentWriterThreshold() { return WriterThreshold(GetFlacWriterLimit(), GetMP4WriterLimit()); }

int RunningWriters() { return GetFlacWriterCount() + GetMP4WriterCount(); }
