/*
 * Tests reading and writing on TStream: integers of 1 to 8 bytes in either byte order, runs of
 * zeros, and texts with an optional length prefix of N bytes, an encoding, an optional BOM and
 * line breaks written as CR LF. The written helper runs a write into a TMemoryStream and returns
 * its bytes, and FullStream takes only a fixed number of bytes so that short writes can be forced.
 * Reads are checked both for the value and for where the stream position ends, and length prefixes
 * larger than the data must fail before a buffer of that size is reserved.
 */
#include "common/streamroutines.h"
#include "platform/exceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

QByteArray written(const std::function<void(TStream&)>& write)
{
    TMemoryStream m;
    write(m);
    return m.Bytes();
}

// A stream that takes at most `room` more bytes, as a full disk would.
class FullStream : public TMemoryStream {
public:
    explicit FullStream(qint64 room) : FRoom(room) {}
    // Writes only what room is left and returns that smaller count, so callers see a short write.
    qint64 Write(const void* buffer, qint64 count) override
    {
        const qint64 n = qMin(count, FRoom);
        FRoom -= n;
        return TMemoryStream::Write(buffer, n);
    }

private:
    // Bytes still accepted; it falls to 0 and stays there.
    qint64 FRoom;
};

} // namespace

// Every width from 1 to 8 in both byte orders: the bytes written are the low N
// bytes of the value in that order, and reading them back gives those bytes' value.
TEST(StreamRoutines, IntegersOfEveryWidthInBothByteOrders)
{
    const quint64 value = 0x0102030405060708ull;
    const char* bigEndian[] = {"08", "0708", "060708", "05060708", "0405060708", "030405060708",
                               "02030405060708", "0102030405060708"};
    for (int N = 1; N <= 8; ++N) {
        SCOPED_TRACE(N);
        // The value read back is the low N bytes, e.g. 0x060708 for N = 3; a 64-bit shift is
        // undefined in C++, so N = 8 takes the whole value.
        const quint64 low = N == 8 ? value : value & ((quint64(1) << (8 * N)) - 1);
        const QByteArray be = hex(bigEndian[N - 1]);
        QByteArray le = be;
        // The little-endian bytes are the big-endian ones reversed.
        std::reverse(le.begin(), le.end());

        EXPECT_EQ(written([&](TStream& s) { EXPECT_EQ(WriteStreamInt64(s, value, N, true), N); }), be);
        EXPECT_EQ(written([&](TStream& s) { EXPECT_EQ(WriteStreamInt64(s, value, N, false), N); }), le);

        // The trailing "x" shows that reads stop after exactly N bytes.
        TMemoryStream rb(be + "x"), rl(le + "x");
        EXPECT_EQ(ReadStreamInt(rb, N, true), low);
        EXPECT_EQ(ReadStreamInt(rl, N, false), low);
        EXPECT_EQ(rb.Position(), N);
        EXPECT_EQ(rl.Position(), N);
    }
}

TEST(StreamRoutines, ReadIntCases)
{
    struct Case { const char* bytes; int N; bool bigEndian; quint64 value; qint64 position; };
    // 0x010203 is 66051 read big-endian; little-endian the same bytes give 0x030201 = 197121.
    const Case cases[] = {
        {"010203", 3, true, 66051, 3},
        {"010203", 3, false, 197121, 3},
        {"7f", 1, true, 127, 1},
        {"7f", 1, false, 127, 1},
        {"ffffffffffffffff", 8, true, ~quint64(0), 8},
        {"01020304050607", 6, true, 0x010203040506ull, 6},   // widths 5-7 are real values
        {"0605040302", 5, false, 0x0203040506ull, 5},
        {"7f", 4, true, 0, 1},                                 // short read: 0, byte consumed
        {"0102", 0, true, 0, 0},                               // width 0 reads nothing
        {"0102030405060708090a", 9, true, 0, 0},               // no such width
        {"01", -1, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bytes) + " N=" + std::to_string(c.N));
        TMemoryStream m(hex(c.bytes));
        EXPECT_EQ(ReadStreamInt(m, c.N, c.bigEndian), c.value);
        EXPECT_EQ(m.Position(), c.position);
    }
}

