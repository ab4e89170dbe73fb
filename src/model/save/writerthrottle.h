#pragma once
// The writer throttle: a worker that hands files to the save step (the save
// thread, the picture change thread) hands over the next one only while the
// running FLAC writers plus the running MP4 writers are fewer than half of the
// two limits added (integer division). The limits are read once per run.
//
// Waiting is a short poll: a writer that ends frees its slot within a few
// milliseconds, so the run is paced by the writers, never by the wait.

// (flacLimit + mp4Limit) / 2, never below 1.
int WriterThreshold(int flacLimit, int mp4Limit);
// The threshold of the limits in force now.
int CurrentWriterThreshold();
// FLAC writers plus MP4 writers that run now (waiting ones included).
int RunningWriters();

// How long a worker sleeps between two looks at the writer counts.
inline constexpr int kWriterPollMs = 5;
