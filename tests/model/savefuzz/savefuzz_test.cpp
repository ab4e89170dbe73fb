// Saving valid, unusual and damaged files through the model as a user does:
// every save either is refused with the file left byte for byte as it was, or
// succeeds with the audio unchanged, the new value readable by mutagen and
// nothing left beside the file. The cases are seeded, so every run makes the
// same files; fuzz/writefuzz runs the same cases with random seeds for long.
#include "model/savefuzz/savecase.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SaveDamagedFiles : public ::testing::Test {
protected:
    TSaveRunner runner;
    QTemporaryDir root;
    QList<TSaveOutcome> outcomes;
    int saved = 0;

    void run(const TSaveCase& c)
    {
        const QString dir = root.filePath(QString::number(outcomes.size()));
        QDir().mkpath(dir);
        outcomes.append(runner.Run(c, dir));
        saved += outcomes.last().Saved;
    }
    void expectNoFaults()
    {
        CheckWithMutagen(outcomes);
        // ORV_KEEP_SAVES=1 keeps the saved files to look at.
        root.setAutoRemove(!qEnvironmentVariableIsSet("ORV_KEEP_SAVES"));
        for (const TSaveOutcome& o : outcomes)
            EXPECT_TRUE(o.Fault.isEmpty()) << qPrintable(o.Name) << ": " << qPrintable(o.Fault) << " (" << qPrintable(o.Path) << ")";
    }
};

const TFormat kFormats[] = {TFormat::Mp3, TFormat::Flac, TFormat::Mp4};

} // namespace

TEST_F(SaveDamagedFiles, EveryLayoutTakesEveryEdit)
{
    for (TFormat format : kFormats) {
        const QList<TSample> bases = BaseSamples(format);
        const int edits = int(EditsFor(format).size());
        for (int b = 0; b < bases.size(); ++b)
            for (int e = 0; e < edits; ++e) run(MakeCaseFrom(bases[b], quint32(b * 31 + e), -2, e));
    }
    // Undamaged files all save; only a FLAC file without a Vorbis comment
    // block takes no tag edit (its pictures it does).
    for (const TSaveOutcome& o : outcomes) {
        const bool noComments = o.Name.contains(QLatin1String("no comment")) && (o.Edit == TEdit::Title || o.Edit == TEdit::LongComment);
        EXPECT_EQ(o.Saved, !noComments) << qPrintable(o.Name);
    }
    expectNoFaults();
}

TEST_F(SaveDamagedFiles, EveryDamageIsRefusedOrSavedWithoutLosingAudio)
{
    for (TFormat format : kFormats)
        for (int kind = 0; kind < DamageKinds(format); ++kind)
            for (quint32 seed : {1u, 2u, 3u}) run(MakeCase(format, seed * 1000 + quint32(kind), kind, int(seed + kind)));
    // Some damages are harmless: a good share of the files saves.
    EXPECT_GT(saved, outcomes.size() / 4);
    expectNoFaults();
}

TEST_F(SaveDamagedFiles, SeededDamageMixes)
{
    for (TFormat format : kFormats)
        for (quint32 seed = 1; seed <= 20; ++seed) run(MakeCase(format, seed));
    expectNoFaults();
}

TEST_F(SaveDamagedFiles, FullDiskAndReadOnlyFilesAreRefusedAndLeftAlone)
{
    for (TFormat format : kFormats) {
        // A comment longer than any padding makes the file grow: with room for
        // only part of it the new file cannot be written.
        TSaveCase full = MakeCaseFrom(BaseSamples(format).first(), 7, -2, int(EditsFor(format).indexOf(TEdit::LongComment)));
        full.Value = QString(30000, QChar(u'x'));
        full.SizeLimit = full.Sample.Bytes.size() + 4096;
        run(full);
        EXPECT_FALSE(outcomes.last().Saved) << qPrintable(full.Sample.Name);

        TSaveCase readOnly = MakeCaseFrom(BaseSamples(format).first(), 8, -2, 0);
        readOnly.ReadOnly = true;
        run(readOnly);
        EXPECT_FALSE(outcomes.last().Saved) << qPrintable(readOnly.Sample.Name);
    }
    expectNoFaults();
}

