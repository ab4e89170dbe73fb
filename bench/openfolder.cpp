// Opens folders the way the window does: queues them for the folder-reading
// thread, runs the main thread's event loop while the models arrive and are
// filed into the folder tree, and reports
//  - files handed over, seconds, files per second, how many came from the cache;
//  - the longest stall of the main thread (the largest gap between the ticks of
//    a 1 ms timer, less the 1 ms) and how many gaps exceeded 16 ms;
//  - the processor time the process spent meanwhile (every thread), and its
//    page faults;
//  - the resident size the open files added, per file;
//  - the time the first view of every file takes (a sort of all of them).
//  - the opening and the first view together, the time the user waits for a
//    complete table.
// Usage: openfolder [--cache DIR] [--cold] [--ignore-cache] [--threads N] [--open-only]
//                   [--compare RUNS] folder...
// --threads sets the decoder threads beside the walk (0: none; default: by machine).
// --open-only ends after the opening, without the first view (for profiling it).
// With --cache the tag cache kept in DIR is used: the first run fills it (it is
// written when the run ends), later runs take unchanged files from it. --cold
// first drops the audio and cache files from the system's file cache.
// --compare RUNS (with --cache) runs this program RUNS times each way, each
// run a fresh process, parsing (--ignore-cache) and from the cache in turn,
// after one run that fills the cache, and prints the medians of the opening
// plus the first view both ways and their ratio.
//
// Measured on the shared 8-core machine under a load of 16 to 18 (other
// builds and tests), the median of 5 runs each; parse: --ignore-cache, cache:
// a second run with --cache, both with a warm file cache. "small pages" runs
// with GLIBC_TUNABLES=glibc.malloc.hugetlb=0, the heap as it was before it
// asked for large pages.
//
//   files   parse s (cpu)   cache s (cpu)   ratio wall   first view parse/cache
//   1,000   0.138 (0.195)   0.022 (0.022)    6.3         14 / 100 ms
//   3,000   0.284 (0.394)   0.060 (0.051)    4.7         23 / 121 ms
//  30,000   5.141 (8.432)   0.426 (0.422)   12.1        189 / 1,740 ms
//  small pages:
//   1,000   0.242 (0.380)   0.061 (0.041)    4.0         21 / 197 ms
//   3,000   0.723 (1.037)   0.095 (0.102)    7.6         34 / 455 ms
//  30,000   6.146 (10.37)   0.806 (0.808)    7.6        293 / 2,922 ms
//
// The same build on the quiet machine (load about 2), medians of 5 runs:
//
//   files   parse s   cache s   ratio wall   first view parse/cache
//   1,000   0.033     0.010      3.3          -
//   3,000   0.052     0.020      2.6          -
//  30,000   0.651     0.181      3.6         90 / 316 ms  (cpu 3.07 / 0.29 s)
//
// There parsing ran on all 8 cores while the cache path was one thread: the
// processor-time ratio was about 10, the wall-time ratio 3 to 4.
//
// Since then the cache path runs on several threads: the walk lists and sorts
// each folder and hands its files to the decoder threads in chunks (16 files,
// growing to 128 while they come from the cache); each decoder queries its
// chunk's files, looks them all up under one lock and rebuilds them from
// their records, and the chunks come back in walk order. The decoder threads
// are started with the opening and lent to each reader, so an opening starts
// only the reading thread. Measured pinned to cores 5 to 7 (taskset -c 5-7)
// while other builds kept cores 0 to 4 busy (load 11 to 14), so that both
// paths have the same three cores (the ratio is a fair proxy for the quiet
// machine); medians of 5, back to back, against the build before the change:
//
//   files   parse s   cache s before   cache s now   ratio now
//   1,000   0.049-0.063   0.016          0.008-0.010   4.9-7.8
//   3,000   0.100-0.111   0.029          0.017-0.028   3.5-6.5
//  30,000   1.157-1.778   0.212          0.109-0.152   10.6-11.6
//  (ranges: two rounds of medians; processor time at 30,000: cache 0.25 s
//  before, 0.29 s now; resident size about 990 bytes per open file from the
//  cache, 830 before: more thread heaps, each rounded to large pages.)
//
// What is left at 1,000 files is fixed cost, about 1 to 5 ms in a fresh
// process, mostly the start of the reading thread: its stack and its heap
// (the first touch of a heap's 2 MB page zeroes it, and with "defrag" set to
// madvise the system may compact memory first). Single runs vary from 5 to
// 25 ms for that reason. Walking and reading 1,000 files from the cache on
// three threads takes about 3 ms of it.
//
// The same build on all 8 cores with the machine quiet (load falling from 6
// to 4, nothing else running), medians of 7 runs:
//
//   files   parse s   cache s   ratio wall   first view parse/cache
//   1,000   0.021     0.006      3.5          -
//  30,000   0.530     0.072      7.4         76 / 290 ms  (cpu cache 0.25 s)
//
// (3,000 in medians of 5: 0.049 / 0.010, 4.9.) Single cache runs at 1,000
// files range from 4 to 8 ms: the start of the reading thread in a fresh
// process (its stack, its heap's first large page) is most of it.
//
// Stalls of the main thread in the cache runs: mostly 3 to 11 ms, once 30 ms
// at 30,000 files under that load. Resident
// size per open file: about 830 bytes from the cache (up to about 1,050 where
// thread heaps round up to large pages), about 7,000 parsed.
//
// On this (virtual) machine the first touch of a 4 KB page costs 20 to 30
// microseconds, a system call about 1.2: the 24 MB that 30,000 models from
// the cache take cost about 150 ms in page faults alone with small pages.
// An earlier try handed the decoders one file per job, which doubled the
// processor time (a wake-up per file); chunks cost one per chunk.
//
// Later the walking thread was relieved: a chunk's decoder now makes its files
// ready for the batch (folder and name as the walk found them) and frees the
// chunk's names itself, where the walking thread used to build every batch
// entry and free every chunk, which at 30,000 files kept it busy for all of
// the opening (it lists and sorts the folders, about 1 microsecond a file).
// The decoders and the opening's first reader also start with warm heaps.
// All 8 cores, the machine quiet apart from these runs (load 2 to 4),
// medians of 7 to 15 runs; single runs at 30,000 files range from 43 to 79 ms
// on this machine, whose other guests make it noisy:
//
//   files   parse s   cache s   ratio wall   first view parse/cache
//   1,000   0.020     0.0038     5.3          -
//   3,000   0.049     0.0070     6.9          -
//  30,000   0.59-0.65 0.053-0.062 10.5-11    79 / 350-390 ms (cpu cache 0.25 s)
//
// Main-thread stalls in the cache runs 0.5 to 4 ms; resident size 700 to 850
// bytes per open file from the cache, 6,700 parsed. Below 30,000 files what
// is left is fixed cost and the decoders' own: on this machine a system call
// costs about 1 microsecond and a file's query 1.7 (3 with four threads
// querying one folder), a sleeping thread takes 0.1 to 0.3 ms to wake, and
// the first chunk each decoder reads costs about 0.4 ms; the reader starts
// about 0.5 ms after the opening. More decoders than 4 made it slower, not
// faster (the 8 processors do not behave as 8 cores).
//
// Then the folders were listed ahead: at 1,000 and 3,000 files the decoders
// had mostly waited for the walking thread, which listed and sorted every
// folder. Now idle decoders list the folders the walk enters next (at most 24
// ahead), and the first folder is listed while the reading thread starts. The
// last files reach the tree as their chunks finish instead of in one batch at
// the end; file times convert to local time once per day instead of through
// the C library's locked conversion per file; the decoders start with 1 MB of
// warm heap and the main thread with 2 MB (filing a file into the tree cost
// 1.3 microseconds with cold memory, 0.4 warm); the record check of a cached
// model is a cheap multiply hash. Parsed folders are not listed ahead (parsing
// was 8% slower with it). Five decoders now instead of four: faster both ways
// (parsing 10 to 15%, the cache path 3 to 13%). Medians of 11 to 15 runs (5
// and 9 at 30,000), interleaved with the build before, on all 8 cores with
// nothing else running; "before" is that build's cache path in the same round
// (rounds differ by up to 15% on this machine: in a quicker one, still with
// four decoders, 3,000 files gave 0.048 / 0.0051 and 30,000 0.52 / 0.038):
//
//   files   parse s   cache s   ratio wall   before
//   1,000   0.0185    0.0027     6.9         0.0041
//   3,000   0.0455    0.0048     9.5         0.0066
//  30,000   0.53      0.046     11.5         0.064
//
// Main-thread stalls at 30,000 files 0.5 to 7 ms; resident size 500 to 700
// bytes per open file (the warm heaps are made before the clock starts). What
// is left per file, on five threads at once: the file's query 3 to 4
// microseconds (2 on one thread), reading its record 1.1, rebuilding its model
// 1.1, filing it 0.4 on the main thread. Tried and dropped: reading a chunk's
// records in one read, keeping decoders (and the walk waiting on them) awake
// between jobs, waking them when an opening starts, 6 or 7 decoders. (The
// decoders' awake wait was taken up later, see below.)
//
// What bounds 1,000 files on this machine: opened a second time in the same
// process right after the first, they take 2.1 ms from the cache; after 50 ms
// of idleness 2.6 ms; in a fresh process 2.5 to 2.8 ms. About half a
// millisecond is the machine itself waking threads whose processors went idle
// (a sleeping thread takes from 0.02 to several ms to run again here), and a
// first touch of a page of code costs up to 0.1 ms even when the program's
// code is mapped in advance (tried: no gain), so it is paid outside the
// process. The time zone is now loaded as the opening is made: the decoders'
// first conversions had waited on it under the system's lock (up to 3
// microseconds a file at 1,000 files). Tried and dropped, no change measured:
// sending no status texts at all during the walk, a decoder keeping its time
// converter from chunk to chunk. Each cache run right after a parse run
// (medians of 15 such pairs, 7 at 30,000):
//
//   files   parse s   cache s   ratio
//   1,000   0.0203    0.0027     7.5
//   3,000   0.0442    0.0052     8.5
//  30,000   0.541     0.042     12.9
//
// Later the decoders lent to a reading wait awake for 0.5 ms before they
// sleep (where the machine has a processor for each of them, the walk and the
// window): in timelines chunks waited queued while decoders slept. Interleaved
// cache runs, 81 each, before and after: 1,000 files 2.52 / 2.44 ms, 3,000
// files 4.74 / 4.52 ms (3 to 5%; smaller than single runs vary). Tried again
// and dropped, no gain or slower: the walk waiting awake for its chunks, the
// decoders woken as an opening starts, the last folders of a walk cut into
// chunks for every decoder (slower: each chunk costs more than it saves). Pairs
// as above, with other guests loading the machine (load 7 to 8):
//
//   files   parse s   cache s   ratio
//   1,000   0.0188    0.0025     7.5
//   3,000   0.0392    0.0045     8.8
//  30,000   0.476     0.038     12.8
//
// Later still: the next reader is started ahead, while nothing waits for it,
// and held until a folder is opened (starting a thread had cost an opening
// about half a millisecond here: its creation on the main thread, then its
// first run); the folders listed ahead go to the decoders in one hand-over
// with one wake-up; a window with nothing left to file gets each chunk as it
// is done; and the decoder that lists a folder ahead also queries its plain
// files, so decoders that wait for the walk as a reading starts do the query
// the cache is asked with. Interleaved cache runs (61 to 81 each) against the
// build before: 1,000 files 2.63 / 2.34 ms, 3,000 files 5.03 / 4.76 ms; at
// 30,000 no change. Tried and dropped: status texts at most ten times a second
// and the first folder's status shown by the window itself (no change),
// chunks of at most 32 files (slower: each chunk costs about 15 microseconds
// more than its files, mostly a wake-up of the window when it is idle) or 64
// (no change); 10 folders listed ahead instead of 24 (no change); waking the
// decoders as the reader is let go (1 to 2%, within the noise); the walking
// thread not running queued chunks itself while it waits (slower); queries
// through io_uring (slower: the system runs them on threads of its own).
// Pairs as above (quiet machine, load about 1):
//
//   files   parse s   cache s   ratio
//   1,000   0.0198    0.0023     8.8
//   3,000   0.0424    0.0047     9.1
//  30,000   0.505     0.0375    13.5
//
// On a later machine of the same kind (a different host; parsing alone is
// about twice as fast there) waiting awake cost more than it saved: with the
// decoders waiting awake between jobs, openings were slower both ways
// (interleaved runs, 31 each: from the cache 1,000 files 1.68 / 1.11 ms and
// 3,000 files 4.31 / 3.07 ms, awake / asleep; parsing 9.8 / 8.2 ms and
// 27.5 / 25.4 ms), and a window waiting awake for its next batch was slower
// still. The decoders now sleep between jobs; the short awake waits of the
// walk (for a listing) and of a reader about to be released stay (without
// them 5 to 10% slower there). Timelines there showed the walk waiting for
// the window (two batches waiting to be filed) while the decoders ran out of
// files: the walk now goes on and its batch grows, up to ten batches' worth
// (1,000 files 1.29 / 1.23 ms, 3,000 files 3.22 / 3.14 ms, 61 runs each).
// There a thread that is woken costs its waker 10 to 35 microseconds and
// runs 10 to 100 later, and now and then a decoder gets no processor for a
// whole opening; opened again and again in one process, 1,000 files take
// 0.7 ms. Tried and dropped there: the decoder that lists a folder ahead
// also reading the folder's files from the cache, the walk only putting them
// in order (slower: 1.14 / 1.30 ms); 4, 6 or 7 decoders (no difference); the
// program's symbols bound at start (no change); posting chunks to an idle
// window only from 100 or 200 files on (within the noise). Pairs as above,
// the 1,000 and 3,000 files copied rather than linked (load about 1):
//
//   files   parse s   cache s   ratio
//   1,000   0.0114    0.00136    8.4
//   3,000   0.0333    0.00323   10.3
//  30,000   0.212     0.0211    10.1   (linked copies of four files)
//
// The linked corpora there: 1,000 files 0.0091 / 0.00108 (8.4), 3,000 files
// 0.0222 / 0.00239 (9.3).
//
// Then the work for each file read from the cache was cut, measured as the
// processor time of 300 openings in one process (less noisy there than the
// clock): about 1.07 s before, 0.85 s after. The record's in-memory check
// folds 16 bytes a step into one product (three times faster); folder
// listings read their entries into a block of the thread's own (no 32 KB
// buffer and second query per folder), sort them through their positions,
// keep a name's bytes only where it is not ASCII and of each query only the
// kind, size and time stamps; and fewer counts are taken on memory every
// decoder shares (the data file's reference goes to the model rather than
// being copied, paths are copied in rather than shared, files from the cache
// are counted once a chunk). A profile of the decoders then: about 60% in
// the system (the queries alone about a third), the rest spread thin (the
// heap about 10%, checking the record's text for UTF-8 3%, the check 2.5%).
// Tried and dropped: the decoders' lists kept from chunk to chunk, listed
// names compared as bytes (no change). Interleaved runs against the start of
// the session (61 and 41 runs, two rounds on a machine whose speed drifted
// by a third between them): 1,000 files 1.51 / 1.05 and 1.74 / 1.21 ms,
// 3,000 files 4.35 / 2.50 and 4.12 / 2.69 ms. Pairs as above, two rounds
// (the median of the pairs' ratios in brackets):
//
//   files   parse s   cache s   ratio
//   1,000   0.0095    0.00096    9.9 (10.8)     0.0114   0.00117   9.7 (10.1)
//   3,000   0.0220    0.00249    8.8 (10.6)     0.0290   0.00286  10.1 (11.1)
//  30,000   0.195     0.0159    12.3 (12.4)     0.288    0.0303    9.5 (9.3)
//
// (The second round's 30,000 ran while the machine was a third slower; the
// builds of the session gave the same times there, interleaved.)
//
// Later, on the same machine, the system's own traces (wake-ups and switches)
// and timelines of 20 to 30 openings of 1,000 files each showed where the rest
// goes. The window's thread mostly shares a processor with the walk or a
// decoder: woken by a posted batch it waits there until that thread sleeps
// (its wake-up does not preempt, and no idle processor is looked for), 200 to
// 500 microseconds after the post in the median opening. So the window files
// nearly every file after the last chunk is read (all 1,000 in the median
// run): filing costs it about 0.17 ms an opening (0.09 ms for 1,000 nodes
// filed warm in one thread), and with filing left out an opening took 10 to
// 17% less. The decoders themselves then run without a switch: each lists,
// queries and reads for about 0.6 ms in one stretch. Tried and dropped: the
// walk yielding its processor after each post (slower: 1.10 / 1.28 ms), a
// short scheduling slice for the window's thread (no gain), keeping the
// reading threads off the window's processor (slower when a running thread is
// moved; no gain when set while they sleep, slower with the window held on its
// processor as well; the window's thread alone on a processor of its own and
// the reading threads on the other seven gave the same times: its wake-ups
// from an idle processor then took 50 to 260 microseconds, and it still filed
// more than half of the files at the end), fetching the next batch items ahead
// while filing, a name index that views the nodes' names rather than sharing
// them (3% less processor time, no change in time), taking back finished
// chunks and posting them before the walk waits, and the walk waiting awake 50
// to 300 microseconds for its next chunk (10% quicker in two rounds, the same
// or slower in the next two). Pairs as above, two rounds: 1,000 files 0.0104 /
// 0.00112 (9.3) and 0.0104 / 0.00102 (10.2); 3,000 files 0.0260 / 0.00282
// (9.2) and 0.0248 / 0.00275 (9.0).
//
// Profiled in fresh processes, a third of that filing was the name index's
// insert: the first touch of each file's name, text a decoder made and whose
// processor still held it. The name index now keys on a hash of the name that
// the decoder makes with the name at hand, so filing reads no name unless its
// folder already holds it: the window's filing of 1,000 files fell from 0.25
// to 0.18 ms (medians of 25 traced openings). Pairs as above, two rounds:
// 1,000 files 0.0118 / 0.00111 (10.6, pairs 9.5) and 0.0106 / 0.00094 (11.3,
// 11.1); 3,000 files 0.0250 / 0.00257 (9.7, 9.6) and 0.0245 / 0.00235 (10.4,
// 10.9). Tried and dropped since: the handle index made room for a batch at
// once, and the node of an entry's handle kept from file to file (no change).
// Timelines at 3,000 files then: the decoders are busy only about 55% of an
// opening (1,000 files: about the same, most of the rest at its start and
// end); a decoder woken for a chunk can stay unrun for up to 0.9 ms while the
// walk, sharing its processor, reads queued chunks itself. The walk leaving
// queued chunks to idle decoders instead was slower again (3,000 files 2.57 /
// 2.87 ms, 1,000 files 1.00 / 1.11 ms).
//
// A first opening with the tag cache on but empty (every file parsed, as when
// a folder is opened for the first time) had been slower than parsing without
// the cache: once files must be parsed they go to the decoders in chunks of
// four, and no more than a dozen chunks were out at once. Jobs come back in
// order and the walk runs queued ones itself while it waits, so each chunk it
// ran (about 200 microseconds) left the decoders idle: timelines at 3,000
// files showed them idle a quarter of the opening, in gaps of 100 to 300
// microseconds at every folder. Such chunks are now bounded by files (128 out
// at once). Interleaved first openings with an empty cache (--cache on an
// empty folder), medians of 25 (7 at 30,000), parsing without the cache
// (--ignore-cache) beside them:
//
//   files   no cache   empty cache before   now
//   1,000   11.1 ms    12.9                10.9
//   3,000   23.6       28.8                24.8
//  30,000   261        313                 276
//
// Tried and dropped in that round (interleaved cache runs, 41 to 51 each, all
// within the noise): the end report posted with the last files (in the median
// opening the window is still filing when it comes), the window fetching the
// models it files ahead for writing, the last batch posted without waiting for
// room, decoders taking chunks before listings, the reading threads kept off
// the window's processor as it lets them go (its first wake-up was 200 to 700
// microseconds late in half of the openings, where the walk had taken its
// processor, but openings were no quicker), 4, 6 or 7 decoders; and the walk
// not running chunks itself (a first opening with an empty cache slower, 30.5
// -> 34.2 ms at 3,000 files). Pairs as above: 1,000 files 0.0114 / 0.00124
// (9.2) and 0.0098 / 0.00099 (9.9, pairs 10.0); 3,000 files 0.0291 / 0.00285
// (10.2) and 0.0247 / 0.00249 (9.9, pairs 9.3).
//
// How far that is from the floor: bench/queryfloor makes only the system
// calls an opening cannot do without (each folder listed, each file queried,
// on threads that take a folder at a time), with nothing kept and nothing
// read from the cache. In one process, with the threads asleep 20 ms before
// each run, medians of 41: 1,000 files 1.5 ms on one thread, 0.65 on three,
// 0.50 to 0.52 on five (more are slower); 3,000 files 0.98 ms on five. The
// opening from the cache takes two to three times that (1.1 to 1.35 ms, 2.7
// to 2.9 ms): the rest is each file's record read and its model rebuilt (about
// 1.7 microseconds of processor time a file, a sixth of it the heap), handing
// chunks and batches between threads (about 20 switches an opening, each
// 10 to 20 microseconds of processor time here) and filing on the window's
// thread. Opened again in the same process (after 20 openings) 1,000 files
// take 0.81 ms against 1.03 in a fresh one (medians of 21): a fifth of a
// single opening is the process being new. Pairs as above, four rounds at
// 1,000 files and two at 3,000: 1,000 files 9.1 (9.4), 9.2 (9.5), 9.9 (9.9),
// 8.8 (8.6); 3,000 files 11.3 (11.6), 9.4 (10.1).
//
// Models from the cache made their lines at their first view (the sort this
// bench times): every record read again and split on the main thread, about
// 6 KB of lines per file, so that the opening plus the first view from the
// cache took as long as parsing (3,000 files: 30 against 29 ms on a quiet
// machine, the first view alone 39 ms after the cache, 3.9 after parsing).
// Now the decoders make the lines as they rebuild each model, while its
// record is at hand, and the first view finds them made. Measured on the
// shared machine under a load of 20 to 25 (eight builds at once), fresh
// processes, --compare:
//
//   files    parsing    cache     ratio   (the cache's lines at the first view,
//                                          same runs, interleaved)
//   3,000    672 ms     134 ms    5.0     eager 62-222 ms, lazy 153-657 ms
//  30,000    9.3 s      3.1 s     3.0
//
// Under that load single runs vary threefold; the opening's own numbers above
// were taken on quiet machines. The resident size per file from the cache
// now includes the lines (as a parsed model's does).
//
// Then the sort was made to rank each distinct text once. On 8 quiet cores,
// with the decoders making the lines, --compare 7:
//
//   files   parse ms   cache ms   ratio   longest stall ms
//   3,000     43.5       18.7      2.3        16.6
//  30,000    500.1      220.1      2.3        35.8
//
// What bounds the cache path now is the models' memory: a model's lines take
// about as much memory read from the cache as parsed (5.6 KB a file for this
// corpus), and on this virtual machine the first touch of that memory costs
// most of the decoders' time (faults taken on the heaps' growth; asking the
// thread heaps for large pages changed nothing measurable).
//
// So the decoders no longer make the lines: a model from the cache keeps its
// record (UTF-8, about a third of its lines' memory) and the first view reads
// the few values it sorts by straight from it (TTagList::PeekValues); the
// window makes the lines later, in short slices while it is idle. The sort
// also shares tables of a few thousand files among threads now (blocks of 512
// rows or more, up to seven helpers). On 8 quiet cores, --compare (9 runs at
// 3,000 files, 5 at 30,000):
//
//   files   parse ms   cache ms   ratio   longest stall ms   cache bytes/file
//   3,000     49.9       10.2      4.9         19.8               -
//  30,000    545.4       74.1      7.4         38.2             2,800
//
// (Another round at 3,000 files: 51.1 / 9.6, 5.3.) With the filter lists
// and album runs' blocks cut the sort's way and a cheaper test for the
// derived names: 3,000 files 43.1 / 8.3 ms, 5.2 (stall 8.0 ms); 30,000 files
// 499.8 / 59.3 ms, 8.4 (stall 33.0 ms). At 3,000 files the cache
// path is about 4.5 ms of opening and 5 of first view, the view as long as
// after parsing: what is left is shared by both ways.
//
// A later day on the same machine gave 42 to 48 / 9.0 to 10.1 ms at 3,000
// files (4.3 to 4.8): the first sort of a run built the collation's table of
// ASCII ranks, 1.4 ms, on the thread that shows the view. The reading now
// has it built beside it, once per run (3,000 files, --compare 9 and 11):
// 42.3 / 8.0, 42.4 / 8.6, 51.0 / 9.7 ms, ratios 5.3, 4.9, 5.3; 30,000 files
// 511 / 69 ms, 7.4 (stall 38 ms).
//
// The main heap's free top is now faulted in by a thread of its own (the
// kernel's populate request) instead of written page by page on the main
// thread while it files the files read: 3,000 files 41.3 / 7.8 ms, 5.3
// (stall 5.0 ms); 30,000 files 466.6 / 55.1 ms, 8.5 (stall 28.0 ms).
//
// With the block work's helpers kept for the program's run (each started
// with its heap) and the sort's keys cheaper: 3,000 files 43.2 / 7.4 ms, 5.8
// (stall 2.6 ms); 30,000 files 510.6 / 56.1 ms, 9.1 (stall 21.5 ms).
//
// With the decoders' heap room reserved and faulted in a chunk at a time and
// heaps grown 64 MB at a time (large pages; parsing gained as much): 3,000
// files 43.8 / 7.9 ms, 5.6 (stall 9.3 ms); 30,000 files 390.3 / 53.0 ms, 7.4
// (stall 19.9 ms).
// With no fresh memory faulted in on a reading's time (a decoder's heap room
// by its chunk's files): 3,000 files 41.4 / 7.1 ms, 5.8 (stall 5.9 ms); 30,000
// files 438.6 / 56.9 ms, 7.7 (stall 24.3 ms).
// With a table of a few thousand rows sorting its keys on one thread and a
// peek finding which of its names are derived once per thread: 3,000 files
// 49.6 / 7.9 ms, 6.3 (stall 8.2 ms); 30,000 files 424.7 / 53.9 ms, 7.9
// (stall 18.0 ms).

