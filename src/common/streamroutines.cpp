/*
 * Reads and writes sized integers and length-prefixed texts on streams. Reading a text takes the
 * prefix with ReadStreamInt, checks the length against what the stream still holds, copies the
 * bytes into a work stream, skips a byte-order mark, decodes and puts the text into normal form.
 * Writing puts the text into normal form and encodes it into a work stream first, so its length is
 * known before the prefix is written, then writes the prefix and the bytes. WorkStream lends the
 * caller's memory stream or owns a temporary one for the call.
 */
#include "common/streamroutines.h"

#include "platform/exceptions.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Widest sized integer in bytes, and the size of the buffers that hold one.
constexpr int MaxIntWidth = 8;

bool validWidth(int N) { return N >= 0 && N <= MaxIntWidth; }

const TEncoding* orUtf8(const TEncoding* encoding) { return encoding ? encoding : TEncoding::UTF8(); }

// The stored form of a text: cut at its first NUL, every line break (CR LF,
// CR or LF) made CR LF, and one final line break dropped.
QString normalForm(const QString& text)
{
    // Most texts hold no NUL and no line break: they stay as they are.
    const auto special = [](QChar c) { return c == u'\0' || c == u'\r' || c == u'\n'; };
    if (std::none_of(text.cbegin(), text.cend(), special)) return text;
    // Text after the first NUL is dropped, so the loop stops there.
    qsizetype end = text.indexOf(QChar(u'\0'));
    if (end < 0) end = text.size();
    QString out;
    // The extra room of one character in 16 is for the CRs that lone LFs gain.
    out.reserve(end + end / 16);
    // The runs between line breaks are copied whole.
    const QStringView view(text);
    qsizetype run = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = view[i];
        if (c != u'\r' && c != u'\n') continue;
        out += view.mid(run, i - run);
        // A CR followed by LF is one break, so the LF is skipped: "a\r\nb" yields one CR LF, while
        // "a\n\rb" yields two.
        if (c == u'\r' && i + 1 < end && view[i + 1] == u'\n') ++i;
        out += u"\r\n";
        run = i + 1;
    }
    out += view.mid(run, end - run);
    // Only one final break is dropped: "a\n\n" becomes "a\r\n".
    if (out.endsWith(QStringLiteral("\r\n"))) out.chop(2);
    return out;
}

// The low N bytes of `value` in the chosen byte order.
void packInt(quint64 value, int N, bool bigEndian, unsigned char* out)
{
    for (int i = 0; i < N; ++i) {
        // Big-endian puts the highest of the N bytes first: 0x0102 with N = 2 gives 01 02,
        // little-endian 02 01.
        const int shift = 8 * (bigEndian ? N - 1 - i : i);
        out[i] = static_cast<unsigned char>(value >> shift);
    }
}

// A work stream given by the caller, emptied, or one of our own for this call.
class WorkStream {
public:
    explicit WorkStream(TMemoryStream* given) : FStream(given)
    {
        if (!FStream) {
            FOwn = std::make_unique<TMemoryStream>();
            FStream = FOwn.get();
        }
        // Even a reused stream is emptied and rewound, so earlier contents never add to this
        // call's size or bytes.
        FStream->SetSize(0);
        FStream->SetPosition(0);
    }
    TMemoryStream& operator*() { return *FStream; }
    TMemoryStream* operator->() { return FStream; }

private:
    TMemoryStream* FStream;
    std::unique_ptr<TMemoryStream> FOwn;
};

// The work list holds nothing we need between calls; its previous contents
// are discarded as each call promises.
void discard(TStringList* workList)
{
    if (workList) workList->Clear();
}

} // namespace

quint64 ReadStreamInt(TStream& stream, int N, bool bigEndian)
{
    if (N <= 0 || N > MaxIntWidth) return 0;
    unsigned char buf[MaxIntWidth];
    if (stream.Read(buf, N) != N) return 0;
    quint64 value = 0;
    for (int i = 0; i < N; ++i) {
        const int byte = bigEndian ? i : N - 1 - i;
        // Bytes are shifted in most significant first: big-endian walks the buffer forward,
        // little-endian backward; 01 02 gives 0x0102 or 0x0201.
        value = (value << 8) | buf[byte];
    }
    return value;
}

QString ReadStreamText(TStream& stream, const TEncoding* encoding, quint16 N, bool bigEndian,
                       TMemoryStream* workStream, TStringList* workList)
{
    // An 8-byte prefix keeps only its low 32 bits; a prefix read as 0 gives an empty text.
    const quint32 length = static_cast<quint32>(ReadStreamInt(stream, N, bigEndian));
    return ReadStreamBytesAsText(stream, length, encoding, workStream, workList);
}

