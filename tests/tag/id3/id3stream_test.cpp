/*
 * Exercises TVkID3Stream's text, number, date and frame-window handling, plus the free
 * unsynchronisation and sync-safe helpers. StreamOf fills a fresh stream and rewinds it, so every
 * read starts at byte 0. Unsync pipes a byte array through a pair of TMemoryStreams in one
 * direction. Every reading case sets the allowed encodings for a tag version before it picks a
 * source encoding. The code-page test switches a global ANSI code page and then restores the
 * locale's page, so later tests see the default again.
 */
#include "platform/codepage.h"
#include "tag/id3/id3error.h"
#include "tag/id3/id3stream.h"

#include <gtest/gtest.h>

namespace {

// Writing leaves the position at the end of the data, so SetPosition(0) is needed; without it
// every read would start past the bytes and consume nothing.
TVkID3Stream StreamOf(const QByteArray& bytes)
{
    TVkID3Stream s;
    s.WriteBytes(bytes);
    s.SetPosition(0);
    return s;
}

// The whole input goes through one call, with its full length as the count, so each result
// reflects a single continuous pass; apply chooses between adding and removing unsynchronisation.
QByteArray Unsync(const QByteArray& in, bool apply)
{
    TMemoryStream src(in), dst;
    if (apply) ApplyUnsyncToStream(src, dst, in.size());
    else RemoveUnsyncToStream(src, dst, in.size());
    return dst.Bytes();
}

} // namespace

TEST(ID3Stream, ReadsUTF16WithEitherByteOrderMark)
{
    // consumed is the count ReadStringW returns, mark and terminator included, and it can be less
    // than the buffer: in the fourth row "A" plus its two-byte terminator is 4 of the 6 bytes, and
    // "B" is left unread.
    struct Case { QByteArray bytes; QString text; int consumed; };
    const Case cases[] = {
        {QByteArray("\xFE\xFF\x00\x41\x00\x00", 6), "A", 6},
        {QByteArray("\xFF\xFE\x41\x00\x00\x00", 6), "A", 6},
        {QByteArray("\x41\x00\x42\x00", 4), "AB", 4},        // no mark: little-endian, as mutagen reads it
        {QByteArray("\x41\x00\x00\x00\x42\x00", 6), "A", 4},
        {QByteArray("\x00\x00", 2), "", 2},                  // empty text: only its terminator
        {QByteArray("\xFF\xFE\x41\x00\x42\x00", 6), "AB", 6}, // runs to the end: no terminator
    };
    for (const Case& c : cases) {
        TVkID3Stream s = StreamOf(c.bytes);
        s.InitAllowedEncodings(ive2_4);
        s.SetSourceEncoding(ienUTF_16);
        QString text;
        // The loop has no SCOPED_TRACE, so the hex dump in the failure message is what identifies
        // the failing row.
        EXPECT_EQ(s.ReadStringW(text), c.consumed) << c.bytes.toHex().constData();
        EXPECT_EQ(text, c.text);
    }
}

TEST(ID3Stream, WritesUTF16AndFallsBackToAllowedEncoding)
{
    TVkID3Stream s;
    s.InitAllowedEncodings(ive2_4);
    s.SetSourceEncoding(ienUTF_16);
    // ienUTF_16 writes the FF FE mark and little-endian units, while ienUTF_16BE writes big-endian
    // units with no mark; WriteStringEnc adds no terminator, so the result is 6 bytes.
    s.WriteStringEnc("A");
    s.SetSourceEncoding(ienUTF_16BE);
    s.WriteStringEnc("A");
    EXPECT_EQ(s.Bytes(), QByteArray("\xFF\xFE\x41\x00\x00\x41", 6));

    TVkID3Stream v23;
    v23.InitAllowedEncodings(ive2_3);
    v23.SetSourceEncoding(ienUTF_8);
    // Version 2.3 has no UTF-8 among its allowed encodings, so a UTF-8 source is written as
    // UTF-16.
    EXPECT_EQ(v23.DestEncoding(), ienUTF_16);
    EXPECT_THROW(v23.InitAllowedEncodings(iveHigherThan2_4), EJvID3Error);
}

