// Saves damaged and unusual audio files through the tag model with random
// seeds for as long as asked, and reports every save that lost or changed
// audio, left a corrupt file, reported a failure as success or crashed.
//
//   writefuzz [--minutes M] [--seed S] [--out DIR] [--no-tools] [--case FORMAT:SEED]
//
// Each fault is printed with its case (format, seed, base file, damages,
// edit) and the damaged file is kept in DIR (default ./writefuzz-faults) to
// reproduce it with --case. Besides the samples built in code, files made by
// ffmpeg, flac and metaflac join the bases unless --no-tools.
#include "model/savefuzz/savecase.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Each line is flushed as soon as it is printed, so progress and faults are already out before the
// next case runs.
void Say(const QString& text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Runs a tool and says nothing unless its exit code is not zero; then it prints at most the first
// 200 bytes of the tool's error output. The result is whether the exit code was zero.
bool Make(const QString& program, const QStringList& args)
{
    const ProcessResult r = RunProcess(program, args);
    if (r.exitCode != 0) Say(QStringLiteral("  (%1 failed: %2)").arg(program, QString::fromUtf8(r.err.left(200))));
    return r.exitCode == 0;
}

// Files of each kind as other programs make them.
QList<TSample> ToolSamples(const QString& dir)
{
    QList<TSample> out;
    // Keeps a made file only when it can be read back with some bytes in it, so a tool that exits
    // cleanly but writes nothing adds no sample.
    const auto add = [&](const QString& name, TFormat format, const QString& path) {
        const QByteArray bytes = ReadAll(path);
        if (!bytes.isEmpty()) out.append({name, format, bytes, QByteArray()});
    };
    const QString wav = dir + "/tone.wav", png = FixturePath("cover.png"), jpg = FixturePath("cover.jpg");
    // Every later file is encoded from this two-second stereo tone, so if ffmpeg cannot make it,
    // no samples from other programs are made at all.
    if (!Make("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=2", "-ac", "2", wav}))
        return out;
    const QStringList ff{"-v", "error", "-y"};
    if (Make("ffmpeg", ff + QStringList{"-i", wav, "-c:a", "libmp3lame", "-b:a", "32k", "-write_xing", "1", "-id3v2_version", "3",
                                        "-metadata", "title=Made", "-metadata", "comment=Tool", dir + "/a.mp3"}))
        add("ffmpeg v2.3 xing", TFormat::Mp3, dir + "/a.mp3");
    if (Make("ffmpeg", ff + QStringList{"-i", wav, "-i", png, "-map", "0", "-map", "1", "-c:a", "libmp3lame", "-c:v", "copy",
                                        "-id3v2_version", "4", "-write_id3v1", "1", "-metadata", "title=Made", dir + "/b.mp3"}))
        add("ffmpeg v2.4 picture v1", TFormat::Mp3, dir + "/b.mp3");
    if (Make("ffmpeg", ff + QStringList{"-i", wav, "-c:a", "libmp3lame", "-write_xing", "0", "-id3v2_version", "0", dir + "/c.mp3"}))
        add("ffmpeg no tag no xing", TFormat::Mp3, dir + "/c.mp3");

    if (Make("flac", {"-s", "-f", "--padding=0", "-o", dir + "/a.flac", wav})) add("flac no padding", TFormat::Flac, dir + "/a.flac");
    // The && makes metaflac run only after flac succeeded, and the sample is added only when both
    // steps worked.
    if (Make("flac", {"-s", "-f", "-S", "1s", "--padding=8192", "-o", dir + "/b.flac", wav}) &&
        Make("metaflac", {"--set-tag=TITLE=Made", "--import-picture-from=" + png, dir + "/b.flac"}))
        add("flac seektable picture", TFormat::Flac, dir + "/b.flac");
    // The sheet has two tracks, the second starting at one second, which lies inside the
    // two-second tone.
    WriteAll(dir + "/c.cue", "FILE \"c.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n");
    if (Make("flac", {"-s", "-f", "--padding=100", "-o", dir + "/c.flac", wav}) &&
        Make("metaflac", {"--import-cuesheet-from=" + dir + "/c.cue", "--add-seekpoint=10x", dir + "/c.flac"}))
        add("flac cuesheet block", TFormat::Flac, dir + "/c.flac");

    if (Make("ffmpeg", ff + QStringList{"-i", wav, "-c:a", "aac", "-b:a", "32k", dir + "/a.m4a"}))
        add("ffmpeg moov last", TFormat::Mp4, dir + "/a.m4a");
    if (Make("ffmpeg", ff + QStringList{"-i", wav, "-i", jpg, "-map", "0", "-map", "1", "-c:a", "aac", "-c:v", "copy",
                                        "-disposition:v", "attached_pic", "-movflags", "+faststart", "-metadata", "title=Made",
                                        dir + "/b.m4a"}))
        add("ffmpeg faststart cover", TFormat::Mp4, dir + "/b.m4a");
    if (Make("ffmpeg", ff + QStringList{"-i", wav, "-c:a", "aac", "-movflags", "frag_keyframe+empty_moov", dir + "/c.m4a"}))
        add("ffmpeg fragmented", TFormat::Mp4, dir + "/c.m4a");
    return out;
}

