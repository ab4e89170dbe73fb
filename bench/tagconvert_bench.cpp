// Previewing conversion templates over many files: a file-name template
// expanded for 10,000 tag models, the new names of 10,000 files (with the
// options' character table), the check of those names for clashes and taken
// paths, and tags read from 10,000 file paths. Each should stay under 200 ms.
#include "model/frames/frametable.h"
#include "model/tagconvert/convertsettings.h"
#include "model/tagconvert/namesfromtags.h"
#include "model/tagconvert/pathfields.h"
#include "model/tagconvert/renameplan.h"
#include "model/tagconvert/templateexpand.h"
#include "model/tagconvert/templatenames.h"
#include "model/taglist.h"
#include "platform/memini.h"
#include "settings/optionstore.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

// Builds n tag models in memory, with List holding their pointers in the same order. It also
// publishes the global frame table and options that the conversion calls read. Each benchmark
// makes its own Files outside the timed loop.
struct Files {
    std::vector<std::unique_ptr<TTagList>> Models;
    QList<const TTagList*> List;
    TTemplateNames Names;
    TConvertSettings Settings;

    explicit Files(int n)
    {
        TMemIniFile ini{QString()};
        auto table = std::make_shared<TFrameTable>();
        table->LoadFrameTable(ini);
        SetCurrentFrameTable(table);
        PublishOptions(TOptions());
        // This must come after SetCurrentFrameTable, because it reads the frame table just
        // published.
        Names = TTemplateNames::FromCurrentFrameTable();
        Settings.TrackDigits = 2;
        for (int i = 0; i < n; ++i) {
            auto m = std::make_unique<TTagList>();
            m->Kind = 0x0401;
            m->TrackCount = 1;
            // For example, i = 130 gives "Album 10" in "/music/Artist 1/Album 10/" and the name
            // "1-11 曲の名前 130". Twelve files share an album, 120 share an artist, and the disc
            // number alternates between 1 and 2.
            const QString album = QStringLiteral("Album %1").arg(i / 12);
            const QString dir = QStringLiteral("/music/Artist %1/%2/").arg(i / 120).arg(album);
            const QString name = QStringLiteral("%1-%2 曲の名前 %3").arg(i % 2 + 1).arg(i % 12 + 1, 2, 10, QChar('0')).arg(i);
            m->FileName = dir + name + QStringLiteral(".mp3");
            for (const QString& line : {QStringLiteral("File_Dir=") + dir, QStringLiteral("File_Name=") + name,
                                        QStringLiteral("File_Ext=.mp3"),
                                        QStringLiteral("TIT2=Title: part %1?").arg(i),
                                        QStringLiteral("TPE1=Artist %1").arg(i / 120),
                                        QStringLiteral("TALB=") + album,
                                        QStringLiteral("TRCK=%1/12").arg(i % 12 + 1),
                                        QStringLiteral("TPOS=%1/2").arg(i % 2 + 1),
                                        QStringLiteral("TDRC=2020-07-04")})
                m->Add(line);
            // The pointer is taken before the move below empties m.
            List << m.get();
            Models.push_back(std::move(m));
        }
    }
};

void BM_ExpandTemplate(benchmark::State& state)
{
    Files f(int(state.range(0)));
    // No model has a TPE2 line, so every expansion meets a missing frame in the TPE2|TPE1 field.
    const QString templ = QStringLiteral("%TPOS%-%TRCK% %TIT2% (%TPE2|TPE1%, %YYYYMM%)");
    for (auto _ : state)
        for (const TTagList* m : f.List) benchmark::DoNotOptimize(ExpandTemplate(templ, *m, f.Settings, f.Names));
    // Each iteration handles range(0) files, so the items rate is files per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MakeFileName(benchmark::State& state)
{
    Files f(int(state.range(0)));
    // The options are fetched once, outside the timed loop.
    const TOptions& options = *CurrentOptions();
    for (auto _ : state)
        for (const TTagList* m : f.List) benchmark::DoNotOptimize(MakeFileName(*m, f.Settings, f.Names, options));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlanFolderNames(benchmark::State& state)
{
    Files f(int(state.range(0)));
    // This callback answers that no path exists, so this run measures the clash check without
    // asking the file system.
    const TPathExists none = [](const QString&) { return false; };
    for (auto _ : state)
        benchmark::DoNotOptimize(
            PlanNameChanges(f.List, TNameTarget::Folder, f.Settings, f.Names, *CurrentOptions(), none));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlanFileNamesOnDisk(benchmark::State& state)
{
    // The paths do not exist: every check asks the file system.
    Files f(int(state.range(0)));
    // This differs from BM_PlanFolderNames in its target and in leaving out the existence
    // callback.
    for (auto _ : state)
        benchmark::DoNotOptimize(PlanNameChanges(f.List, TNameTarget::FileName, f.Settings, f.Names, *CurrentOptions()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SplitPathToFields(benchmark::State& state)
{
    Files f(int(state.range(0)));
    for (auto _ : state)
        for (const TTagList* m : f.List) benchmark::DoNotOptimize(SplitPathToFields(PendingPathOf(*m), f.Settings));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Each benchmark runs with 10,000 files and reports in milliseconds, to compare with the 200 ms
// goal.
BENCHMARK(BM_ExpandTemplate)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeFileName)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanFolderNames)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanFileNamesOnDisk)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitPathToFields)->Arg(10000)->Unit(benchmark::kMillisecond);
// No QApplication is made here, unlike in the window benchmarks.
BENCHMARK_MAIN();
