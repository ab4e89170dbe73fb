/*
 * A memory stream holding the tag's bytes, with an optional frame window. BeginReadFrame or
 * BeginWriteFrame records the start position and the declared frame size. While reading, ReadLimit
 * caps reads at the frame end; the matching End call then seeks past whatever was left, and a
 * write must fill the declared size exactly. The allowed encodings come from the tag version. The
 * source encoding is set from a frame's encoding byte, and UpdateDestEncoding derives the
 * destination from both. The string readers decode in the source encoding; the string writers
 * encode in the destination. Free functions handle sync-safe integers, encoded sizes and
 * unsynchronisation.
 */
#include "tag/id3/id3stream.h"

#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/strutils.h"
#include "tag/id3/id3error.h"

#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

// Versions 2.2 and 2.3 allow only ISO-8859-1 and UTF-16 with a byte-order mark; 2.4 adds UTF-16BE
// and UTF-8. Any other version is reported through ID3Error.
TVkID3Encodings AllowedFor(TVkID3Version version)
{
    switch (version) {
    case ive2_2:
    case ive2_3: return {ienISO_8859_1, ienUTF_16};
    case ive2_4: return {ienISO_8859_1, ienUTF_16, ienUTF_16BE, ienUTF_8};
    default: ID3Error(id3msg::UnknownVersion);
    }
}


} // namespace

// ---- frame window ----

void TVkID3Stream::BeginReadFrame(qint64 size)
{
    // Frame windows cannot nest, and a read window and a write window cannot be open at the same
    // time.
    if (FReadingFrame || FWritingFrame) ID3Error(QStringLiteral("Already reading/writing frame"));
    FStartPosition = Position();
    FCurrentFrameSize = size;
    FReadingFrame = true;
}

void TVkID3Stream::BeginWriteFrame(qint64 size)
{
    if (FReadingFrame || FWritingFrame) ID3Error(QStringLiteral("Already reading/writing frame"));
    FStartPosition = Position();
    FCurrentFrameSize = size;
    FWritingFrame = true;
}

void TVkID3Stream::EndReadFrame()
{
    if (!FReadingFrame) ID3Error(QStringLiteral("Not reading frame"));
    MoveToNextFrame();
    FReadingFrame = false;
}

void TVkID3Stream::EndWriteFrame()
{
    if (!FWritingFrame) ID3Error(QStringLiteral("Not writing frame"));
    MoveToNextFrame();
    FWritingFrame = false;
}

void TVkID3Stream::MoveToNextFrame()
{
    // While reading, the unread rest of the frame is skipped. While writing, the declared size
    // must match the bytes written exactly.
    const qint64 left = GetBytesTillEndOfFrame();
    if (FWritingFrame && left != 0)
        ID3Error(QStringLiteral("Frame size differs from actually amount of data written"));
    Seek(left, soCurrent);
}

qint64 TVkID3Stream::ReadLimit()
{
    const qint64 size = Size();
    if (!FReadingFrame) return size;
    // A declared size that runs past the buffer is cut to the buffer's end. For example, a start
    // of 100 and a size of 500 in a 400-byte stream give a limit of 400.
    return std::clamp(FStartPosition + FCurrentFrameSize, qint64(0), size);
}

bool TVkID3Stream::InFrame(const char* address)
{
    // Outside a read window, every address counts as inside.
    return !FReadingFrame || address < Memory() + FStartPosition + FCurrentFrameSize;
}

bool TVkID3Stream::CanRead(qint64 count)
{
    if (FWritingFrame) ID3Assert(QStringLiteral("Cannot call CanRead while writing"));
    const qint64 left = FReadingFrame ? GetBytesTillEndOfFrame() : GetBytesTillEndOfTag();
    // Three conditions must all hold: the remaining count is not negative, it covers the request,
    // and the request does not run past the end of the buffer.
    return left >= 0 && left >= count && Position() + count <= Size();
}

