/*
 * Checks the memory and file streams: partial reads that return a count, strict reads that raise,
 * and seeking past the end. It also covers buffered file writes across seeks and blocks larger
 * than the buffer, write errors that surface on write or on flush, and open errors.
 */
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Streams, MemoryStreamReadWriteSeek)
{
    TMemoryStream m;
    m.WriteBytes("hello world");
    EXPECT_EQ(m.Size(), 11);
    m.SetPosition(6);
    char buf[16];
    EXPECT_EQ(m.Read(buf, 16), 5);      // Read returns the count it got
    m.SetPosition(20);                  // past the end: reads nothing, writes extend
    EXPECT_EQ(m.Read(buf, 1), 0);
    EXPECT_EQ(m.Remaining(), 0);
    m.SetSize(4);
    EXPECT_EQ(m.Bytes(), QByteArray("hell"));
    // A position before the start is refused, unlike one past the end.
    EXPECT_THROW(m.Seek(-1, soBeginning), EStreamError);
}

TEST(Streams, ShortReadRaises)
{
    TMemoryStream m(QByteArray("abc"));
    char buf[8];
    EXPECT_THROW(m.ReadBuffer(buf, 4), EReadError);
    m.SetPosition(0);
    // A count from a damaged file larger than what remains is refused before allocating.
    EXPECT_THROW(m.ReadBytes(qint64(1) << 40), EReadError);
    // The refused read left the position at 0, so all three bytes are still read.
    EXPECT_EQ(m.ReadBytes(3), QByteArray("abc"));
}

TEST(Streams, FileStreamBuffersAcrossSeeksAndLargeBlocks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.bin");
    QByteArray big(300000, '\0');
    // Each byte takes its index times 7, so a block read back from the wrong offset gives
    // different bytes.
    for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7);
    {
        TFileStream f(path, fmCreate);
        f.WriteBytes(big.left(10));
        f.WriteBytes(big.mid(10, 200000));   // larger than the buffer
        f.WriteBytes(big.mid(200010));
        f.SetPosition(5);
        f.WriteBytes("XY");                  // overwrite inside what was written
        big[5] = 'X';
        big[6] = 'Y';
        EXPECT_EQ(f.Size(), big.size());
        f.SetPosition(0);
        EXPECT_EQ(f.ReadBytes(big.size()), big);
        f.Close();
    }
    TFileStream r(path, fmOpenRead);
    EXPECT_EQ(r.Size(), big.size());
    r.SetPosition(299990);
    char buf[20];
    // Only 10 bytes remain after offset 299990 of 300000.
    EXPECT_EQ(r.Read(buf, 20), 10);
    r.SetPosition(70000);
    EXPECT_EQ(r.ReadBytes(5), big.mid(70000, 5));
    TMemoryStream m;
    r.SetPosition(0);
    // With a count of 0, CopyFrom copies from the current position to the end and returns the byte
    // count, which is why the position is reset to 0 first.
    EXPECT_EQ(m.CopyFrom(r, 0), big.size());
    EXPECT_EQ(m.Bytes(), big);
}

TEST(Streams, FullDiskWriteRaises)
{
    // /dev/full refuses every write with "no space left".
    TFileStream f("/dev/full", fmOpenWrite);
    QByteArray chunk(100000, 'a');
    // The 100000-byte block raises on WriteBytes itself, while the small write below raises only
    // on Flush.
    EXPECT_THROW(f.WriteBytes(chunk), EWriteError);
    TFileStream g("/dev/full", fmOpenWrite);
    g.WriteBytes("small");   // buffered ...
    EXPECT_THROW(g.Flush(), EWriteError);   // ... and refused when flushed
}

TEST(Streams, OpenErrorsNameTheFile)
{
    QTemporaryDir dir;
    try {
        TFileStream f(dir.filePath("missing"), fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message.contains("missing"));
    }
    EXPECT_THROW(TFileStream(dir.path(), fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(dir.filePath("no/such/dir"), fmCreate), EFCreateError);
}
