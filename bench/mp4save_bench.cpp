// Saves N M4A files (load, change the title, write) and reports files per
// second. After the first round every save fits the free space, so it writes
// only the file head in place.
#include "tag/mp4/tagmp4.h"
#include "tag/mp4/writerlimit.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QStringList MakeFiles(const QTemporaryDir& dir, int n)
{
    const QString fixture = QString::fromUtf8(ORV_SOURCE_DIR) + "/tests/fixtures/tagged.m4a";
    QStringList files;
    for (int i = 0; i < n; ++i) {
        const QString dst = dir.filePath(QStringLiteral("f%1.m4a").arg(i));
        QFile::copy(fixture, dst);
        QFile::setPermissions(dst, QFile::ReadOwner | QFile::WriteOwner);
        files.append(dst);
    }
    return files;
}

void BM_SaveM4AFiles(benchmark::State& state)
{
    QTemporaryDir dir;
    const QStringList files = MakeFiles(dir, int(state.range(0)));
    SetMP4WriterLimit(3);
    int round = 0;
    std::vector<std::unique_ptr<TVkTagMP4>> tags;
    for (auto _ : state) {
        tags.clear();
        for (const QString& f : files) {
            auto tag = std::make_unique<TVkTagMP4>();
            tag->SetFileName(f);
            tag->LoadFromFile(0, true);
            tag->SetValues(QStringLiteral("\u00A9nam"), QStringLiteral("Title %1").arg(round % 10));
            tag->Save(nullptr, 1);
            tags.push_back(std::move(tag));
        }
        WaitForMP4Writers(60000);
        ++round;
    }
    state.counters["files_per_second"] =
        benchmark::Counter(double(files.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_SaveM4AFiles)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
