// Opens and reads N MP3 files (ID3v2 tag and MPEG information) and reports
// files per second.
#include "tag/id3/id3controller.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QStringList MakeFiles(const QTemporaryDir& dir, int n)
{
    const QString fixtures = QString::fromUtf8(ORV_SOURCE_DIR) + "/tests/fixtures/";
    QStringList files;
    for (int i = 0; i < n; ++i) {
        // Odd indexes copy the ID3v2.3 fixture and even ones the v2.4 fixture, so both versions
        // are read in equal shares.
        const QString src = fixtures + (i % 2 ? "id3v23.mp3" : "id3v24_v1.mp3");
        const QString dst = dir.filePath(QStringLiteral("f%1.mp3").arg(i));
        QFile::copy(src, dst);
        files.append(dst);
    }
    return files;
}

void BM_ReadMP3Files(benchmark::State& state)
{
    QTemporaryDir dir;
    const QStringList files = MakeFiles(dir, int(state.range(0)));
    for (auto _ : state) {
        for (const QString& f : files) {
            TVkTagID3v2 tag;
            tag.SetFileName(f);
            tag.Open();
            // Both the frame count and the length are consumed, so the tag and the MPEG
            // information are both read for each file.
            benchmark::DoNotOptimize(tag.GetFrameCount());
            benchmark::DoNotOptimize(tag.FileInfo().LengthInSec());
        }
    }
    // kIsRate divides the total files opened by the elapsed time, giving files per second.
    state.counters["files_per_second"] =
        benchmark::Counter(double(files.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// 200 copies, made once before timing.
BENCHMARK(BM_ReadMP3Files)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
