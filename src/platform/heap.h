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
