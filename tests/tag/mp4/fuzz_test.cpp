// The reader and writer on damaged files: mutated copies of real and built
// files must load or fail with an error, never crash, hang or read out of
// bounds (the sanitizer build runs these too); reading never changes a file,
// and saving what was read gives a file that reads back the same. Seeds are
// fixed so that a failure repeats; files that once broke the reader are kept
// as cases below.
#include "atombuilder.h"
#include "mp4fixture.h"

#include "platform/exceptions.h"
#include "support/testsupport.h"
#include "tag/mp4/mp4writer.h"
#include "tag/mp4/writerlimit.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

// Loads in every mode; true when no mode raised. Reading leaves the file as it was.
bool LoadAllModes(const QString& path)
{
    const QByteArray before = ReadAll(path);
    bool clean = true;
    for (int mode : {0, 1, 2}) {
        try {
            LoadMp4(path, mode, mode != 1);
        } catch (const Exception&) {
            clean = false;
        }
    }
    EXPECT_EQ(ReadAll(path), before) << "reading changed the file";
    return clean;
}

// What a save takes from a file and writes back: the tag lines and the cover
// pictures, as the load before a save reads them. Lines without a value hold
// nothing and are not written; the pictures' own lines are left to the
// picture comparison; the chapters are compared in the order the writer puts
// them (by time, from 0). The lines are compared in sorted order: items the
// writer carries over whole, and the covers, go behind the others.
struct TSaved {
    std::vector<std::string> Tags;
    std::vector<std::string> Pictures;   // hex of each picture's bytes
};

TSaved ReadForSave(const QString& path)
{
    auto tag = LoadMp4(path, 1, true);
    tag->Chapters.SetText(tag->Tags.Values(QStringLiteral("chpl")));
    TMP4FileWriteThread(tag.get()).SortChapterList();
    TSaved s;
    for (int i = 0; i < tag->Tags.Count(); ++i) {
        const QString name = tag->Tags.Names(i);
        if (name == QLatin1String("covr") || tag->Tags.ValueFromIndex(i).isEmpty()) continue;
        const QString line = name == QLatin1String("chpl") ? name + "=" + tag->Chapters.Text() : tag->Tags[i];
        s.Tags.push_back(line.toStdString());
    }
    std::sort(s.Tags.begin(), s.Tags.end());
    for (int i = 0; i < tag->PictureCount(); ++i)
        s.Pictures.push_back(tag->GetPicture(i)->Data.Bytes().toHex().toStdString());
    return s;
}

// Saves the file unchanged, as a save without edits would, on a writer thread
// of its own, and waits for it.
void SaveAsRead(const QString& path)
{
    auto tag = LoadMp4(path, 1, true);
    TMP4FileWriteThread writer(tag.get(), nullptr, 1);
    RaiseMP4WriterCount();
    writer.Start();
    writer.WaitFor();
}

// A file that loads is saved as it was read; the saved file (or the file
// left alone when the save was refused) reads back the same. True when the
// save wrote the file.
bool ExpectRoundTrip(const QString& path, const char* label)
{
    TSaved before;
    try {
        before = ReadForSave(path);
    } catch (const Exception&) {
        return false;   // refused on reading: nothing to save
    }
    const QByteArray bytes = ReadAll(path);
    SaveAsRead(path);
    const bool written = ReadAll(path) != bytes;
    try {
        const TSaved after = ReadForSave(path);
        EXPECT_EQ(after.Tags, before.Tags) << label;
        EXPECT_EQ(after.Pictures, before.Pictures) << label;
    } catch (const Exception& e) {
        ADD_FAILURE() << label << ": the saved file cannot be read: " << e.Message.toStdString();
    }
    return written;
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
    int failures = 0, runs = 0, saved = 0;
    for (const QByteArray& seed : seeds) {
        for (int i = 0; i < 1500; ++i, ++runs) {
            WriteAll(path, Mutate(seed, rng));
            if (!LoadAllModes(path)) ++failures;
            // Every fifth file is also saved as it was read.
            if (i % 5 == 0) saved += ExpectRoundTrip(path, qPrintable(QStringLiteral("mutation %1").arg(runs)));
        }
    }
    // A good share of the damaged files is saved, so the round trip is tried
    // for real (the others are refused on reading or by the writer).
    EXPECT_GT(saved, runs / 5 / 3);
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
    int n = 0;
    for (const QByteArray& c : cases) {
        WriteAll(path, c);
        LoadAllModes(path);
        ExpectRoundTrip(path, qPrintable(QStringLiteral("case %1").arg(n++)));
    }
}

} // namespace