TEST(ID3Stream, UserStringFormsMatchTheDispatchingOnes)
{
    // Each row is read twice, once through the dispatching ReadUserString and once through the
    // form for its encoding, from two separate streams so that neither read moves the other's
    // position.
    struct Case { TVkID3Encoding enc; QByteArray bytes; QString first, second; int consumed; };
    const Case cases[] = {
        {ienISO_8859_1, QByteArray("key\0value", 9), "key", "value", 9},
        {ienISO_8859_1, QByteArray("key\0", 4), "key", "", 4},   // nothing left for the value
        {ienUTF_8, QByteArray("k\xC3\xA9\0v", 5), QString::fromUtf8("ké"), "v", 5},
        // each UTF-16 string with its own mark; the second in the other order
        {ienUTF_16, QByteArray("\xFF\xFEk\0\0\0\xFE\xFF\0v", 10), "k", "v", 10},
        {ienUTF_16BE, QByteArray("\0k\0\0\0v", 6), "k", "v", 6},
        {ienUTF_16, QByteArray("\xFF\xFEk\0\0\0\x01", 7), "k", "", 6},   // one byte is no UTF-16 value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.enc));
        TVkID3Stream all = StreamOf(c.bytes), own = StreamOf(c.bytes);
        all.InitAllowedEncodings(ive2_4);
        own.InitAllowedEncodings(ive2_4);
        all.SetSourceEncoding(c.enc);
        own.SetSourceEncoding(c.enc);
        // BeginReadFrame bounds reads to the frame, and the second string runs to the end of that
        // window; this is why rows with no second terminator still yield a value.
        all.BeginReadFrame(c.bytes.size());
        own.BeginReadFrame(c.bytes.size());
        QString first, second;
        EXPECT_EQ(all.ReadUserString(first, second), c.consumed);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        QString f2, s2;
        QByteArray a1, a2;
        // The ISO-8859-1 form fills byte arrays rather than strings, so those are turned into
        // QStrings with fromLatin1 before the shared comparison below.
        const int n = c.enc == ienISO_8859_1 ? own.ReadUserStringA(a1, a2)
                    : c.enc == ienUTF_8      ? own.ReadUserStringUTF8(f2, s2)
                                             : own.ReadUserStringW(f2, s2);
        if (c.enc == ienISO_8859_1) {
            f2 = QString::fromLatin1(a1);
            s2 = QString::fromLatin1(a2);
        }
        // In the last row the single byte after the terminator cannot form a UTF-16 unit, so only
        // 6 of the 7 bytes are consumed and the value stays empty.
        EXPECT_EQ(n, c.consumed);
        EXPECT_EQ(f2, c.first);
        EXPECT_EQ(s2, c.second);
    }
    // Writing: the first string and its terminator, the second without one.
    TVkID3Stream w, a, u, wide;
    w.InitAllowedEncodings(ive2_4);
    w.SetSourceEncoding(ienUTF_16);
    // "k" with its mark and two-byte terminator is 6 bytes, and "v" with its own mark and no
    // terminator is 4 more, giving 10.
    EXPECT_EQ(w.WriteUserString("k", "v"), 10);
    EXPECT_EQ(w.Bytes(), QByteArray("\xFF\xFEk\0\0\0\xFF\xFEv\0", 10));
    // wide was never given any encodings, yet it writes the same bytes as w, so WriteUserStringW
    // writes marked UTF-16 whatever the stream's settings are.
    EXPECT_EQ(wide.WriteUserStringW("k", "v"), 10);
    EXPECT_EQ(wide.Bytes(), w.Bytes());
    // 'k', a single zero terminator and 'v' make 3 bytes; the UTF-8 case below is é as two bytes,
    // then a zero and 'v', making 4.
    EXPECT_EQ(a.WriteUserStringA("k", "v"), 3);
    EXPECT_EQ(a.Bytes(), QByteArray("k\0v", 3));
    EXPECT_EQ(u.WriteUserStringUTF8(QString::fromUtf8("é"), "v"), 4);
    EXPECT_EQ(u.Bytes(), QByteArray("\xC3\xA9\0v", 4));
}

