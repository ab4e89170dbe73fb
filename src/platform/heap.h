#pragma once
// Memory policy for a program that reads thousands of files in a row.

// Reading one tag file needs a few hundred kilobytes of buffers for a moment
// (the file stream's read buffer, the tag read into memory, a picture). With
// the C library's default policy that memory goes back to the system after
// every file and is faulted in again for the next, which costs more than the
// parsing itself. It also has the heaps served in large pages where the
// system gives them on request, which may start the program once more (with
// the same arguments) before anything else runs. Call first thing in main.
void TuneHeapForFileReading();

// The first allocation on a thread makes that thread's heap, and the first
// touch of the heap's first (large) page zeroes it: together a millisecond or
// more on some machines. A thread that is about to do timed work calls this
// first thing, while nothing waits for it.
void WarmThreadHeap();
// Runs a short thread that makes and touches a heap and ends. The C library
// gives an ended thread's heap (and its stack) to the next thread started, so
// the next worker begins with warm memory instead of paying for it.
void WarmHeapForNextThread();
