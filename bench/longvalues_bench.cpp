// Work on one long value must grow with its length, not with its square: a
// plain replace-all over a long cell (as the find dialog and the script replace
// run it), a FLAC comment block repeating one name, and a folder name made from
// a long tag value. Each runs at two sizes four times apart; "per_unit" (time
// per character or comment) should read about the same at both.
#include "common/regfindrep.h"
#include "common/replacerules.h"
#include "model/frames/frametable.h"
#include "model/tagconvert/convertsettings.h"
#include "model/tagconvert/namesfromtags.h"
#include "model/tagconvert/templatenames.h"
#include "model/taglist.h"
#include "platform/memini.h"
#include "settings/optionstore.h"
#include "tag/flac/vorbiscomment.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

void perUnit(benchmark::State& state)
{
    state.counters["per_unit"] = benchmark::Counter(double(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// Words and blanks, `n` characters.
QString cell(qsizetype n)
{
    QString text;
    while (text.size() < n) text += QStringLiteral("word ");
    text.truncate(n);
    return text;
}

void BM_PlainReplaceAll(benchmark::State& state)
{
    const QString text = cell(state.range(0));
    int replaced = 0;
    for (auto _ : state) {
        QString t = text;
        replaced = ReplaceAllMatches(t, QStringLiteral(" "), QStringLiteral("_"), rfMultiLine);
    }
    perUnit(state);
    state.counters["replaced"] = replaced;
}

void BM_ScriptReplacePlain(benchmark::State& state)
{
    const QString text = cell(state.range(0));
    TStringList rules;
    rules.Add(QStringLiteral("[blanks]"));
    rules.Add(QStringLiteral(" \t_\t\tblanks to underscores"));
    int replaced = 0;
    for (auto _ : state) {
        QString t = text;
        replaced = RunReplaceRules(t, rules, 0, false);
    }
    perUnit(state);
    state.counters["replaced"] = replaced;
}

void BM_JoinRepeatedFlacComments(benchmark::State& state)
{
    TStringList comments;
    for (int i = 0; i < state.range(0); ++i) comments.Add(QStringLiteral("ARTIST=Artist %1").arg(i % 100));
    comments.Add(QStringLiteral("TITLE=Title"));
    flacMETADATA_BLOCK item{nullptr};
    flacMETADATA_BLOCK_VORBIS_COMMENT block{&item};
    for (auto _ : state) {
        block.Comments = comments;
        block.JoinMultiValues(QStringLiteral("; "));
        benchmark::DoNotOptimize(block.Comments.Count());
    }
    perUnit(state);
}

void BM_FolderNameFromLongValue(benchmark::State& state)
{
    TMemIniFile ini{QString()};
    auto table = std::make_shared<TFrameTable>();
    table->LoadFrameTable(ini);
    SetCurrentFrameTable(table);
    PublishOptions(TOptions());
    const TTemplateNames names = TTemplateNames::FromCurrentFrameTable();
    TConvertSettings settings;
    TTagList tags;
    tags.Kind = 0x0401;
    tags.TrackCount = 1;
    tags.FileName = QStringLiteral("/music/in/a.mp3");
    tags.Add(QStringLiteral("TPE1=") + cell(state.range(0)));
    tags.Add(QStringLiteral("TALB=Album"));
    for (auto _ : state) benchmark::DoNotOptimize(MakeFolderName(tags, settings, names, *CurrentOptions()));
    perUnit(state);
}

} // namespace

BENCHMARK(BM_PlainReplaceAll)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptReplacePlain)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinRepeatedFlacComments)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderNameFromLongValue)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
