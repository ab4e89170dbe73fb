#pragma once
// The ends of FLAC and MP4 writers, for the workers that pace the files they
// hand over by the writers running (the writer throttle): such a worker waits
// for the next end instead of looking at the counts again after a sleep, so a
// freed slot is taken at once.
#include <QtGlobal>

// How many writers have ended so far. Read before testing the writer counts,
// and handed to WaitForWriterEnd, so that an end in between is not missed.
quint64 WriterEnds();
// A writer ends; called after it lowered its format's count.
void NoteWriterEnded();
// Waits until a writer has ended since WriterEnds() returned `seen`, or until
// `timeoutMs` passed.
void WaitForWriterEnd(quint64 seen, int timeoutMs);
