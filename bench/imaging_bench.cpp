// The picture dialog's work per change: encoding a working picture as JPEG at
// quality 50 and as PNG at levels 9 and 0 (every slider, resize or format
// change re-encodes, off the window's thread), and the automatic crop of a
// large picture shown reduced (on the window's thread at every crop-slider
// step, so it must stay within a few milliseconds).
#include "model/imaging/autocrop.h"
#include "model/imaging/pictureencoder.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

QImage photo(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) line[x] = qRgb((x * 3 + y) & 255, (x ^ y) & 255, (x + y * 5) & 255);
    }
    return image;
}

void BM_EncodeJpeg50(benchmark::State& state)
{
    const QImage image = photo(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(EncodePicture(image, {TPictureFormat::Jpeg, 50, 0}));
}
BENCHMARK(BM_EncodeJpeg50)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_EncodePng(benchmark::State& state)
{
    const QImage image = photo(1000);
    const int level = int(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(EncodePicture(image, {TPictureFormat::Png, 0, level}));
}
BENCHMARK(BM_EncodePng)->Arg(9)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_AutoCrop4000ShownAt400(benchmark::State& state)
{
    QImage image(4000, 4000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(QRect(400, 300, 3200, 3300), QColor(30, 40, 50));
    const TTrimRect preview{1, 1, 401, 401};
    for (auto _ : state) benchmark::DoNotOptimize(AutoCropFrame(image, preview, preview, 10.0, {}));
}
BENCHMARK(BM_AutoCrop4000ShownAt400)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
