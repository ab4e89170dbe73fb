// An MP3 whose ID3v2 tag holds N frames of one kind (identical titles, or user
// texts): reading it into a tag model and saving the model back. The work must
// grow with the bytes of the tag, so the reported complexity should be O(N).
#include "model/convert/id3convert.h"
#include "model/frames/frametable.h"
#include "model/taglist.h"
#include "platform/memini.h"
#include "settings/optionstore.h"
#include "tag/id3/id3controller.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Encodes v into the 4-byte syncsafe form used by the ID3v2 tag header, where each byte carries 7
// bits.
QByteArray SyncSafe(quint32 v)
{
    quint8 b[4];
    EncodeSyncSafe(v, b, 4);
    return QByteArray(reinterpret_cast<char*>(b), 4);
}

// A 2.3 file with `n` frames made by `frame(i)`.
QString MakeFile(const QTemporaryDir& dir, int n, const std::function<QByteArray(int)>& frame)
{
    QByteArray frames;
    for (int i = 0; i < n; ++i) {
        const QByteArray body = frame(i);
        // body starts with the 4-byte frame ID, so the frame size leaves it out. For example,
        // SameTitle's 10-byte body gives a size of 6.
        const quint32 size = quint32(body.size() - 4);
        frames += body.left(4);
        // The frame size is written big-endian as a plain 32-bit value, not syncsafe, as ID3v2.3
        // frame headers store it.
        frames += QByteArray(1, char(size >> 24)) + char(size >> 16) + char(size >> 8) + char(size);
        // Two zero flag bytes complete the 10-byte frame header before the frame data.
        frames += QByteArray(2, '\0') + body.mid(4);
    }
    QFile audio(QString::fromUtf8(ORV_SOURCE_DIR) + "/tests/fixtures/plain.mp3");
    audio.open(QIODevice::ReadOnly);
    const QString path = dir.filePath(QStringLiteral("many%1.mp3").arg(n));
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    // The tag header is "ID3", version 3.0, no flags, then the syncsafe size of all frames. The
    // fixture's audio follows the tag.
    out.write(QByteArray("ID3\x03\x00\x00", 6) + SyncSafe(quint32(frames.size())) + frames + audio.readAll());
    return path;
}

// Frame data: text encoding byte 0, then "Title". Every frame is the same.
QByteArray SameTitle(int) { return QByteArray("TIT2\0Title", 10); }
// Each user text gets a distinct description KEY<i>, ended by a zero byte before the value.
QByteArray UserText(int i) { return "TXXX" + QByteArray(1, '\0') + "KEY" + QByteArray::number(i) + '\0' + "value"; }

void SetUpModel()
{
    // The frame table loaded from an empty ini and the default options are published before any
    // model reads a file.
    TMemIniFile ini{QString()};
    auto table = std::make_shared<TFrameTable>();
    table->LoadFrameTable(ini);
    SetCurrentFrameTable(table);
    PublishOptions(TOptions());
}

void ReadAndSave(benchmark::State& state, QByteArray (*frame)(int))
{
    SetUpModel();
    QTemporaryDir dir;
    const int n = int(state.range(0));
    const QString source = MakeFile(dir, n, frame);
    const QString path = dir.filePath("work.mp3");
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration works on a fresh copy of the source, since saving changes the file. The
        // copy is outside the timing.
        QFile::remove(path);
        QFile::copy(source, path);
        state.ResumeTiming();
        TTagList model(path, false, 0, 0);
        model.SetValues(QStringLiteral("TALB"), QStringLiteral("Album"));
        TVkTagID3v2 tag;
        tag.SetFileName(path);
        tag.Open();
        TagListToID3v2(model, tag, model.Values(QStringLiteral("Tag_Style")));
        benchmark::DoNotOptimize(tag.GetFrameCount());
    }
    // With Complexity(), the times for N = 1000, 2000, 4000, 8000 and 16000 (multiplier 2) are
    // fitted against N.
    state.SetComplexityN(n);
}

void BM_IdenticalFrames(benchmark::State& state) { ReadAndSave(state, SameTitle); }
void BM_UserTextFrames(benchmark::State& state) { ReadAndSave(state, UserText); }

BENCHMARK(BM_IdenticalFrames)->RangeMultiplier(2)->Range(1000, 16000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserTextFrames)->RangeMultiplier(2)->Range(1000, 16000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
