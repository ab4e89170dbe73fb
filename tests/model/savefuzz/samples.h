#pragma once
// Sample files for save tests: valid variants of each format built from the
// fixtures, seeded damages to their tag areas, and independent readers of where
// their audio lies, to tell whether a save kept the audio byte for byte.
#include "model/savefuzz/samplebytes.h"

#include <QList>
#include <QString>

enum class TFormat { Mp3, Flac, Mp4 };

struct TSample {
    QString Name;   // the base variant and every damage applied, for messages
    TFormat Format = TFormat::Mp3;
    QByteArray Bytes;
    QByteArray Audio{};   // MP3 and FLAC: the audio of the undamaged file, which no save may lose
    bool Damaged = false; // a damage was applied (a save may then drop what it cannot read)
};

QString FormatName(TFormat format);
QString FormatSuffix(TFormat format);

// Valid files of each kind and layout (tag versions, padding, trailing tags,
// extra blocks and atoms, media before or after the movie atom, ...).
QList<TSample> BaseSamples(TFormat format);
// More valid files, made by other programs (the long runs add them). Their
// Audio is taken from their layout.
void AddBaseSamples(const QList<TSample>& samples);

// The damages a format's tag area can get; `kind` is 0 .. DamageKinds()-1.
// Each damage is meant to be plausible for a broken file: a wrong size, a
// truncated or duplicated frame, odd flags, a tag bigger than the file.
int DamageKinds(TFormat format);
QString DamageName(TFormat format, int kind);
void ApplyDamage(TSample& sample, int kind, TRandom& random);

// Compares the audio of a file before and after a save, as the file's own
// layout tells where it lies: MP3 the bytes behind the ID3v2 area (an ID3v1
// tag aside), FLAC the frames behind the metadata blocks, MP4 every media
// data atom and, for every track, the bytes each chunk offset points at.
// Empty when the audio is the same; otherwise what differs.
// `audio` is the sample's Audio: where a damage has made the layout say that
// there is none, that must still be in the saved file.
QString CompareAudio(TFormat format, const QByteArray& before, const QByteArray& after, const QByteArray& audio);
// The audio of a valid file, as CompareAudio finds it.
QByteArray AudioOf(TFormat format, const QByteArray& file);

// Pieces for the MP3 samples, also used to make regression cases.
struct TId3Frame {
    QByteArray Id;
    QByteArray Payload;
    quint16 Flags = 0;
};
QByteArray Id3Tag(int major, const QList<TId3Frame>& frames, int padding, quint8 flags = 0);
QByteArray Id3TextFrame(int major, const QString& text);
QByteArray Mp3Audio();   // the frames of the plain fixture (a Xing frame first)
QByteArray Id3v1Tag(const QByteArray& title);