void TVkID3Stream::ReadFromStream(TStream& source, qint64 size)
{
    SetPosition(0);
    SetSize(0);
    if (size <= 0) {
        CopyFrom(source, size);   // 0 copies the whole source; raises on a short read
    } else {
        // Straight into this stream's buffer: the tag is copied once, not
        // through a bounce buffer grown piece by piece. The size comes from a
        // header that may be damaged: it is held against what the source has
        // before any memory is taken for it.
        if (size > source.Remaining())
            throw EReadError(QStringLiteral("Stream read error: %1 bytes asked, %2 remain").arg(size).arg(source.Remaining()));
        SetSize(size);
        try {
            source.ReadBuffer(Memory(), size);   // raises on a short read
        } catch (...) {
            // The buffer is emptied again so that a failed read leaves no partly filled tag
            // behind.
            SetSize(0);
            throw;
        }
    }
    SetPosition(0);
}

// ---- encodings ----

void TVkID3Stream::InitAllowedEncodings(TVkID3Version version, TVkID3ForceEncoding)
{
    // The encoding stays in place across this call; only the destination is re-derived against the
    // new allowed set.
    FAllowedEncodings = AllowedFor(version);
    UpdateDestEncoding();
}

void TVkID3Stream::SetSourceEncoding(TVkID3Encoding encoding)
{
    // Setting the same encoding again skips re-deriving the destination.
    if (encoding == FSourceEncoding) return;
    FSourceEncoding = encoding;
    UpdateDestEncoding();
}

void TVkID3Stream::CopyEncodingsFrom(const TVkID3Stream& other)
{
    // Copies the three encoding fields only; the stream's contents and position stay as they are.
    FSourceEncoding = other.FSourceEncoding;
    FDestEncoding = other.FDestEncoding;
    FAllowedEncodings = other.FAllowedEncodings;
}

void TVkID3Stream::UpdateDestEncoding()
{
    if (FAllowedEncodings.Empty()) ID3Assert(QStringLiteral("FAllowedEncodings is empty"));
    // The source encoding is kept when the version allows it. Otherwise the first allowed one is
    // taken in the order UTF-16, UTF-16BE, UTF-8, ISO-8859-1. For example, a UTF-8 source under
    // 2.3 becomes UTF-16.
    FDestEncoding = FSourceEncoding;
    if (FAllowedEncodings.Contains(FSourceEncoding)) return;
    for (TVkID3Encoding e : {ienUTF_16, ienUTF_16BE, ienUTF_8, ienISO_8859_1}) {
        if (FAllowedEncodings.Contains(e)) {
            FDestEncoding = e;
            return;
        }
    }
    ID3Error(QStringLiteral("Could not find allowable encoding"));
}

int TVkID3Stream::ReadEnc(TVkID3Encoding& encoding)
{
    quint8 b = 0;
    const int n = ReadByte(b);
    if (n == 0) {   // nothing left: keep the current encoding
        encoding = FDestEncoding;
        return 0;
    }
    // Only the four encoding bytes 0 to 3 are accepted.
    if (b > 3) ID3Error(id3msg::UnknownEncoding);
    // The text is read in the encoding found; the frame keeps the encoding it
    // may be written in under the tag's version.
    FSourceEncoding = TVkID3Encoding(b);
    // Before InitAllowedEncodings has filled the allowed set, the destination simply follows the
    // source.
    if (FAllowedEncodings.Empty()) FDestEncoding = FSourceEncoding;
    else UpdateDestEncoding();
    encoding = FDestEncoding;
    return 1;
}

int TVkID3Stream::WriteEnc()
{
    return WriteByte(quint8(FDestEncoding));
}

// ---- numbers ----

int TVkID3Stream::ReadByte(quint8& value)
{
    // Returns 0 at the window's end, rather than raising an error.
    if (Position() >= ReadLimit()) return 0;
    return int(Read(&value, 1));
}

int TVkID3Stream::WriteByte(quint8 value)
{
    WriteBuffer(&value, 1);
    return 1;
}

int TVkID3Stream::ReadFixedNumber(quint32& value)
{
    quint8 b[4];
    // When fewer than 4 bytes remain, the value is 0 and the position does not move. The bytes are
    // read most significant first.
    if (Position() + 4 > ReadLimit()) { value = 0; return 0; }
    ReadBuffer(b, 4);
    value = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
    return 4;
}

