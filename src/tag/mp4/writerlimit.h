#pragma once
// The process-wide MP4 writer limit (1 to 9, 3 at start) and the count of MP4
// writers that run. A writer that must rewrite its file waits while more
// writers run than the limit; the save and picture threads read both to pace
// the files they hand over.

void SetMP4WriterLimit(int limit);
int GetMP4WriterLimit();
int GetMP4WriterCount();

// Raised when a writer is made, lowered (never below 0) when its run ends.
void RaiseMP4WriterCount();
void LowerMP4WriterCount();

// Waits up to `timeoutMs` for the running MP4 writers to end (program exit).
void WaitForMP4Writers(int timeoutMs);
