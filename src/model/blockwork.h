#pragma once
// Work over many files shared by the calling thread and a few helpers: the
// rows are cut into blocks that every thread takes one after another, so the
// loads of models scattered in memory overlap. Used where the main thread
// reads a value of every file of a large table at once (the sort keys, the
// album runs, the filter lists); small tables stay on the calling thread.
#include <algorithm>
#include <functional>

// The helpers are threads kept for the program's run (at most seven, one
// fewer than the processors); StartBlockHelpers starts them ahead of the
// first call, while nothing waits for them. A call from a helper's own work
// works too: its caller takes its blocks itself when no helper is free.
void StartBlockHelpers();

// Calls work(block, begin, end, helper) for each block of `blockRows` rows out
// of `count`; `helper` is true on a helper thread, which must read a model
// under its shared lock. Returns when every block is done. Blocks run in no
// particular order and at the same time: `work` writes only what its block owns.
void ForEachBlock(int count, int blockRows, const std::function<void(int block, int begin, int end, bool helper)>& work);

// The number of blocks ForEachBlock cuts `count` rows into.
inline int BlockCount(int count, int blockRows) { return (count + blockRows - 1) / blockRows; }

// Rows per block for `count` rows: a block for each of the (at most eight)
// threads ForEachBlock uses, but no fewer rows than `least` (a thread costs
// more than it saves on fewer) and no more than `most`.
inline int BlockRowsFor(int count, int least, int most) { return std::clamp(count / 8, least, most); }
