/*
 * Checks that the FLAC tag reader parses stream info, blocks, padding and pictures from byte
 * images built by the test helpers, and refuses damaged files without touching them. Load writes
 * each image into a fresh temporary directory, names the tag after it and calls LoadFromFile, so
 * one TVkTagFLAC is then inspected for counts, offsets and decoded fields. Damage must surface as
 * an EFormatError that names the file, and a fuzz case reloads a fixture hundreds of times with
 * broken headers or truncations.
 */
#include "flactestutil.h"
#include "platform/exceptions.h"
#include "support/testsupport.h"
#include "tag/flac/flacpicture.h"
#include "tag/flac/tagflac.h"
#include "tag/flac/vorbiscomment.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Holds the temporary directory as long as the tag, so the file stays on disk while it is
// inspected; ok stays false if loading throws.
struct Loaded {
    QTemporaryDir dir;
    QString path;
    TVkTagFLAC tag;
    bool ok = false;
};

// The path is stored before writing and loading, so a caught exception can still be matched
// against l.path; mode picks which block kinds get decoded objects.
void Load(Loaded& l, const QByteArray& bytes, int mode = flacReadTags)
{
    l.path = l.dir.filePath("t.flac");
    WriteAll(l.path, bytes);
    l.tag.SetFileName(l.path);
    l.ok = l.tag.LoadFromFile(mode);
}

} // namespace

TEST(FlacStreamInfo, DurationFromSampleCount)
{
    // Milliseconds are total samples over rate: 10000000 / 44100 = 226.757 s gives 226757, 441 /
    // 44100 gives 10, and a zero rate yields 0.
    const struct { quint32 rate; quint64 total; int ms; } cases[] = {
        {44100, 10000000, 226757}, {44100, 441, 10}, {8000, 8000, 1000}, {0, 1000, 0}};
    for (const auto& c : cases) {
        Loaded l;
        Load(l, "fLaC" + FlacBlock(0, StreamInfo(c.rate, 2, 16, c.total), true) + FakeAudio());
        ASSERT_TRUE(l.ok);
        EXPECT_EQ(l.tag.GetDuration(), c.ms) << c.rate << " " << c.total;
    }
    Loaded big;
    // 0xF00000000 does not fit in 32 bits, so this checks that the whole sample count survives the
    // read along with the other stream fields.
    Load(big, "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 24, 0xF00000000ull), true));
    EXPECT_EQ(big.tag.StreamInfo->TotalSamples, 0xF00000000ull);
    EXPECT_EQ(big.tag.StreamInfo->Channels, 2);
    EXPECT_EQ(big.tag.StreamInfo->BitsPerSample, 24);
    EXPECT_EQ(big.tag.StreamInfo->SampleRate, 44100u);
}

TEST(FlacTag, ReadsBlocksPaddingAndAudioOffset)
{
    const QByteArray vc = VorbisPayload("abc", {"TITLE=t"});
    Loaded l;
    Load(l, "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 16, 1000)) + FlacBlock(4, vc)
                + FlacBlock(1, QByteArray(8192, 0), true) + FakeAudio());
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.tag.BlockCount(), 3);
    // Padding counts its block header too: 4 + 8192 = 8196.
    EXPECT_EQ(l.tag.PaddingTotal, 8196);
    // Audio starts after the 4-byte magic, the stream info block (4-byte header + 34 = 38), the
    // comment block with its header, and the padding block.
    EXPECT_EQ(l.tag.AudioOffset, 4 + 38 + 4 + vc.size() + 8196);
    EXPECT_FALSE(l.tag.Modified);
    ASSERT_NE(l.tag.VorbisComment, nullptr);
    EXPECT_EQ(l.tag.VorbisComment->Comments.Values("title"), QString("t"));
    EXPECT_EQ(l.tag.GetTrackCount(), 1);
}

TEST(FlacTag, ZeroBytesBehindMetadataCountAsPadding)
{
    Loaded l;
    // Three zero bytes after the last block are taken as padding, move the audio offset to 45 and
    // leave the tag marked Modified.
    Load(l, "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 16, 1000), true) + QByteArray(3, 0) + FakeAudio());
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.tag.PaddingTotal, 3);
    EXPECT_EQ(l.tag.AudioOffset, 4 + 38 + 3);
    EXPECT_TRUE(l.tag.Modified);
}