#include "model/frames/frametable.h"
#include "support/median.h"
#include "model/table/sortkeys.h"
#include "model/tagdatabase.h"
#include "model/taglist.h"
#include "model/tree/folderhistory.h"
#include "model/tree/foldertree.h"
#include "model/workers/fileopening.h"
#include "platform/heap.h"
#include "platform/memini.h"
#include "settings/optionstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <vector>
#include <unistd.h>

namespace {

void DropFromFileCache(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Processor time of this process (every thread), in seconds.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Page faults of this process so far (every thread): on virtual machines a
// fault costs much more than on real ones.
long PageFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

// Resident bytes of this process.
qint64 ResidentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The medians of the opening plus the first view, parsing and from the cache,
// each run in a fresh process with `args` (the folders and options) and
// --ignore-cache or --cache.
int Compare(const QString& program, const QStringList& args, const QString& cacheDir, int runs)
{
    const auto run = [&](const QStringList& way, double& total, double& stall) {
        QProcess p;
        p.start(program, way + args);
        if (!p.waitForFinished(600000) || p.exitCode() != 0) return false;
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QRegularExpression totalLine(QStringLiteral("opening plus first full view: ([0-9.]+) ms"));
        const QRegularExpression stallLine(QStringLiteral("longest main-thread stall: ([0-9.]+) ms"));
        // The first view is one stretch of the main thread: a stall of its own.
        const QRegularExpression viewLine(QStringLiteral("first full view [^:]*: ([0-9.]+) ms"));
        const QRegularExpressionMatch t = totalLine.match(out), s = stallLine.match(out), v = viewLine.match(out);
        if (!t.hasMatch() || !s.hasMatch() || !v.hasMatch()) return false;
        total = t.captured(1).toDouble();
        stall = std::max(s.captured(1).toDouble(), v.captured(1).toDouble());
        return true;
    };
    const QStringList parse{QStringLiteral("--ignore-cache")};
    const QStringList cache{QStringLiteral("--cache"), cacheDir};
    double total = 0, stall = 0;
    if (!run(cache, total, stall)) {   // fills the cache
        std::fprintf(stderr, "openfolder: a run failed\n");
        return 1;
    }
    std::vector<double> parsed, cached;
    double worstStall = 0;
    for (int i = 0; i < runs; ++i)
        for (const QStringList* way : {&parse, &cache}) {
            if (!run(*way, total, stall)) {
                std::fprintf(stderr, "openfolder: a run failed\n");
                return 1;
            }
            (way == &parse ? parsed : cached).push_back(total);
            worstStall = std::max(worstStall, stall);
        }
    const double p = Median(parsed), c = Median(cached);
    std::printf("opening plus first full view, medians of %d runs each: parsing %.2f ms, from the cache %.2f ms, "
                "ratio %.1f\n",
                runs, p, c, c > 0 ? p / c : 0.0);
    std::printf("longest main-thread stall of any run (opening, or the first view): %.1f ms\n", worstStall);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    TuneHeapForFileReading();   // as the program does
    QCoreApplication app(argc, argv);
    bool cold = false, ignoreCache = false, openOnly = false;
    int threads = -1, compareRuns = 0;
    QString cacheDir;
    QStringList folders;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--cache") && i + 1 < args.size()) cacheDir = args[++i];
        else if (args[i] == QLatin1String("--cold")) cold = true;
        else if (args[i] == QLatin1String("--ignore-cache")) ignoreCache = true;
        else if (args[i] == QLatin1String("--open-only")) openOnly = true;
        else if (args[i] == QLatin1String("--threads") && i + 1 < args.size()) threads = args[++i].toInt();
        else if (args[i] == QLatin1String("--compare") && i + 1 < args.size()) compareRuns = args[++i].toInt();
        else folders << args[i];
    }
    if (compareRuns > 0 && !cacheDir.isEmpty() && !folders.isEmpty()) {
        QStringList passOn = folders;
        if (threads >= 0) passOn << QStringLiteral("--threads") << QString::number(threads);
        return Compare(app.applicationFilePath(), passOn, cacheDir, compareRuns);
    }
    if (folders.isEmpty()) {
        std::fprintf(stderr, "usage: openfolder [--cache DIR] [--cold] [--ignore-cache] [--threads N] [--open-only] "
                             "[--compare RUNS] folder...\n");
        return 1;
    }
    TMemIniFile ini{QString()};
    auto table = std::make_shared<TFrameTable>();
    table->LoadFrameTable(ini);
    SetCurrentFrameTable(table);
    PublishOptions(TOptions());

    TFolderTree tree;
    TFolderHistory history;
    std::unique_ptr<TTagDatabase> db;
    if (!cacheDir.isEmpty()) {
        db = std::make_unique<TTagDatabase>();
        db->Host.StoreAllowed = [] { return true; };
        db->Host.OpenFiles = [&tree] {
            QList<TTreeNode*> nodes;
            tree.CollectChildFileNodes(tree.RootNode(), nodes);
            QList<TTagList*> list;
            for (TTreeNode* n : nodes) list << n->Data();
            return list;
        };
        db->Host.SaveRecord = [](const TTagList& m) {
            TMemoryStream s;
            m.SaveToCacheStream(s);
            return s.Bytes();
        };
        QDir().mkpath(QDir(cacheDir).filePath(QStringLiteral("VELKOR/Orvandelle")));
        db->Open(cacheDir);
    }
    if (cold) {
        QStringList roots = folders;
        if (!cacheDir.isEmpty()) roots << cacheDir;
        for (const QString& root : roots) {
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) DropFromFileCache(it.next());
        }
    }

