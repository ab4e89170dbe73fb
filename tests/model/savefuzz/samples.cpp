/*
 * Routes the format-neutral sample functions to per-format functions, and keeps a process-wide
 * list of extra base samples. Every function switches on TFormat, and a value outside the enum
 * falls through to an empty or zero result. BaseSamples returns the built-in samples of a format
 * followed by any extras added for it. ApplyDamage changes the bytes, then records the damage in
 * the sample's name and marks the sample damaged.
 */
#include "model/savefuzz/samples.h"

QList<TSample> Mp3BaseSamples();
QList<TSample> FlacBaseSamples();
QList<TSample> Mp4BaseSamples();
int Mp3DamageKinds();
int FlacDamageKinds();
int Mp4DamageKinds();
QString Mp3DamageName(int kind);
QString FlacDamageName(int kind);
QString Mp4DamageName(int kind);
void ApplyMp3Damage(TSample& sample, int kind, TRandom& random);
void ApplyFlacDamage(TSample& sample, int kind, TRandom& random);
void ApplyMp4Damage(TSample& sample, int kind, TRandom& random);
QString CompareMp3Audio(const QByteArray& before, const QByteArray& after, const QByteArray& audio);
QString CompareFlacAudio(const QByteArray& before, const QByteArray& after, const QByteArray& audio);
QByteArray Mp3AudioOf(const QByteArray& file);
QByteArray FlacAudioOf(const QByteArray& file);

namespace {
QList<TSample>& Extra()
{
    // A function-local static, created on first use, that lives for the whole process; samples
    // added once stay in every later BaseSamples call.
    static QList<TSample> extra;
    return extra;
}
} // namespace

void AddBaseSamples(const QList<TSample>& samples)
{
    // Each sample is copied, and its Audio is taken from its own bytes as they are now, so a
    // sample added after damage would record the damaged layout's audio.
    for (TSample s : samples) {
        s.Audio = AudioOf(s.Format, s.Bytes);
        Extra().append(s);
    }
}

QByteArray AudioOf(TFormat format, const QByteArray& file)
{
    switch (format) {
    case TFormat::Mp3: return Mp3AudioOf(file);
    case TFormat::Flac: return FlacAudioOf(file);
    // MP4 stores no expected audio: CompareMp4Audio reads the media atoms and chunk offsets of
    // both files itself and takes no `audio`.
    case TFormat::Mp4: return QByteArray();
    }
    return QByteArray();
}
QString CompareMp4Audio(const QByteArray& before, const QByteArray& after);

QString FormatName(TFormat format)
{
    switch (format) {
    case TFormat::Mp3: return QStringLiteral("mp3");
    case TFormat::Flac: return QStringLiteral("flac");
    case TFormat::Mp4: return QStringLiteral("mp4");
    }
    return QString();
}

// Mp4 gives ".m4a"; the others give a dot plus the format name, as in ".flac".
QString FormatSuffix(TFormat format) { return format == TFormat::Mp4 ? QStringLiteral(".m4a") : QLatin1Char('.') + FormatName(format); }

QList<TSample> BaseSamples(TFormat format)
{
    QList<TSample> list;
    switch (format) {
    case TFormat::Mp3: list = Mp3BaseSamples(); break;
    case TFormat::Flac: list = FlacBaseSamples(); break;
    case TFormat::Mp4: list = Mp4BaseSamples(); break;
    }
    // Extras follow the built-in samples in the order they were added, so an index drawn from a
    // seed points at the same base as long as no extras come before it.
    for (const TSample& s : Extra())
        if (s.Format == format) list.append(s);
    return list;
}

int DamageKinds(TFormat format)
{
    switch (format) {
    case TFormat::Mp3: return Mp3DamageKinds();
    case TFormat::Flac: return FlacDamageKinds();
    case TFormat::Mp4: return Mp4DamageKinds();
    }
    return 0;
}

QString DamageName(TFormat format, int kind)
{
    switch (format) {
    case TFormat::Mp3: return Mp3DamageName(kind);
    case TFormat::Flac: return FlacDamageName(kind);
    case TFormat::Mp4: return Mp4DamageName(kind);
    }
    return QString();
}

void ApplyDamage(TSample& sample, int kind, TRandom& random)
{
    switch (sample.Format) {
    case TFormat::Mp3: ApplyMp3Damage(sample, kind, random); break;
    case TFormat::Flac: ApplyFlacDamage(sample, kind, random); break;
    case TFormat::Mp4: ApplyMp4Damage(sample, kind, random); break;
    }
    // Each damage appends '+' and its name, so two damages on one base read as base+first+second
    // in test messages.
    sample.Name += QLatin1Char('+') + DamageName(sample.Format, kind);
    sample.Damaged = true;
}

QString CompareAudio(TFormat format, const QByteArray& before, const QByteArray& after, const QByteArray& audio)
{
    switch (format) {
    case TFormat::Mp3: return CompareMp3Audio(before, after, audio);
    case TFormat::Flac: return CompareFlacAudio(before, after, audio);
    case TFormat::Mp4: return CompareMp4Audio(before, after);
    }
    return QString();
}
