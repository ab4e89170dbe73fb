// Per-field cost of the stream routines and per-cell cost of the text
// conversions, which tag readers/writers and conversion commands run in bulk.
#include "common/propercase.h"
#include "common/streamroutines.h"
#include "common/widthkana.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// 4096 fields of 4 bytes fill the 16,384-byte buffer exactly, so rewinding to 0 each iteration
// keeps every read inside the buffer.
static void BM_ReadStreamInt(benchmark::State& state)
{
    TMemoryStream m(QByteArray(4096 * 4, '\x01'));
    for (auto _ : state) {
        m.SetPosition(0);
        quint64 sum = 0;
        // The sum is handed to DoNotOptimize so that the reads are not dropped as unused.
        for (int i = 0; i < 4096; ++i) sum += ReadStreamInt(m, 4, true);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_ReadStreamInt);

static void BM_WriteStreamIntToFile(benchmark::State& state)
{
    QTemporaryDir dir;
    // The file is created once. Each iteration rewinds to 0, so the writes overwrite the same
    // 16,384 bytes instead of growing the file.
    TFileStream f(dir.filePath("b.bin"), fmCreate);
    for (auto _ : state) {
        f.SetPosition(0);
        for (int i = 0; i < 4096; ++i) WriteStreamInt(f, quint32(i), 4, false);
    }
    f.Close();
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_WriteStreamIntToFile);

// Text fields of `length` characters, with and without the caller's work objects.
static void BM_ReadStreamText(benchmark::State& state)
{
    const int length = int(state.range(0));
    const bool reuse = state.range(1) != 0;
    TMemoryStream m;
    // Each of the 64 fields is written with the same size and flag arguments (4, false) that the
    // reader passes, so the reads follow the written layout.
    for (int i = 0; i < 64; ++i) WriteStreamText(QString(length, QChar(u'x')), TEncoding::UTF8(), &m, 4, false);
    TMemoryStream work;
    TStringList list;
    for (auto _ : state) {
        m.SetPosition(0);
        for (int i = 0; i < 64; ++i)
            benchmark::DoNotOptimize(ReadStreamText(m, TEncoding::UTF8(), 4, false, reuse ? &work : nullptr,
                                                    reuse ? &list : nullptr));
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
// The pairs are {length, reuse}: 16 characters without and with reuse, and 65,536 characters with
// reuse only.
BENCHMARK(BM_ReadStreamText)->Args({16, 0})->Args({16, 1})->Args({65536, 1});

static QStringList cells()
{
    QStringList out;
    for (int i = 0; i < 10000; ++i)
        out << QString::fromUtf8("ＡＢＣ ｶﾞｷﾞ ひらがな カタカナ the end of the world %1").arg(i);
    return out;
}

static void BM_WidthKana(benchmark::State& state)
{
    const QStringList texts = cells();
    for (auto _ : state) {
        for (const QString& t : texts) {
            benchmark::DoNotOptimize(ToFullWidth(t));
            benchmark::DoNotOptimize(ToHalfWidthKeepKatakana(t));
            benchmark::DoNotOptimize(ToKatakana(t));
        }
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_WidthKana);

static void BM_ProperCase(benchmark::State& state)
{
    const QStringList texts = cells();
    TStringList list;
    // The word list is filled once, outside the timed loop, and the same list is passed to every
    // call.
    list.SetCommaText("in,into,on,of,off,for,at,as,with,up,to,from,and,or,a,an,the,by,aka,USA,UK,NY,NYC,TV,MTV,"
                      "BBC,DVD,CD,BD,I,II,III,IV,V,VI,VII,VIII,IX");
    for (auto _ : state)
        for (const QString& t : texts) benchmark::DoNotOptimize(ProperCaseText(t, &list));
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_ProperCase);

BENCHMARK_MAIN();
