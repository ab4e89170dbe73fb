#pragma once
#include <cstddef>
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
// touch of each of its pages faults it in (zeroing it): together a
// millisecond or more on some machines, and on a virtual machine about half
// the cost of filing a file read from the tag cache. A thread that is about
// to do timed work calls this first thing, while nothing waits for it, with
// the memory it will soon need (at most a few megabytes: larger blocks are
// mapped apart and given back at once). The memory stays with the heap for
// the allocations that follow.
void WarmThreadHeap(size_t bytes = 64 * 1024);
// Has the calling thread's heap hold at least `bytes` (under 4 MB) free at
// its top, in memory: grown in one step when it holds less, and its pages
// faulted in by one request to the kernel. The C library grows a thread's
// heap (not the main one) by no more than each allocation needs, one system
// call each time that makes the other threads' page faults wait, and each
// page then costs a fault of its own when first touched (on a virtual
// machine a costly one). A thread about to make thousands of small
// allocations (the models of a folder read from the tag cache) calls this
// first. Does nothing where a sanitizer's allocator stands in.
void ReserveHeapRoom(size_t bytes);
// Runs a short thread that makes and touches a heap and ends. The C library
// gives an ended thread's heap (and its stack) to the next thread started, so
// the next worker begins with warm memory instead of paying for it.
void WarmHeapForNextThread();

// Has the main heap hold `bytes` (at most 16 MB) of memory in use by nothing
// but faulted in, free at its top, which the allocations that follow take
// before the heap grows: work about to allocate that much (the view of
// thousands of files just read) then finds its pages there instead of
// faulting each in. Called on the main thread; the call only finds the range,
// and a thread of its own has the kernel fault it in (where the kernel cannot,
// the calling thread writes the pages itself). Memory faulted in by an earlier
// call is only passed over again. Relies on the heap kept as
// TuneHeapForFileReading sets it. Does nothing where a sanitizer's allocator
// stands in for the C library's, which hands freed memory to nobody soon.
void WarmHeapTop(size_t bytes);
