// Matching engine: the cost per cell of find and replace over a table's texts.
#include <benchmark/benchmark.h>

#include <QStringList>

#include "common/regfindrep.h"

namespace {

// Each text holds full-width Latin, half-width kana with a voiced mark, "(Live) /" and an artist
// number from 0 to 96.
QStringList cellTexts(int n)
{
    QStringList cells;
    for (int i = 0; i < n; ++i)
        cells << QStringLiteral("Track %1 - Ｓｏｎｇ title ｶﾞｷﾞ (Live) / Artist %2").arg(i).arg(i % 97);
    return cells;
}

void runFind(benchmark::State& state, const QString& pattern, RegFindRepFlags flags)
{
    const QStringList cells = cellTexts(int(state.range(0)));
    for (auto _ : state) {
        int found = 0;
        // A cell counts as found when FindMatchFrom returns a value above 0.
        for (const QString& c : cells) found += FindMatchFrom(c, pattern, flags, true, 0) > 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FindPlain(benchmark::State& state) { runFind(state, QStringLiteral("artist 42"), rfMultiLine); }
void BM_FindRegular(benchmark::State& state) { runFind(state, QStringLiteral("\\(live\\)\\s*/"), rfRegular | rfMultiLine); }
void BM_FindRegularFolded(benchmark::State& state)
{
    // The pattern's "song" and ガギ differ in width, and in the kana case in form too, from the
    // cells' Ｓｏｎｇ and ｶﾞｷﾞ. A match can only come through the width and kana flags.
    runFind(state, QStringLiteral("song.*ガギ"), rfRegular | rfMultiLine | rfIgnoreWidth | rfIgnoreKana);
}

void BM_ReplaceRegular(benchmark::State& state)
{
    const QStringList cells = cellTexts(int(state.range(0)));
    for (auto _ : state) {
        int replaced = 0;
        // c is taken by value, so each replacement changes a copy, and every iteration starts from
        // the unchanged texts.
        for (QString c : cells) replaced += ReplaceAllMatches(c, QStringLiteral("(\\S)/"), QStringLiteral("$1 /"), 0x0C);
        benchmark::DoNotOptimize(replaced);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Each benchmark runs over 20,000 cell texts.
BENCHMARK(BM_FindPlain)->Arg(20000);
BENCHMARK(BM_FindRegular)->Arg(20000);
BENCHMARK(BM_FindRegularFolded)->Arg(20000);
BENCHMARK(BM_ReplaceRegular)->Arg(20000);
BENCHMARK_MAIN();