TEST(StreamRoutines, WriteIntCases)
{
    // Width 3 keeps the low three bytes and drops 0x12.
    EXPECT_EQ(written([](TStream& s) { WriteStreamInt(s, 0x12345678, 3, true); }), hex("345678"));
    EXPECT_EQ(written([](TStream& s) { WriteStreamInt(s, 0x12345678, 3, false); }), hex("785634"));
    // Widths beyond the value's four bytes pad with zeros on the high side.
    EXPECT_EQ(written([](TStream& s) { WriteStreamInt(s, 0x12345678, 5, true); }), hex("0012345678"));
    EXPECT_EQ(written([](TStream& s) { WriteStreamInt(s, 0x12345678, 8, false); }), hex("7856341200000000"));
    EXPECT_EQ(written([](TStream& s) { WriteStreamInt64(s, 0x0102030405060708ull, 8, false); }),
              hex("0807060504030201"));
    EXPECT_EQ(written([](TStream& s) { WriteStreamInt64(s, 0x0102030405060708ull, 5, true); }),
              hex("0405060708"));
    // Width 0 writes nothing and reports 0.
    EXPECT_EQ(written([](TStream& s) { EXPECT_EQ(WriteStreamInt(s, 7, 0, true), 0); }), QByteArray());
    TMemoryStream m;
    // Widths outside 0 to 8 raise EWriteError before anything is written, so the stream stays
    // empty.
    EXPECT_THROW(WriteStreamInt(m, 1, 9, true), EWriteError);
    EXPECT_THROW(WriteStreamInt64(m, 1, -1, true), EWriteError);
    EXPECT_EQ(m.Size(), 0);
}

TEST(StreamRoutines, ShortWritesRaise)
{
    FullStream a(2);
    // Only two of the four bytes fit, so the write raises.
    EXPECT_THROW(WriteStreamInt(a, 0x01020304, 4, true), EWriteError);
    FullStream b(5);
    // Four prefix bytes plus six text bytes exceed the five bytes of room.
    EXPECT_THROW(WriteStreamText(QStringLiteral("abcdef"), TEncoding::UTF8(), &b, 4, false), EWriteError);
    FullStream c(10);
    // Ten of the eleven zero bytes fit.
    EXPECT_THROW(WriteStreamZeros(c, 11), EWriteError);
}

TEST(StreamRoutines, WriteZeros)
{
    EXPECT_EQ(written([](TStream& s) { EXPECT_EQ(WriteStreamZeros(s, 0), 0); }), QByteArray());
    // A negative count writes nothing but is returned as given.
    EXPECT_EQ(written([](TStream& s) { EXPECT_EQ(WriteStreamZeros(s, -3), -3); }), QByteArray());
    EXPECT_EQ(written([](TStream& s) { EXPECT_EQ(WriteStreamZeros(s, 5000), 5000); }), QByteArray(5000, '\0'));
}