QString ReadStreamBytesAsText(TStream& stream, quint32 count, const TEncoding* encoding,
                              TMemoryStream* workStream, TStringList* workList)
{
    if (count == 0) return QString();
    discard(workList);
    // The count comes from the file: check it before anything is allocated.
    const qint64 remaining = stream.Remaining();
    if (qint64(count) > remaining) {
        stream.Seek(0, soEnd);
        throw EReadError(QStringLiteral("Stream read error: a text of %1 bytes was expected, %2 remain")
                             .arg(count)
                             .arg(remaining));
    }
    WorkStream work(workStream);
    work->SetSize(count);
    stream.ReadBuffer(work->Memory(), count);

    const TEncoding* enc = orUtf8(encoding);
    // fromRawData does not copy: the bytes point into the work stream's memory, which stays alive
    // until decoding ends.
    QByteArray bytes = QByteArray::fromRawData(work->Memory(), qsizetype(count));
    const QByteArray preamble = enc->GetPreamble();
    if (!preamble.isEmpty() && bytes.startsWith(preamble))
        bytes = QByteArray::fromRawData(work->Memory() + preamble.size(), bytes.size() - preamble.size());
    return normalForm(enc->GetString(bytes));
}

qint32 WriteStreamText(const QString& text, const TEncoding* encoding, TStream* stream, quint16 N,
                       bool bigEndian, TMemoryStream* workStream, TStringList* workList, bool writeBom)
{
    discard(workList);
    WorkStream work(workStream);
    // An empty text gets no byte-order mark, so its length is 0.
    if (!text.isEmpty()) {
        const TEncoding* enc = orUtf8(encoding);
        if (writeBom) work->WriteBytes(enc->GetPreamble());
        work->WriteBytes(enc->GetBytes(normalForm(text)));
    }
    // The encoded size is known before anything reaches the target, which lets the prefix precede
    // the bytes.
    const qint64 length = work->Size();
    if (length > INT32_MAX)
        throw EWriteError(QStringLiteral("Stream write error: a text of %1 bytes is too long").arg(length));
    if (!stream) return qint32(length);

    if (N != 0) {
        if (N > MaxIntWidth)
            throw EWriteError(QStringLiteral("Stream write error: invalid length width %1").arg(N));
        // Widths 4 to 8 hold any length up to INT32_MAX, so only widths 1 to 3 are checked: with N
        // = 2, 70000 bytes shift down to 1 and are refused.
        if (N < 4 && (quint64(length) >> (8 * N)) != 0)
            throw EWriteError(QStringLiteral("Stream write error: a text of %1 bytes does not fit a %2-byte length")
                                  .arg(length)
                                  .arg(N));
        WriteStreamInt64(*stream, quint64(length), N, bigEndian);
    }
    if (length != 0) stream->WriteBuffer(work->Memory(), length);
    return qint32(length);
}

qint32 WriteStreamTextNoPrefix(const QString& text, const TEncoding* encoding, TStream& stream,
                               TMemoryStream* workStream, TStringList* workList, bool writeBom)
{
    // Width 0 means no prefix, so the byte order passed here does not matter.
    return WriteStreamText(text, encoding, &stream, 0, true, workStream, workList, writeBom);
}

int WriteStreamInt(TStream& stream, quint32 value, int N, bool bigEndian)
{
    // The 32-bit value widens unchanged; the width is checked in WriteStreamInt64.
    return WriteStreamInt64(stream, value, N, bigEndian);
}

int WriteStreamInt64(TStream& stream, quint64 value, int N, bool bigEndian)
{
    if (!validWidth(N))
        throw EWriteError(QStringLiteral("Stream write error: invalid integer width %1").arg(N));
    // Width 0 passes the check and writes nothing.
    if (N == 0) return 0;
    unsigned char buf[MaxIntWidth];
    packInt(value, N, bigEndian, buf);
    stream.WriteBuffer(buf, N);
    return N;
}

int WriteStreamZeros(TStream& stream, int count)
{
    // One static zero block serves any count: 10000 bytes go out as 4096, 4096 and 1808; a count
    // of 0 or less writes nothing but is still returned.
    static const char zeros[4096] = {};
    for (int left = count; left > 0;) {
        const int n = left < int(sizeof zeros) ? left : int(sizeof zeros);
        stream.WriteBuffer(zeros, n);
        left -= n;
    }
    return count;
}

quint32 ByteSwap32(const void* p)
{
    quint32 v;
    // memcpy reads the bytes whatever the alignment of p.
    std::memcpy(&v, p, sizeof v);
    return SwapBytes32(v);
}

quint16 ByteSwap16(const void* p)
{
    quint16 v;
    std::memcpy(&v, p, sizeof v);
    return SwapBytes16(v);
}
