// The reader on damaged files: mutated copies of real and built files must load
// or fail with an error, never crash, hang or read out of bounds. Seeds are
// fixed so that a failure repeats; files that once broke the reader are kept
// as cases below.
#include "atombuilder.h"
#include "mp4fixture.h"

#include "platform/exceptions.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

// Loads in every mode; true when no mode raised.
bool LoadAllModes(const QString& path)
{
    bool clean = true;
    for (int mode : {0, 1, 2}) {
        try {
            LoadMp4(path, mode, mode != 1);
        } catch (const Exception&) {
            clean = false;
        }
    }
    return clean;
}

QByteArray Mutate(QByteArray b, std::mt19937& rng)
{
    static const quint32 words[] = {0, 1, 2, 7, 8, 9, 16, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF8};
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits && !b.isEmpty(); ++e) {
        const int at = int(rng() % quint32(b.size()));
        switch (rng() % 4) {
        case 0:
            b[at] = char(rng());
            break;
        case 1: {
            // Sizes and counts are big-endian words: set one to an edge value.
            const QByteArray w = Be32(words[rng() % std::size(words)]);
            b.replace(at, qMin<int>(4, int(b.size() - at)), w.left(b.size() - at));
            break;
        }
        case 2:
            b.truncate(at);
            break;
        default:
            b[at] = char(b[at] ^ (1 << (rng() % 8)));
        }
    }
    return b;
}

QByteArray RichMovie()
{
    TMovieSpec m;
    const QByteArray a = ChapterSample("One"), c = ChapterSample("Two");
    m.Media = a + c;
    TTrackSpec audio;
    audio.SampleSizes = {10, 20};
    audio.ChunkOffsets = {MediaStart};
    audio.Stts = {{2, 1024}};
    audio.Stsc = {{1, 2}};
    audio.ChapterRef = 2;
    TTrackSpec text;
    text.Handler = "text";
    text.TrackId = 2;
    text.Timescale = 1000;
    text.SampleSizes = {quint32(a.size()), quint32(c.size())};
    text.ChunkOffsets = {MediaStart};
    text.Stsc = {{1, 2}};
    text.Stts = {{1, 1000}, {1, 2000}};
    TTrackSpec video;
    video.Handler = "vide";
    video.TrackId = 3;
    video.Width = 32;
    video.Height = 16;
    video.SampleSizes = {5, 5};
    video.ChunkOffsets = {MediaStart, MediaStart};
    video.Stsc = {{1, 1}};
    m.Tracks = {audio, text, video};
    const QByteArray chpl = Atom("chpl", QByteArray(1, 1) + QByteArray(4, 0) + Be32(1) + Be64(10000) + "\x02" "ab");
    const QByteArray tags = Atom("tags", Atom("meta", Be32(1) + "\x80" + Be16(5) + "title" + Be16(0) + Be32(2) + "NT"));
    m.Udta = Udta(Item("trkn", 0, Be16(0) + Be16(1) + Be16(2) + Be16(0)) + Item("\xA9nam", 1, "T")
                      + Atom("----", FullAtom("mean", 0, "m") + FullAtom("name", 0, "n") + DataAtom(1, "v"))
                      + Atom("covr", DataAtom(14, ReadAll(FixturePath("cover.png")))),
                  chpl + tags);
    return Movie(m);
}

TEST(Mp4Fuzz, MutatedFilesLoadOrFailCleanly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("fuzz.m4a");
    const QList<QByteArray> seeds = {ReadAll(FixturePath("tagged.m4a")), RichMovie()};
    std::mt19937 rng(20261212);
    int failures = 0, runs = 0;
    for (const QByteArray& seed : seeds) {
        for (int i = 0; i < 1500; ++i, ++runs) {
            WriteAll(path, Mutate(seed, rng));
            if (!LoadAllModes(path)) ++failures;
        }
    }
    // Most mutations hit media bytes or values; some must be refused.
    EXPECT_GT(failures, 0);
    EXPECT_LT(failures, runs);
}

// Files that once broke the reader.
TEST(Mp4Fuzz, KeptCases)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("case.m4a");
    const QByteArray cases[] = {
        // "moov" whose only child claims 0xFFFFFFF8 bytes.
        Atom("moov", Be32(0xFFFFFFF8) + QByteArray("trak") + QByteArray(16, 0)),
        // A 64-bit size of 2^64 - 1 at the top level.
        Be32(1) + QByteArray("moov") + Be64(~0ull) + Atom("udta"),
        // A 64-bit size below 16.
        Be32(1) + QByteArray("moov") + Be64(9) + Atom("udta"),
        // Size 0 inside an atom: cut to the parent.
        Atom("moov", Be32(0) + QByteArray("udta") + QByteArray(8, 0)) + Atom("free", QByteArray(40, 0)),
        // Chapter counts, table counts and Nero counts far beyond their atoms.
        Atom("moov", Atom("udta", Atom("chpl", QByteArray(5, 0) + Be32(0x7FFFFFFF) + QByteArray(2, 0))
                                      + Atom("tags", Atom("meta", Be32(0xFFFFFFFF) + QByteArray(13, 0))))),
    };
    for (const QByteArray& c : cases) {
        WriteAll(path, c);
        LoadAllModes(path);
    }
    SUCCEED();
}

} // namespace