TEST(StreamRoutines, ByteSwap)
{
    const unsigned char b[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(ByteSwap32(b), 0x12345678u);
    EXPECT_EQ(ByteSwap16(b + 2), 0x5678u);
}

TEST(StreamRoutines, WriteTextLayouts)
{
    struct Case { QString text; quint16 N; bool bigEndian; bool bom; const char* bytes; qint32 length; };
    // The prefix holds the text's byte count in N bytes, while the returned length counts the text
    // bytes and a BOM but not the prefix; one final line break is dropped, other breaks become CR
    // LF, and a NUL ends the text.
    const Case cases[] = {
        {"abc", 4, false, false, "03000000616263", 3},
        {"abc", 2, true, false, "0003616263", 3},
        {"abc", 8, true, false, "0000000000000003616263", 3},
        {"abc", 8, false, false, "0300000000000000616263", 3},
        {"abc", 0, true, false, "616263", 3},
        {"abc\r\n", 1, true, false, "03616263", 3},              // final break dropped
        {"abc\n\n", 1, true, false, "056162630d0a", 5},          // one of two kept, as CR LF
        {"a\rb\nc", 1, true, false, "0761" "0d0a" "62" "0d0a" "63", 7},
        {QString("ab") + QChar(0) + "cd", 1, true, false, "026162", 2},   // cut at NUL
        {"a", 0, true, true, "efbbbf61", 4},                      // BOM counts in L
        {"", 4, true, true, "00000000", 0},                       // no BOM for an empty text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " N=" + std::to_string(c.N));
        TMemoryStream m;
        EXPECT_EQ(WriteStreamText(c.text, TEncoding::UTF8(), &m, c.N, c.bigEndian, nullptr, nullptr, c.bom), c.length);
        EXPECT_EQ(m.Bytes().toHex(), QByteArray(c.bytes));
        // With a null stream the call only measures and returns the same length.
        EXPECT_EQ(WriteStreamText(c.text, TEncoding::UTF8(), nullptr, c.N, c.bigEndian, nullptr, nullptr, c.bom),
                  c.length);
    }
    // UTF-16: the cut final break is two code units of two bytes each.
    TMemoryStream u;
    // UTF-16 with a BOM: the two BOM bytes plus two for "a" make 4 once the CR LF is cut.
    EXPECT_EQ(WriteStreamTextNoPrefix(QStringLiteral("a\r\n"), TEncoding::Unicode(), u, nullptr, nullptr, true), 4);
    EXPECT_EQ(u.Bytes().toHex(), QByteArray("fffe6100"));
}

TEST(StreamRoutines, TextTooLongForItsPrefixIsRefused)
{
    TMemoryStream m;
    // 256 bytes do not fit a 1-byte prefix and 70000 do not fit 2 bytes; both raise and write
    // nothing.
    EXPECT_THROW(WriteStreamText(QString(256, 'x'), TEncoding::UTF8(), &m, 1, true), EWriteError);
    EXPECT_THROW(WriteStreamText(QString(70000, 'x'), TEncoding::UTF8(), &m, 2, false), EWriteError);
    EXPECT_EQ(m.Size(), 0);
    // 255 is the largest length a 1-byte prefix holds.
    EXPECT_EQ(WriteStreamText(QString(255, 'x'), TEncoding::UTF8(), &m, 1, true), 255);
}

TEST(StreamRoutines, ReadTextCases)
{
    struct Case { const char* bytes; quint16 N; bool bigEndian; QString text; qint64 position; };
    // A zero length reads no text, LF comes back as CR LF, a final break is dropped, a BOM is
    // skipped, and a NUL cuts the text while all of its bytes are still consumed.
    const Case cases[] = {
        {"00000000ff", 4, true, "", 4},                  // zero length: only the prefix consumed
        {"0500" "610a620d0a", 2, false, "a\r\nb", 7},
        {"04" "efbbbf78", 1, true, "x", 5},              // BOM skipped
        {"05" "6162006364", 1, true, "ab", 6},           // cut at NUL, all bytes consumed
        {"01" "00", 1, true, "", 2},
        {"02" "0a0a", 1, true, "\r\n", 3},
        {"02" "c3a9", 1, true, QString::fromUtf8("\xc3\xa9"), 3},
        {"01" "ff", 1, true, QString(QChar(0xFFFD)), 2}, // invalid bytes do not stop the read
        {"0102", 0, true, "", 0},
        {"00", 2, true, "", 1},                          // short prefix
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        TMemoryStream m(hex(c.bytes));
        EXPECT_EQ(ReadStreamText(m, TEncoding::UTF8(), c.N, c.bigEndian), c.text);
        EXPECT_EQ(m.Position(), c.position);
    }
}

TEST(StreamRoutines, TextRoundTripsWithReusedWorkObjects)
{
    // The last text is long enough that its length needs more than 16 bits of the 4-byte prefix.
    const QString texts[] = {"", "plain", QString::fromUtf8("日本語 ⏎ ümlaut"), "two\r\nlines",
                             QString(70000, QChar(0x3042))};
    const TEncoding* encodings[] = {TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode(),
                                    TEncoding::UTF32()};
    // One work stream and list serve every write and read, so nothing left from a longer text may
    // leak into a shorter one.
    TMemoryStream work;
    TStringList list;
    for (const TEncoding* enc : encodings) {
        TMemoryStream m;
        for (const QString& t : texts) WriteStreamText(t, enc, &m, 4, false, &work, &list, true);
        m.SetPosition(0);
        for (const QString& t : texts) EXPECT_EQ(ReadStreamText(m, enc, 4, false, &work, &list), t);
        // Reading every text back uses up the stream exactly.
        EXPECT_EQ(m.Remaining(), 0);
    }
}

TEST(StreamRoutines, MaliciousLengthPrefixIsRejectedBeforeAllocating)
{
    TMemoryStream work;
    work.WriteBytes("old");
    // The little-endian prefix claims far more bytes than the three that follow, so the read must
    // fail.
    TMemoryStream m(hex("ffffff7f" "616263"));
    EXPECT_THROW(ReadStreamText(m, TEncoding::UTF8(), 4, false, &work), EReadError);
    EXPECT_EQ(m.Position(), m.Size());       // left at the end, as a short copy would
    EXPECT_LE(work.Bytes().capacity(), 16);  // nothing of the claimed size was reserved

    // Through a file: a 4 GiB - 1 claim on a 7-byte file.
    QTemporaryDir dir;
    const QString path = dir.filePath("t.bin");
    {
        TFileStream f(path, fmCreate);
        WriteStreamInt(f, 0xFFFFFFFF, 4, true);
        f.WriteBytes("abc");
        f.Close();
    }
    TFileStream f(path, fmOpenRead);
    // A file stream must refuse the oversized claim the same way.
    EXPECT_THROW(ReadStreamText(f, TEncoding::UTF8(), 4, true), EReadError);
}

TEST(StreamRoutines, ReadsFromAFileStream)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.bin");
    {
        TFileStream f(path, fmCreate);
        WriteStreamInt(f, 0xABCDEF, 3, true);
        WriteStreamText(QStringLiteral("title"), TEncoding::UTF8(), &f, 4, false);
        WriteStreamInt64(f, 0x1122334455667788ull, 8, false);
        f.Close();
    }
    TFileStream f(path, fmOpenRead);
    EXPECT_EQ(ReadStreamInt(f, 3, true), 0xABCDEFu);
    EXPECT_EQ(ReadStreamText(f, TEncoding::UTF8(), 4, false), QStringLiteral("title"));
    EXPECT_EQ(ReadStreamInt(f, 8, false), 0x1122334455667788ull);
    // At the end of the file a read gives 0.
    EXPECT_EQ(ReadStreamInt(f, 1, false), 0u);
}