int TVkID3Stream::WriteFixedNumber(quint32 value)
{
    const quint8 b[4] = {quint8(value >> 24), quint8(value >> 16), quint8(value >> 8), quint8(value)};
    WriteBuffer(b, 4);
    return 4;
}

int TVkID3Stream::ReadFixedNumber3(quint32& value)
{
    quint8 b[3];
    if (Position() + 3 > ReadLimit()) { value = 0; return 0; }
    ReadBuffer(b, 3);
    value = quint32(b[0]) << 16 | quint32(b[1]) << 8 | b[2];
    return 3;
}

int TVkID3Stream::WriteFixedNumber3(quint32 value)
{
    // Three bytes hold at most 0xFFFFFF, so larger values are refused instead of being cut.
    if (value > 0xFFFFFF) ID3Assert(QStringLiteral("Cannot write value in v2.2; too big"));
    const quint8 b[3] = {quint8(value >> 16), quint8(value >> 8), quint8(value)};
    WriteBuffer(b, 3);
    return 3;
}

int TVkID3Stream::ReadNumber(quint32& value)
{
    if (!FReadingFrame) ID3Error(QStringLiteral("Not reading frame"));
    value = 0;
    // Reads the number only when exactly 4 bytes remain in the frame; any other remainder yields 0
    // and reads nothing.
    if (GetBytesTillEndOfFrame() != 4) return 0;
    return ReadFixedNumber(value);
}

int TVkID3Stream::ReadSyncSafeInteger(quint32& value, int size)
{
    quint64 v = 0;
    const int n = ReadSyncSafeInteger(v, size);
    value = quint32(v);
    return n;
}

int TVkID3Stream::ReadSyncSafeInteger(quint64& value, int size)
{
    value = 0;
    // Accepts 1 to 10 bytes. Each byte carries 7 bits, so 00 00 02 01 decodes to 2 × 128 + 1 =
    // 257.
    if (size <= 0 || size > 10 || Position() + size > ReadLimit()) return 0;
    quint8 b[10];
    ReadBuffer(b, size);
    value = DecodeSyncSafe64(b, size);
    return size;
}

int TVkID3Stream::WriteSyncSafeInteger(quint32 value, int size)
{
    return WriteSyncSafeInteger(quint64(value), size);
}

int TVkID3Stream::WriteSyncSafeInteger(quint64 value, int size)
{
    quint8 b[10];
    // A size outside 0..10 is clamped to that range instead of refused, so a negative size writes
    // nothing.
    size = std::clamp(size, 0, 10);
    EncodeSyncSafe64(value, b, size);
    WriteBuffer(b, size);
    return size;
}

// ---- texts ----

int TVkID3Stream::ReadStringAIn(QByteArray& text)
{
    const qint64 pos = Position();
    const qint64 limit = ReadLimit();
    if (pos >= limit) { text.clear(); return 0; }
    const char* begin = Memory() + pos;
    const char* end = Memory() + limit;
    // Searches for the terminator only up to the window's limit. For example, "AB\0C" gives "AB"
    // and returns 3, because the zero byte is counted. Text with no terminator returns its length
    // alone.
    const char* zero = std::find(begin, end, '\0');
    text = QByteArray(begin, zero - begin);
    qint64 consumed = zero - begin;
    if (zero != end) ++consumed;   // the terminator lies inside the frame
    SetPosition(pos + consumed);
    return int(consumed);
}

int TVkID3Stream::ReadStringA(QByteArray& text)
{
    return ReadStringAIn(text);
}

int TVkID3Stream::WriteStringA(const QByteArray& text)
{
    WriteBuffer(text.constData(), text.size());
    return int(text.size());
}