// Maps the format part of --case. Every name other than "flac" or "mp4" gives Mp3, including "mp3"
// and a mistyped name.
TFormat FormatOf(const QString& name)
{
    return name == "flac" ? TFormat::Flac : name == "mp4" ? TFormat::Mp4 : TFormat::Mp3;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the argument after the first occurrence of name. It falls back when the option is
    // absent or is the last argument, so a trailing "--minutes" with no value keeps 10.
    const auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const double minutes = option("--minutes", "10").toDouble();
    // Without --seed, the start is the current time in seconds modulo 1,000,000, so separate runs
    // start at different seeds below one million.
    quint32 seed = option("--seed", QString::number(QDateTime::currentSecsSinceEpoch() % 1000000)).toUInt();
    const QString faultDir = option("--out", "writefuzz-faults");
    const QString single = option("--case", QString());
    QDir().mkpath(faultDir);

    QTemporaryDir work;
    if (!args.contains("--no-tools")) {
        const QList<TSample> tools = ToolSamples(work.path());
        Say(QStringLiteral("%1 files made by other programs join the samples").arg(tools.size()));
        AddBaseSamples(tools);
    }
    TSaveRunner runner;
    QElapsedTimer clock;
    clock.start();
    QMap<QString, int> counts;
    int cases = 0, faults = 0;
    QList<TSaveOutcome> batch;
    QList<TSaveCase> batchCases;
    QList<quint32> batchSeeds;

    // Checks a whole batch: first all outcomes together with mutagen, then each outcome with the
    // tools. It tallies saved against refused, and tallies faults by the first three words of
    // their text. For each fault it keeps the input bytes as the format's name plus the seed, and
    // the file after the save under the same name with "-saved" before the suffix. Then it clears
    // the three lists together and deletes the case folders.
    const auto flush = [&] {
        CheckWithMutagen(batch);
        for (int i = 0; i < batch.size(); ++i) {
            TSaveOutcome& o = batch[i];
            CheckWithTools(o);
            counts[o.Saved ? "saved" : "refused"]++;
            if (o.Fault.isEmpty()) continue;
            ++faults;
            counts["fault: " + o.Fault.section(QLatin1Char(' '), 0, 2)]++;
            const QString kept = QDir(faultDir).filePath(QStringLiteral("%1-%2%3").arg(FormatName(o.Format)).arg(batchSeeds[i]).arg(FormatSuffix(o.Format)));
            WriteAll(kept, batchCases[i].Sample.Bytes);
            const QString result = kept.left(kept.lastIndexOf(QLatin1Char('.'))) + QStringLiteral("-saved") + FormatSuffix(o.Format);
            WriteAll(result, ReadAll(o.Path));
            Say(QStringLiteral("FAULT %1\n      %2\n      input kept as %3, the file after the save as %4").arg(o.Name, o.Fault, kept, result));
        }
        batch.clear();
        batchCases.clear();
        batchSeeds.clear();
        QDir(work.filePath("cases")).removeRecursively();
    };

    // Appends to batch, batchCases and batchSeeds together, so index i in each refers to the same
    // case. Each case gets its own folder, named by the running case count.
    const auto runOne = [&](TFormat format, quint32 s) {
        const TSaveCase c = MakeCase(format, s);
        const QString dir = work.filePath(QStringLiteral("cases/%1").arg(cases));
        QDir().mkpath(dir);
        batch.append(runner.Run(c, dir));
        batchCases.append(c);
        batchSeeds.append(s);
        ++cases;
    };

    // With --case FORMAT:SEED, only that case runs; "flac:42", for example, runs Flac with seed
    // 42. The exit code is 1 if it faulted.
    if (!single.isEmpty()) {
        runOne(FormatOf(single.section(':', 0, 0)), single.section(':', 1).toUInt());
        Say(batch.first().Name + (batch.first().Saved ? " saved" : " refused"));
        flush();
        return faults ? 1 : 0;
    }
    Say(QStringLiteral("starting at seed %1 for %2 minutes").arg(seed).arg(minutes));
    while (clock.elapsed() < qint64(minutes * 60000)) {
        // Seeds rise by one, and the format is seed % 3, so consecutive seeds cycle through
        // TFormat values 0, 1 and 2.
        runOne(TFormat(seed % 3), seed);
        ++seed;
        // The time limit is tested after every case, but outcomes are checked only once 60 have
        // gathered. The partial batch left when time runs out is checked after the loop.
        if (batch.size() >= 60) {
            flush();
            Say(QStringLiteral("%1 cases, %2 faults, next seed %3").arg(cases).arg(faults).arg(seed));
        }
    }
    flush();
    Say(QStringLiteral("%1 cases in %2 s, %3 faults").arg(cases).arg(clock.elapsed() / 1000).arg(faults));
    for (auto it = counts.begin(); it != counts.end(); ++it) Say(QStringLiteral("  %1: %2").arg(it.key()).arg(it.value()));
    // A nonzero exit tells a calling script that at least one fault was found.
    return faults ? 1 : 0;
}