    QObject context;
    TReadStats stats;
    bool ended = false;
    TFileOpening::THost host;
    host.Tree = &tree;
    host.History = &history;
    host.Database = db.get();
    host.Context = &context;
    host.DecodeThreads = threads;
    host.Closing = [] { return true; };   // no packing after the run: it is not what is measured
    host.ReadingEnded = [&](const TReadStats& s) {
        stats = s;
        ended = true;
    };
    TFileOpening opening(host);

    // The main thread's responsiveness: a 1 ms timer's largest gap.
    QElapsedTimer clock;
    qint64 lastTick = 0, maxGap = 0, longGaps = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 gap = now - lastTick;
        maxGap = std::max(maxGap, gap);
        if (gap > 16'000'000) ++longGaps;
        lastTick = now;
    });

    const qint64 rssBefore = ResidentBytes();
    const double cpuBefore = CpuSeconds();
    const long faultsBefore = PageFaults();
    // The timer is registered before the clock starts: its first start costs
    // a few hundred microseconds that are not the opening's.
    ticker.start();
    clock.start();
    for (const QString& f : folders) opening.OpenPath(f, false, false, ignoreCache);
    while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double secs = clock.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpuBefore;
    const long faults = PageFaults() - faultsBefore;
    ticker.stop();
    const qint64 rssAfter = ResidentBytes();

    std::printf("%d files (%d from the cache) in %.5f s: %.0f files/s\n", stats.Files, stats.FromCache, secs,
                secs > 0 ? stats.Files / secs : 0.0);
    std::printf("tree: %d file nodes\n", tree.FileCount());
    // Less disturbed by other programs than the time on the clock: the work
    // itself, on every thread of the process.
    std::printf("processor time: %.3f s, %ld page faults\n", cpu, faults);
    std::printf("longest main-thread stall: %.1f ms (%lld gaps over 16 ms)\n", std::max<qint64>(0, maxGap - 1'000'000) / 1e6,
                static_cast<long long>(longGaps));
    if (stats.Files > 0)
        std::printf("resident size: +%.1f MB, %.0f bytes per open file\n", (rssAfter - rssBefore) / 1048576.0,
                    double(rssAfter - rssBefore) / stats.Files);
    if (openOnly) {
        db.reset();
        return 0;
    }
    // The first view of every file: the table sorts its rows when it shows
    // them (here by title), which reads a few values of every file on the
    // main thread and its sorting helpers (from the record of a model rebuilt
    // from the cache, whose lines are not made yet). The second sort shows
    // what the first paid for once (the collation's tables, warm memory).
    QList<TTreeNode*> nodes;
    tree.CollectChildFileNodes(tree.RootNode(), nodes);
    QVector<const TTagList*> models;
    for (TTreeNode* n : nodes) models << n->Data();
    TSortColumn title;
    title.Frame = FindTagFrameById(QStringLiteral("TIT2"));
    QElapsedTimer view;
    view.start();
    SortOrder(models, title, TSortColumn(), *CurrentOptions());
    const double firstView = view.nsecsElapsed() / 1e6;
    view.restart();
    SortOrder(models, title, TSortColumn(), *CurrentOptions());
    std::printf("first full view (sorting every file by title): %.1f ms, again %.1f ms\n", firstView,
                view.nsecsElapsed() / 1e6);
    std::printf("opening plus first full view: %.3f ms\n", secs * 1e3 + firstView);
    if (stats.BadNames || stats.Unreadable)
        std::printf("skipped: %d names not valid UTF-8, %d unreadable\n", stats.BadNames, stats.Unreadable);
    db.reset();   // closing stores the records of the files read from disk
    return 0;
}