// Damages that once made a save lose audio or write a broken file; each is
// now refused and the file stays as it was.
TEST_F(SaveDamagedFiles, DamagesThatBrokeSavesAreRefused)
{
    const auto withByte = [](QByteArray bytes, qint64 at, const QByteArray& expect, const QByteArray& put) {
        EXPECT_EQ(bytes.mid(at, expect.size()), expect);
        bytes.replace(at, put.size(), put);
        return bytes;
    };
    const QByteArray mp3 = Id3Tag(3, {{"TIT2", Id3TextFrame(3, QStringLiteral("t"))}}, 64) + Mp3Audio();
    const QByteArray flac = ReadAll(FixturePath(QStringLiteral("tagged.flac")));
    const QByteArray m4a = ReadAll(FixturePath(QStringLiteral("tagged.m4a")));
    const struct {
        const char* name;
        TFormat format;
        QByteArray bytes;
        TEdit edit;
    } rows[] = {
        // Removing a tag said to be larger than the file took the audio with it.
        {"ID3v2 size past the end, tag removed", TFormat::Mp3, withByte(mp3, 6, SyncSafe(64 + 12), SyncSafe(1 << 20)), TEdit::RemoveId3v2},
        {"ID3v2 size past the end, tag grown", TFormat::Mp3, withByte(mp3, 6, SyncSafe(64 + 12), SyncSafe(1 << 20)), TEdit::LongComment},
        // Without a last-block flag the audio frames were read as a block of
        // type 127 and written back as metadata.
        {"FLAC last-block flag missing", TFormat::Flac, withByte(flac, 466, "\x81", "\x01"), TEdit::Title},
        {"FLAC block of type 127", TFormat::Flac,
         withByte(flac, 466, "\x81", "\x01").insert(466 + 4 + 7834, QByteArray("\xFF\0\0\x10", 4) + QByteArray(16, '\x55')), TEdit::Title},
        // A second stream information block was written back for other readers to choke on.
        {"FLAC second stream information block", TFormat::Flac, withByte(flac, 42, "\x03", QByteArray(1, '\0')), TEdit::Title},
        // Items and user data whose sizes say "to the end" or run past their
        // parent were copied whole into the new movie atom, corrupting it.
        {"MP4 item of size 0", TFormat::Mp4, withByte(m4a, 827, QByteArray("\0\0\0\x26\xA9" "ART", 8), QByteArray("\0\0\0\0xART", 8)), TEdit::RemovePictures},
        {"MP4 known item of size 0", TFormat::Mp4, withByte(m4a, 827, QByteArray("\0\0\0\x26", 4), QByteArray(4, '\0')), TEdit::Title},
        {"MP4 item past the item list", TFormat::Mp4, withByte(m4a, 827, QByteArray("\0\0\0\x26\xA9" "ART", 8), QByteArray("\0\0\x10\0xART", 8)), TEdit::Title},
        {"MP4 user data cut short", TFormat::Mp4, withByte(m4a, 729, QByteArray("\0\0\x06\x96udta", 8), QByteArray("\0\0\0\x64", 4)), TEdit::Title},
    };
    for (const auto& row : rows) {
        TSaveCase c;
        c.Sample = {QString::fromLatin1(row.name), row.format, row.bytes, row.format == TFormat::Mp3 ? Mp3Audio() : QByteArray()};
        c.Edit = row.edit;
        c.Value = row.edit == TEdit::LongComment ? QString(5000, QChar(u'c')) : QStringLiteral("New");
        run(c);
        EXPECT_FALSE(outcomes.last().Saved) << row.name;
    }
    expectNoFaults();
}