TEST(ID3Stream, NumbersDatesAndFrameWindow)
{
    TVkID3Stream s = StreamOf(QByteArray("\x00\x00\x01\x00\x00", 5));
    EXPECT_TRUE(s.InFrame(s.Memory() + 4));   // no frame window: anywhere
    quint32 v = 99;
    // The window covers bytes 0 to 2, so offset 3 already lies outside it.
    s.BeginReadFrame(3);
    EXPECT_TRUE(s.InFrame(s.Memory() + 2));
    EXPECT_FALSE(s.InFrame(s.Memory() + 3));
    // Reading a number needs four bytes; with three left in the window, ReadNumber reads nothing,
    // clears v and leaves the position where it was.
    EXPECT_EQ(s.ReadNumber(v), 0);   // 3 bytes left: no number
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(s.Position(), 0);
    // EndReadFrame jumps to the end of the window whatever was consumed, here from 0 to 3.
    s.EndReadFrame();
    EXPECT_EQ(s.Position(), 3);

    TDateTime d = 1;
    // Only seven digits are present, so nothing is consumed and d is reset to 0.
    TVkID3Stream seven = StreamOf("2012051x");
    EXPECT_EQ(seven.ReadDate(d), 0);
    EXPECT_EQ(d, 0);
    // All eight digits are consumed even though month 13 and day 99 form no real date; d is then
    // 0.
    TVkID3Stream impossible = StreamOf("20121399");
    EXPECT_EQ(impossible.ReadDate(d), 8);
    EXPECT_EQ(d, 0);
    TVkID3Stream dates;
    dates.WriteDate(0);   // no date: no 1899-12-30 made up
    // Each date is written as eight ASCII digits, year then month then day, so the leap day comes
    // out as 20200229.
    dates.WriteDate(ID3EncodeDate(2020, 2, 29));
    EXPECT_EQ(dates.Bytes(), QByteArray("0000000020200229"));

    quint8 b[4];
    // Sync-safe coding keeps seven bits in each byte: 257 = 2·128 + 1, giving 00 00 02 01.
    EncodeSyncSafe(257, b, 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(b), 4), QByteArray("\x00\x00\x02\x01", 4));
    // Decoding ignores the top bit of each byte, so these high-bit bytes still decode to 257.
    const quint8 high[4] = {0x80, 0x80, 0x82, 0x81};
    EXPECT_EQ(DecodeSyncSafe(high, 4), 257u);

    TVkID3Stream w;
    w.BeginWriteFrame(4);
    w.WriteByte(1);
    // A frame begun with a size of 4 but given one byte throws on EndWriteFrame; a two-letter
    // language is then rejected with the same error type.
    EXPECT_THROW(w.EndWriteFrame(), EJvID3Error);
    EXPECT_THROW(w.WriteLanguage("en"), EJvID3Error);
}

TEST(ID3Stream, Unsynchronisation)
{
    // These cases show a zero inserted after FF when FF is followed by E0 or 20, but not when it
    // is followed by 1F.
    EXPECT_EQ(Unsync(QByteArray("\xFF\xE0", 2), true), QByteArray("\xFF\x00\xE0", 3));
    EXPECT_EQ(Unsync(QByteArray("\xFF\x20", 2), true), QByteArray("\xFF\x00\x20", 3));
    EXPECT_EQ(Unsync(QByteArray("\xFF\x1F", 2), true), QByteArray("\xFF\x1F", 2));
    // Removal drops the zero that follows an FF; with FF 00 00 only the first zero goes.
    EXPECT_EQ(Unsync(QByteArray("\xFF\x00\xE0", 3), false), QByteArray("\xFF\xE0", 2));
    EXPECT_EQ(Unsync(QByteArray("\xFF\x00\x00", 3), false), QByteArray("\xFF\x00", 2));
    // The state carries over the 30,720-byte chunks of the writer.
    QByteArray big(30720, 'a');
    big[30719] = char(0xFF);
    big.append(char(0xF0));
    const QByteArray applied = Unsync(big, true);
    EXPECT_EQ(applied.size(), big.size() + 1);
    EXPECT_EQ(Unsync(applied, false), big);
}

TEST(ID3Stream, EightBitTextGoesThroughTheAnsiCodePage)
{
    // For each code page, text typical of that page must round-trip through the 8-bit encoding,
    // and the written byte count must match EncodedTextSize.
    for (TAnsiCodePage cp : {TAnsiCodePage::CP932, TAnsiCodePage::CP1252}) {
        SetAnsiCodePage(cp);
        const QString text = cp == TAnsiCodePage::CP932 ? QStringLiteral("日本") : QStringLiteral("Café");
        TVkID3Stream s;
        s.InitAllowedEncodings(ive2_3);
        s.SetSourceEncoding(ienISO_8859_1);
        const int n = s.WriteStringEnc(text);
        EXPECT_EQ(quint32(n), EncodedTextSize(text, ienISO_8859_1));
        s.SetPosition(0);
        QString back;
        s.ReadStringEnc(back);
        EXPECT_EQ(back, text);
    }
    // NeedsUnicode depends on the current code page: "Café" fits CP1252 but not CP932.
    SetAnsiCodePage(TAnsiCodePage::CP1252);
    EXPECT_FALSE(NeedsUnicode(QStringLiteral("Café")));
    SetAnsiCodePage(TAnsiCodePage::CP932);
    EXPECT_TRUE(NeedsUnicode(QStringLiteral("Café")));   // é has no Shift-JIS form
    SetAnsiCodePage(AnsiCodePageFromLocale());
}
