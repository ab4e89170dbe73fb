#pragma once
// Sized integers and length-prefixed texts on byte streams: the one place where
// tag readers and writers (FLAC, Vorbis comments, MP4, the tag cache index)
// read and write their integer and text fields.
//
// Sized integer: an unsigned value held in N bytes, N from 1 to 8, big-endian
// (most significant byte first) when `bigEndian` is true, else little-endian.
//
// Length-prefixed text: the byte length L of the encoded text as a sized
// integer of N bytes (N = 0: no prefix), then exactly L bytes of text, with no
// terminator. A byte-order mark is written only on request and then counts in
// L; a reader skips a leading one. Stored texts have a normal form: they end
// before their first NUL, their line breaks are CR LF and there is no final line
// break. Writing puts a text into that form and reading returns it.
//
// The optional work objects let a caller that handles many fields reuse one
// memory stream and one string list; their previous contents are discarded by
// each call. Without them the routines manage on their own.
#include "platform/encoding.h"
#include "platform/streams.h"
#include "platform/stringlist.h"

#include <QString>
#include <cstdint>

// Reads an N-byte unsigned integer (N = 0 to 8) with one read call. A short
// read gives 0 and leaves the bytes that did arrive consumed. N = 0, or a width
// outside 0..8, reads nothing and gives 0.
quint64 ReadStreamInt(TStream& stream, int N, bool bigEndian);

// Reads a length prefix of N bytes, then that many bytes of text (see
// ReadStreamBytesAsText). N = 0, a short prefix or a zero length give "".
QString ReadStreamText(TStream& stream, const TEncoding* encoding, quint16 N, bool bigEndian,
                       TMemoryStream* workStream = nullptr, TStringList* workList = nullptr);

// Reads exactly `count` bytes and decodes them in `encoding` (UTF-8 when null),
// skipping a leading byte-order mark, and returns the text in normal form.
// A count larger than what the stream still holds raises EReadError before
// anything is allocated; the stream is then left at its end. Bytes invalid in
// the encoding decode to replacement characters.
QString ReadStreamBytesAsText(TStream& stream, quint32 count, const TEncoding* encoding,
                              TMemoryStream* workStream = nullptr, TStringList* workList = nullptr);

// Encodes `text` in normal form (with the encoding's byte-order mark first when
// `writeBom` is set and the text is not empty) and returns its byte length L.
// Without a stream nothing is written: the call only measures L. Otherwise L is
// written as an N-byte prefix (none for N = 0), then the text bytes.
// Raises EWriteError when the stream does not take every byte, or when L does
// not fit in N bytes (a cut length would make the rest of the file unreadable).
qint32 WriteStreamText(const QString& text, const TEncoding* encoding, TStream* stream, quint16 N,
                       bool bigEndian, TMemoryStream* workStream = nullptr,
                       TStringList* workList = nullptr, bool writeBom = false);

// WriteStreamText without a length prefix.
qint32 WriteStreamTextNoPrefix(const QString& text, const TEncoding* encoding, TStream& stream,
                               TMemoryStream* workStream = nullptr, TStringList* workList = nullptr,
                               bool writeBom = false);

// Write the low N bytes (N = 0 to 8) of `value` with one write call and return
// N. Raises EWriteError when the stream takes fewer bytes (a full disk must not
// pass as a good save) and for a width outside 0..8.
int WriteStreamInt(TStream& stream, quint32 value, int N, bool bigEndian);
int WriteStreamInt64(TStream& stream, quint64 value, int N, bool bigEndian);

// Writes `count` zero bytes when count > 0 (EWriteError on a short write) and
// returns count unchanged.
int WriteStreamZeros(TStream& stream, int count);

// The 4 or 2 bytes at `p` read as an integer with their byte order reversed
// (that is, a big-endian field read on this little-endian machine).
quint32 ByteSwap32(const void* p);
quint16 ByteSwap16(const void* p);