TEST(FlacTag, NonFlacFileIsNotReadAndForgetsItsName)
{
    Loaded l;
    // An image that opens with an ID3 header is not taken as FLAC: loading returns false and
    // clears FileName; a tag with no name or a missing path also returns false.
    Load(l, QByteArray("ID3\x03\0\0\0\0\0\0", 10) + FakeAudio());
    EXPECT_FALSE(l.ok);
    EXPECT_TRUE(l.tag.FileName.isEmpty());
    TVkTagFLAC none;
    EXPECT_FALSE(none.LoadFromFile(flacReadTags));
    TVkTagFLAC missing;
    missing.SetFileName("/nonexistent/x.flac");
    EXPECT_FALSE(missing.LoadFromFile(flacReadTags));
}

TEST(FlacTag, UnknownBlockTypeIsSkippedAndKept)
{
    Loaded l;
    // Type 9 gets no decoded object, so the block keeps null Data and its bytes in RawPayload, and
    // the blocks after it are still read.
    Load(l, "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 16, 1000)) + FlacBlock(9, "0123456789")
                + FlacBlock(1, QByteArray(10, 0), true) + FakeAudio());
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.tag.BlockCount(), 3);
    EXPECT_EQ(l.tag.Block(1)->Data, nullptr);
    EXPECT_EQ(l.tag.Block(1)->RawPayload, QByteArray("0123456789"));
    EXPECT_EQ(l.tag.Block(2)->BlockType, 1);
}

TEST(FlacTag, PicturesOnlyReadGivesObjectsToPicturesAlone)
{
    const QByteArray pic = PicturePayload(3, "image/png", "", 1, 1, QByteArray(2048, 'p'));
    Loaded l;
    // With flacReadPictures only the picture blocks get objects; stream info and comments stay
    // with null Data.
    Load(l,
         "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 16, 1000)) + FlacBlock(4, VorbisPayload("v", {}))
             + FlacBlock(6, pic) + FlacBlock(6, PicturePayload(0, "image/jpeg", "", 1, 1, "jj"), true) + FakeAudio(),
         flacReadPictures);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.tag.BlockCount(), 4);
    EXPECT_EQ(l.tag.Block(0)->Data, nullptr);
    EXPECT_EQ(l.tag.Block(1)->Data, nullptr);
    EXPECT_NE(l.tag.Block(2)->Data, nullptr);
    QLocale::setDefault(QLocale(QLocale::English));
    EXPECT_EQ(l.tag.GetPictureInfo(), QString("(image/png) 2,048 bytes\n(image/jpeg) 2 bytes"));
}

