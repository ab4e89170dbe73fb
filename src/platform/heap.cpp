#include "platform/heap.h"

#include <malloc.h>

void TuneHeapForFileReading()
{
    // Keep up to 32 MB of freed memory at the top of a heap instead of
    // handing it back after each file, and serve blocks up to 4 MB (tag
    // buffers, pictures) from the heap rather than from fresh mappings that
    // are unmapped again when freed.
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
    // Grow a heap by 16 MB of address space at a time (pages are only used
    // when touched): a folder of thousands of files read from the tag cache
    // otherwise grows it by a system call every 128 KB.
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
}