int TVkID3Stream::ReadStringW(QString& text)
{
    text.clear();
    qint64 pos = Position();
    const qint64 limit = ReadLimit();
    int consumed = 0;
    bool bigEndian = FSourceEncoding == ienUTF_16BE;
    if (FSourceEncoding == ienUTF_16) {
        // A UTF-16 text needs at least two bytes to hold a byte-order mark; with fewer it reads
        // nothing and returns 0.
        if (limit - pos < 2) return 0;
        const auto b0 = quint8(Memory()[pos]), b1 = quint8(Memory()[pos + 1]);
        const bool le = b0 == 0xFF && b1 == 0xFE, be = b0 == 0xFE && b1 == 0xFF;
        // Without a byte-order mark the text is read as little-endian, the
        // order of the programs that leave the mark out; dropping it as empty
        // would remove the frame on the next save.
        bigEndian = be;
        // The mark is consumed and counted only when it is present.
        if (le || be) {
            pos += 2;
            consumed = 2;
            SetPosition(pos);
        }
    }
    const auto* p = reinterpret_cast<const quint8*>(Memory());
    // The terminator first (a zero unit is zero in either byte order), then
    // the text in one piece.
    qint64 q = pos;
    bool terminated = false;
    // Scans whole 2-byte units only, so an odd trailing byte before the limit is neither read nor
    // consumed.
    while (q + 2 <= limit) {
        quint16 unit;
        std::memcpy(&unit, p + q, 2);   // zero in either byte order
        if (unit == 0) { terminated = true; break; }
        q += 2;
    }
    const qsizetype units = qsizetype((q - pos) / 2);
    if (units > 0) {
        text = QString(units, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        if (bigEndian) {
            for (qsizetype i = 0; i < units; ++i) out[i] = qFromBigEndian<quint16>(p + pos + 2 * i);
        } else {
            for (qsizetype i = 0; i < units; ++i) out[i] = qFromLittleEndian<quint16>(p + pos + 2 * i);
        }
    }
    // Example: FF FE 41 00 00 00 is little-endian, gives "A", and returns 2 for the mark, 2 for
    // the text and 2 for the terminator, 6 in all.
    consumed += int(q - pos);
    if (terminated) { q += 2; consumed += 2; }
    SetPosition(q);
    return consumed;
}

int TVkID3Stream::WriteStringW(const QString& text)
{
    QByteArray bytes;
    const bool bigEndian = FDestEncoding == ienUTF_16BE;
    bytes.reserve(text.size() * 2 + 2);
    // Plain UTF-16 gets the FF FE mark and little-endian units, while UTF-16BE gets no mark. No
    // terminator is written here; callers add it with WriteTerminatorW.
    if (!bigEndian) bytes.append("\xFF\xFE", 2);
    for (QChar c : text) {
        const quint16 u = c.unicode();
        if (bigEndian) { bytes.append(char(u >> 8)); bytes.append(char(u & 0xFF)); }
        else { bytes.append(char(u & 0xFF)); bytes.append(char(u >> 8)); }
    }
    WriteBuffer(bytes.constData(), bytes.size());
    return int(bytes.size());
}

int TVkID3Stream::WriteTerminatorW()
{
    WriteBuffer("\0\0", 2);
    return 2;
}

int TVkID3Stream::ReadStringUTF8(QString& text)
{
    QByteArray bytes;
    const int n = ReadStringA(bytes);
    // Reads up to a single zero byte, as 8-bit text does, since UTF-8 ends with one zero byte.
    text = QString::fromUtf8(bytes);
    return n;
}

int TVkID3Stream::WriteStringUTF8(const QString& text)
{
    return WriteStringA(text.toUtf8());
}

int TVkID3Stream::ReadStringEnc(QString& text)
{
    // Reading follows the source encoding, the one the frame was stored in, while the writers
    // below follow the destination encoding.
    switch (FSourceEncoding) {
    case ienISO_8859_1: {
        QByteArray bytes;
        const int n = ReadStringA(bytes);
        text = AnsiDecode(bytes);
        return n;
    }
    case ienUTF_16:
    case ienUTF_16BE: return ReadStringW(text);
    case ienUTF_8: return ReadStringUTF8(text);
    }
    // Reached only for a value outside the four encodings.
    ID3Error(id3msg::UnknownEncoding);
}

int TVkID3Stream::WriteStringEnc(const QString& text)
{
    switch (FDestEncoding) {
    case ienISO_8859_1: return WriteStringA(AnsiEncode(text));
    case ienUTF_16:
    case ienUTF_16BE: return WriteStringW(text);
    case ienUTF_8: return WriteStringUTF8(text);
    }
    ID3Error(id3msg::UnknownEncoding);
}

int TVkID3Stream::WriteTerminatorEnc()
{
    switch (FDestEncoding) {
    case ienISO_8859_1:
    // One zero byte ends 8-bit text and UTF-8; two zero bytes end either UTF-16 form.
    case ienUTF_8: return WriteTerminatorA();
    case ienUTF_16:
    case ienUTF_16BE: return WriteTerminatorW();
    }
    ID3Error(id3msg::UnknownEncoding);
}

// Reads two terminated strings in a row. The second may be missing, and then it stays empty.
int TVkID3Stream::ReadUserString(QString& first, QString& second)
{
    switch (FSourceEncoding) {
    case ienISO_8859_1: {
        QByteArray a, b;
        const int n = ReadUserStringA(a, b);
        first = AnsiDecode(a);
        second = AnsiDecode(b);
        return n;
    }
    case ienUTF_16:
    case ienUTF_16BE: return ReadUserStringW(first, second);
    case ienUTF_8: return ReadUserStringUTF8(first, second);
    }
    ID3Error(id3msg::UnknownEncoding);
}

int TVkID3Stream::WriteUserString(const QString& first, const QString& second)
{
    switch (FDestEncoding) {
    case ienISO_8859_1: return WriteUserStringA(AnsiEncode(first), AnsiEncode(second));
    case ienUTF_16:
    case ienUTF_16BE: return WriteUserStringW(first, second);
    case ienUTF_8: return WriteUserStringUTF8(first, second);
    }
    ID3Error(id3msg::UnknownEncoding);
}

int TVkID3Stream::ReadUserStringA(QByteArray& first, QByteArray& second)
{
    int n = ReadStringA(first);
    second.clear();
    // A second 8-bit or UTF-8 string needs at least one byte left; the UTF-16 form below needs
    // two.
    if (ReadLimit() - Position() >= 1) n += ReadStringA(second);
    return n;
}

int TVkID3Stream::WriteUserStringA(const QByteArray& first, const QByteArray& second)
{
    // A terminator is written only between the two strings. Each UTF-16 string carries its own
    // byte-order mark.
    return WriteStringA(first) + WriteTerminatorA() + WriteStringA(second);
}

int TVkID3Stream::ReadUserStringW(QString& first, QString& second)
{
    int n = ReadStringW(first);
    second.clear();
    if (ReadLimit() - Position() >= 2) n += ReadStringW(second);
    return n;
}

int TVkID3Stream::WriteUserStringW(const QString& first, const QString& second)
{
    return WriteStringW(first) + WriteTerminatorW() + WriteStringW(second);
}

int TVkID3Stream::ReadUserStringUTF8(QString& first, QString& second)
{
    int n = ReadStringUTF8(first);
    second.clear();
    if (ReadLimit() - Position() >= 1) n += ReadStringUTF8(second);
    return n;
}

int TVkID3Stream::WriteUserStringUTF8(const QString& first, const QString& second)
{
    return WriteStringUTF8(first) + WriteTerminatorA() + WriteStringUTF8(second);
}

int TVkID3Stream::ReadMultiStringEnc(QString& text)
{
    QStringList values;
    int n = 0;
    // Each value read is kept and joined with U+0000, so the values of one frame travel as a
    // single QString.
    while (ReadLimit() - Position() > 0) {
        QString value;
        const int read = ReadStringEnc(value);
        // A read that consumes nothing would never move the position forward, so the loop stops
        // there.
        if (read == 0) break;
        n += read;
        values.append(value);
    }
    text = values.join(QChar());
    return n;
}

int TVkID3Stream::WriteMultiStringEnc(const QString& text)
{
    const QStringList values = text.split(QChar());
    int n = 0;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0) n += WriteTerminatorEnc();
        n += WriteStringEnc(values[i]);
    }
    return n;
}

