#pragma once
// The writer throttle: a worker that hands files to the save step (the save
// thread, the picture change thread) hands over the next one only while the
// running FLAC writers plus the running MP4 writers are fewer than half of the
// two limits added (integer division). The limits are read once per run.
//
// Waiting ends when a writer ends (or after a short time, for the worker to
// look whether it was told to stop): the run is paced by the writers, never
// by the wait.

// (flacLimit + mp4Limit) / 2, never below 1.
int WriterThreshold(int flacLimit, int mp4Limit);
// The threshold of the limits in force now.
int CurrentWriterThreshold();
// FLAC writers plus MP4 writers that run now (waiting ones included).
int RunningWriters();
// True when fewer than `threshold` writers run; otherwise waits up to
// `timeoutMs` for a writer to end and tells whether a slot is free then.
bool WaitForWriterSlot(int threshold, int timeoutMs);

// How long a worker waits at most for a writer's end before it looks again.
inline constexpr int kWriterPollMs = 5;
