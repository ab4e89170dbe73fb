// The filter header and the search over 50,000 files: the cascade a click
// causes (lists 2 and 3 rebuilt over every file, as after choosing the all
// item: goal under 100 ms), the background rebuild of all three lists (goal
// under 1 s), one search keystroke over every file (goal: first rows under
// 100 ms) and the memory 48 view-history entries add, against the models'
// memory (goal under 10 %; reported as the counter "history_pct").
#include "model/filters/filteritems.h"
#include "model/filters/filterthreads.h"
#include "model/filters/searchwords.h"
#include "model/filters/viewhistory.h"
#include "model/taglist.h"
#include "settings/options.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

constexpr int kFiles = 50000;

// mallinfo2().uordblks is glibc's count of bytes in allocated heap chunks. A difference of two
// readings measures heap growth.
size_t HeapInUse() { return mallinfo2().uordblks; }

// Owns 50,000 tag models and the filter sources that point into them. It is built once and shared
// by every benchmark in the file.
struct Library {
    std::vector<std::unique_ptr<TTagList>> Models;
    // Each source holds a raw pointer taken with m.get(). It stays valid only while Models keeps
    // ownership.
    std::vector<TFilterSource> Sources;
    size_t ModelBytes = 0;
    Library()
    {
        const size_t before = HeapInUse();
        Models.reserve(kFiles);
        for (int i = 0; i < kFiles; ++i) {
            auto m = std::make_unique<TTagList>();
            // i % 5000 gives each artist 10 files and i % 10000 gives each album 5. For example, i
            // = 12345 gives artist 2345 and album 2345.
            const int artist = i % 5000, album = i % 10000;
            m->Add(QStringLiteral("TIT2=Title of track %1").arg(i));
            m->Add(QStringLiteral("TPE1=The Artist %1").arg(artist));
            // TSOP exists only for every third artist and TSOA only for even albums, so lists 2
            // and 3 are built from keys that part of the files lack.
            if (artist % 3 == 0) m->Add(QStringLiteral("TSOP=Artist %1, The").arg(artist));
            m->Add(QStringLiteral("TALB=Album number %1").arg(album));
            if (album % 2 == 0) m->Add(QStringLiteral("TSOA=album %1").arg(album));
            m->Add(QStringLiteral("TCON=Genre %1").arg(i % 40));
            m->Add(QStringLiteral("TRCK=%1/12").arg(i % 12 + 1));
            m->Add(QStringLiteral("TDRC=%1").arg(1960 + i % 60));
            m->Add(QStringLiteral("COMM=A comment that is a little longer %1").arg(i));
            m->Add(QStringLiteral("File_Name=/music/folder %1/track %2.mp3").arg(album).arg(i));
            // Handles start at 1, not 0.
            Sources.push_back({TNodeHandle{quint64(i + 1)}, m.get()});
            Models.push_back(std::move(m));
        }
        // The difference covers everything allocated in the constructor, including the growth of
        // the unreserved Sources vector, not only the tag lists.
        ModelBytes = HeapInUse() - before;
    }
};

Library& Lib()
{
    // Built on the first call, outside any timed loop, because each benchmark calls Lib() before
    // its loop.
    static Library lib;
    return lib;
}

TOptions Options()
{
    TOptions o;
    // Every build and caption in this file uses the same options with ";" as the delimiter.
    o.Delimiter = QStringLiteral(";");
    return o;
}

void BM_CascadeAfterClick(benchmark::State& state)
{
    Library& lib = Lib();
    const TOptions o = Options();
    for (auto _ : state) {
        // Fresh lists each iteration, so each pass builds lists 2 and 3 from empty.
        TFilterItems list2, list3;
        BuildFilterItems(lib.Sources, QStringLiteral("TSOP"), o, list2);
        BuildFilterItems(lib.Sources, QStringLiteral("TSOA"), o, list3);
        benchmark::DoNotOptimize(list3.size());
    }
}
BENCHMARK(BM_CascadeAfterClick)->Unit(benchmark::kMillisecond);

void BM_RebuildThreeLists(benchmark::State& state)
{
    Library& lib = Lib();
    const TOptions o = Options();
    for (auto _ : state)
        for (const char* key : {"TCON", "TSOP", "TSOA"}) {
            TFilterItems items;
            BuildFilterItems(lib.Sources, QLatin1String(key), o, items);
            benchmark::DoNotOptimize(items.size());
        }
}
BENCHMARK(BM_RebuildThreeLists)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state)
{
    Library& lib = Lib();
    TStringList words;
    // The query is split once into words. Only the search itself is timed.
    for (const QString& w : SearchWords(QStringLiteral("artist 42"))) words.Add(w);
    for (auto _ : state) {
        const THandleList matches = TThreadIncSearch::Search(lib.Sources, words, true, nullptr, {});
        benchmark::DoNotOptimize(matches.size());
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_HistoryMemory(benchmark::State& state)
{
    Library& lib = Lib();
    const TOptions o = Options();
    // The three lists are built once. Each history entry then gets its own copy of all three.
    std::array<TFilterItems, 3> lists;
    const char* keys[3] = {"TCON", "TSOP", "TSOA"};
    for (int k = 0; k < 3; ++k) BuildFilterItems(lib.Sources, QLatin1String(keys[k]), o, lists[size_t(k)]);
    size_t added = 0;
    for (auto _ : state) {
        // The baseline is read inside the loop, and history is destroyed at the end of each
        // iteration. Each pass therefore starts from the same heap, and added keeps the last
        // pass's growth.
        const size_t before = HeapInUse();
        TViewHistory history;
        for (int i = 0; i < TViewHistory::MaxEntries; ++i) {
            TViewItem& e = history.PushViewHistory();
            // The first list's selection changes with i (items 1 to 40), so the entries differ in
            // their headers.
            e.ViewHeader = HeaderStateOf({{0, int(lists[0].size()), {i % 40 + 1}}, {1, int(lists[1].size()), {0}},
                                          {2, int(lists[2].size()), {0}}});
            e.ViewFilterItems = lists;
            e.ViewCaption = BuildViewCaption({QStringLiteral("/music")}, e.ViewHeader, e.ViewFilterItems);
        }
        added = HeapInUse() - before;
        benchmark::DoNotOptimize(history.Count());
    }
    state.counters["history_bytes"] = double(added);
    state.counters["models_bytes"] = double(lib.ModelBytes);
    // For example, 2 MB of history against 40 MB of models reports 5.
    state.counters["history_pct"] = 100.0 * double(added) / double(lib.ModelBytes);
}
BENCHMARK(BM_HistoryMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
