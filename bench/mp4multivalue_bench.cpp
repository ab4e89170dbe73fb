// Joining the values of an MP4 item read many times over (one name, N
// values): the time per value should stay the same as N grows.
#include "tag/mp4/tagmp4.h"

#include <benchmark/benchmark.h>

namespace {

void BM_JoinManyValuesOfOneItem(benchmark::State& state)
{
    const int n = int(state.range(0));
    TStringList lines;
    for (int i = 0; i < n; ++i) lines.Add(QStringLiteral("\u00A9wrt=Writer %1").arg(i));
    for (auto _ : state) {
        state.PauseTiming();
        TVkTagMP4 tag;
        tag.Tags.Assign(lines);
        state.ResumeTiming();
        tag.JoinMultiValues(QStringLiteral("\u23CE"));
        benchmark::DoNotOptimize(tag.Tags.Count());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_JoinManyValuesOfOneItem)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