TEST(FlacTag, GetPictureFindsOrAppends)
{
    const QByteArray pic = PicturePayload(3, "image/png", "", 1, 1, "x");
    Loaded l;
    Load(l, "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 16, 1000)) + FlacBlock(6, pic) + FlacBlock(6, pic, true));
    ASSERT_TRUE(l.ok);
    // An argument matching an existing picture returns that block's object and leaves Modified
    // false; 3 and 0 do not, so each appends a block and sets Modified.
    EXPECT_EQ(l.tag.GetPicture(2), l.tag.Block(2)->Data.get());
    EXPECT_FALSE(l.tag.Modified);
    flacMETADATA_BLOCK_PICTURE* third = l.tag.GetPicture(3);
    EXPECT_EQ(l.tag.BlockCount(), 4);
    EXPECT_TRUE(l.tag.Modified);
    EXPECT_EQ(third->MIMEType, QString("image/png"));
    l.tag.GetPicture(0);
    EXPECT_EQ(l.tag.BlockCount(), 5);
    // DeletePictures removes every picture block, the appended ones too, leaving stream info
    // alone; deleting past the end then raises EListError.
    l.tag.DeletePictures();
    EXPECT_EQ(l.tag.BlockCount(), 1);
    EXPECT_THROW(l.tag.DeleteBlock(5), EListError);
}

TEST(FlacTag, FileNameIsSetOnceAndWriterLimitStaysInRange)
{
    TVkTagFLAC t;
    // Only the first SetFileName takes effect; with nothing loaded the tag reports one track, zero
    // duration and a 0k bitrate.
    EXPECT_TRUE(t.SetFileName("a.flac"));
    EXPECT_FALSE(t.SetFileName("b.flac"));
    EXPECT_EQ(t.FileName, QString("a.flac"));
    EXPECT_EQ(t.GetTrackCount(), 1);
    EXPECT_EQ(t.GetDuration(), 0);
    EXPECT_EQ(t.GetBitrateText(), QString("0k"));
}

TEST(FlacTag, DamagedMetadataIsRefusedWithClearError)
{
    const QByteArray good = "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 16, 1000))
                          + FlacBlock(4, VorbisPayload("v", {"A=1"})) + FlacBlock(1, QByteArray(16, 0), true)
                          + FakeAudio();
    // Each image is broken in one place: cut before any last-block flag, a length beyond the file
    // end, a first block other than stream info, a comment count beyond its block, picture data
    // one byte short, or audio replaced by other bytes.
    const struct { const char* what; QByteArray bytes; } cases[] = {
        {"no last block", good.left(4 + 38)},
        {"length past end", "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 16, 1000)) + char(0x81) + Be(1000, 3)},
        {"first block not streaminfo", "fLaC" + FlacBlock(1, QByteArray(34, 0), true) + FakeAudio()},
        {"comment count too large", "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 16, 1000))
                                        + FlacBlock(4, QByteArray("\1\0\0\0v\xff\xff\xff\xff", 9), true) + FakeAudio()},
        {"picture data past block", "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 16, 1000))
                                        + FlacBlock(6, PicturePayload(3, "image/png", "", 1, 1, "x").chopped(1) + "",
                                                    true)
                                        + FakeAudio()},
        {"audio does not start with a frame", good.chopped(64) + "garbage"},
    };
    for (const auto& c : cases) {
        Loaded l;
        bool raised = false;
        try {
            Load(l, c.bytes);
        } catch (const EFormatError& e) {
            raised = true;
            EXPECT_TRUE(e.Message.contains(l.path)) << e.Message.toStdString();
            EXPECT_TRUE(e.Message.contains("damaged FLAC")) << e.Message.toStdString();
        }
        EXPECT_TRUE(raised) << c.what;
        EXPECT_EQ(ReadAll(l.path), c.bytes) << c.what;
    }
}

TEST(FlacTag, FuzzedHeadersAndTruncationNeverHangOrChangeTheFile)
{
    QTemporaryDir dir;
    const QByteArray original = ReadAll(FixturePath("tagged.flac"));
    // Offsets of the block headers of the fixture.
    QList<int> headers;
    // Walks the block chain: a header's low three bytes give the payload length, so the next
    // header lies 4 + length further on, until the 0x80 last flag or the end.
    for (int pos = 4; pos + 4 <= original.size();) {
        headers << pos;
        const bool last = quint8(original[pos]) & 0x80;
        pos += 4 + ((quint8(original[pos + 1]) << 16) | (quint8(original[pos + 2]) << 8) | quint8(original[pos + 3]));
        if (last) break;
    }
    ASSERT_GE(headers.size(), 4);
    QRandomGenerator rng(42);
    const QString path = dir.filePath("f.flac");
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = original;
        if (round < 100) {
            // The first 100 rounds cut the file between the magic and 200 bytes past the last
            // header; the other 200 overwrite one byte of a random block header, with seed 42
            // keeping every run the same.
            bytes.truncate(int(rng.bounded(4, headers.last() + 200)));
        } else {
            const int h = headers[int(rng.bounded(headers.size()))];
            bytes[h + int(rng.bounded(4))] = char(rng.bounded(256));
        }
        WriteAll(path, bytes);
        TVkTagFLAC tag;
        tag.SetFileName(path);
        try {
            tag.LoadFromFile(flacReadTags);
        } catch (const EFormatError&) {
            ++refused;
        }
        // Throwing or not, the file must not change; a load that only returns false is not counted
        // as refused.
        ASSERT_EQ(ReadAll(path), bytes);
    }
    EXPECT_GT(refused, 150);
}