int TVkID3Stream::ReadLanguage(QByteArray& code)
{
    code.clear();
    // The code is taken as 3 raw bytes with no terminator; with fewer than 3 bytes left it reads
    // nothing.
    if (ReadLimit() - Position() < 3) return 0;
    code = QByteArray(Memory() + Position(), 3);
    Seek(3, soCurrent);
    return 3;
}

int TVkID3Stream::WriteLanguage(const QByteArray& code)
{
    if (code.size() != 3) ID3Error(QStringLiteral("Language is not of length 3"));
    return WriteStringA(code);
}

int TVkID3Stream::ReadDate(TDateTime& date)
{
    // Needs eight ASCII digits: four for the year, then two for the month and two for the day. Any
    // non-digit leaves the date at 0, the position unmoved, and returns 0.
    date = 0;
    const qint64 pos = Position();
    if (ReadLimit() - pos < 8) return 0;
    const char* p = Memory() + pos;
    for (int i = 0; i < 8; ++i)
        if (p[i] < '0' || p[i] > '9') return 0;
    const QByteArray digits(p, 8);
    date = ID3EncodeDate(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
    Seek(8, soCurrent);
    return 8;
}

int TVkID3Stream::WriteDate(TDateTime date)
{
    // No date (also one that could not be read) is written as zeros, not as
    // the first day of the date-time scale (30 December 1899).
    if (date == 0) return WriteStringA(QByteArray(8, '0'));
    int y, m, d;
    ID3DecodeDate(date, y, m, d);
    // Pads the year to four digits and the month and day to two, so that WriteDate always writes
    // exactly 8 bytes.
    return WriteStringA(Format(QStringLiteral("%.4d%.2d%.2d"), {y, m, d}).toLatin1());
}

int TVkID3Stream::WritePadding(qint64 count)
{
    const qint64 pos = Position();
    // A zero or negative count writes nothing.
    if (pos + count <= 0 || count <= 0) return 0;
    // The stream grows when the padding runs past its current size; the bytes are then zeroed
    // directly in memory.
    if (Size() < pos + count) SetSize(pos + count);
    std::fill(Memory() + pos, Memory() + pos + count, '\0');
    SetPosition(pos + count);
    return int(count);
}

// ---- free functions ----

void EncodeSyncSafe(quint32 value, quint8* bytes, int n)
{
    EncodeSyncSafe64(value, bytes, n);
}

void EncodeSyncSafe64(quint64 value, quint8* bytes, int n)
{
    // Writes the lowest 7 bits into the last byte and moves toward the first. For example, 257
    // with n = 4 becomes 00 00 02 01. Bits above 7 × n are dropped.
    for (int i = n - 1; i >= 0; --i) {
        bytes[i] = quint8(value & 0x7F);
        value >>= 7;
    }
}

quint32 DecodeSyncSafe(const quint8* bytes, int n)
{
    return quint32(DecodeSyncSafe64(bytes, n));
}

quint64 DecodeSyncSafe64(const quint8* bytes, int n)
{
    quint64 v = 0;
    // The top bit of each byte is masked off before the byte is added.
    for (int i = 0; i < n; ++i) v = (v << 7) | (bytes[i] & 0x7F);
    return v;
}

int WideLength(const QString& text) { return int(text.size()); }

int UTF8ByteLength(const QString& text) { return int(text.toUtf8().size()); }

// Counts only the text, never its terminator. UTF-16 includes its 2-byte mark, matching
// WriteStringW.
quint32 EncodedTextSize(const QString& text, TVkID3Encoding encoding)
{
    switch (encoding) {
    // The 8-bit form goes through the ANSI code page, where one character may
    // take two bytes (Shift-JIS): count the bytes actually written.
    case ienISO_8859_1: return quint32(AnsiEncode(text).size());
    case ienUTF_16: return quint32(text.size() * 2 + 2);
    case ienUTF_16BE: return quint32(text.size() * 2);
    case ienUTF_8: return quint32(UTF8ByteLength(text));
    }
    ID3Error(id3msg::UnknownEncoding);
}

quint32 TerminatorSize(TVkID3Encoding encoding)
{
    switch (encoding) {
    case ienISO_8859_1:
    case ienUTF_8: return 1;
    case ienUTF_16:
    case ienUTF_16BE: return 2;
    }
    ID3Error(id3msg::UnknownEncoding);
}

quint32 EncodedMultiTextSize(const QString& text, TVkID3Encoding encoding)
{
    const QStringList values = text.split(QChar());
    // A list of n values has n − 1 terminators between them, as WriteMultiStringEnc writes them.
    quint32 size = quint32(values.size() - 1) * TerminatorSize(encoding);
    for (const QString& value : values) size += EncodedTextSize(value, encoding);
    return size;
}

bool NeedsUnicode(const QString& text)
{
    // Any character above U+00FF forces a Unicode encoding.
    for (QChar c : text)
        if (c.unicode() > 0xFF) return true;
    // Characters below U+0100 that the ANSI code page cannot hold (e.g. accented
    // letters under Shift-JIS) would be lost as 8-bit text as well.
    return !IsAnsiEncodable(text);
}

namespace {

// Copies `count` bytes in chunks, passing each chunk through `convert` with a
// state that carries over chunk boundaries.
template <class Convert>
void CopyConverted(TStream& source, TStream& target, qint64 count, qint64 chunk, Convert convert)
{
    // The FF flag lives outside the chunk loop, so a pair split across two chunks is still
    // recognised. A read that returns nothing raises CouldNotRead.
    QByteArray in(int(std::min(count, chunk)), '\0');
    QByteArray out;
    bool lastWasFF = false;
    while (count > 0) {
        const qint64 got = source.Read(in.data(), std::min(count, chunk));
        if (got <= 0) ID3Error(id3msg::CouldNotRead);
        out.resize(0);
        for (qint64 i = 0; i < got; ++i) convert(quint8(in[i]), lastWasFF, out);
        target.WriteBuffer(out.constData(), out.size());
        count -= got;
    }
}

} // namespace

void RemoveUnsyncToStream(TStream& source, TStream& target, qint64 count)
{
    CopyConverted(source, target, count, 61440, [](quint8 b, bool& lastWasFF, QByteArray& out) {
        // Drops each zero that follows FF and passes every other byte through. For example, FF 00
        // E0 becomes FF E0.
        if (lastWasFF && b == 0) {   // the inserted zero of FF 00
            lastWasFF = false;
            return;
        }
        out.append(char(b));
        lastWasFF = b == 0xFF;
    });
}

// Returns how many source bytes yield length bytes once the inserted zeros are removed. For
// example, FF 00 00 41 with length 2 returns 3: FF is kept, the zero after it is skipped, the next
// zero is kept, and the scan stops at 41. A zero inserted right after the last kept byte is
// consumed as well.
qint64 UnsynchronisedLength(TStream& source, qint64 count, qint64 length)
{
    QByteArray in(int(std::min<qint64>(count, 61440)), '\0');
    qint64 used = 0, kept = 0;
    bool lastWasFF = false;
    while (used < count) {
        const qint64 got = source.Read(in.data(), std::min<qint64>(count - used, in.size()));
        if (got <= 0) ID3Error(id3msg::CouldNotRead);
        for (qint64 i = 0; i < got; ++i, ++used) {
            const auto b = quint8(in[i]);
            if (lastWasFF && b == 0) {   // the inserted zero of FF 00
                lastWasFF = false;
                continue;
            }
            if (kept == length) return used;
            ++kept;
            lastWasFF = b == 0xFF;
        }
    }
    return used;
}

void ApplyUnsyncToStream(TStream& source, TStream& target, qint64 count)
{
    CopyConverted(source, target, count, 30720, [](quint8 b, bool& lastWasFF, QByteArray& out) {
        // Inserts a zero after FF when the next byte is 00 or has any of its top three bits set.
        // For example, FF E0 becomes FF 00 E0, while FF 41 passes unchanged. A run of FF bytes can
        // nearly double in size.
        if (lastWasFF && (b == 0 || (b & 0xE0) != 0)) out.append('\0');
        out.append(char(b));
        lastWasFF = b == 0xFF;
    });
}
