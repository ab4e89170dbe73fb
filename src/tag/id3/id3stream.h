#pragma once
// The in-memory buffer every ID3v2 tag is read from and written to. Beside the
// bytes it knows the frame being read or written (its window), the encodings the
// tag version allows, and how to read and write the primitive values of ID3v2:
// big-endian and sync-safe numbers, dates, language codes and terminated strings
// in the four text encodings. Reads never go past the frame window or the data.
#include "platform/streams.h"
#include "tag/id3/id3datetime.h"
#include "tag/id3/id3types.h"

#include <QString>

class TVkID3Stream : public TMemoryStream {
public:
    // Frame window.
    void BeginReadFrame(qint64 size);
    void BeginWriteFrame(qint64 size);
    void EndReadFrame();
    void EndWriteFrame();
    void MoveToNextFrame();
    qint64 GetBytesTillEndOfFrame() { return FStartPosition + FCurrentFrameSize - Position(); }
    qint64 GetBytesTillEndOfTag() { return Size() - Position(); }
    bool CanRead(qint64 count);
    // False only while reading a frame and `address` (in the buffer) lies at or
    // beyond the frame's end.
    bool InFrame(const char* address);
    bool ReadingFrame() const { return FReadingFrame; }
    // Replaces the content with exactly `size` bytes of `source`.
    void ReadFromStream(TStream& source, qint64 size);

    // Encodings.
    void InitAllowedEncodings(TVkID3Version version, TVkID3ForceEncoding forced = ifeAuto);
    void SetSourceEncoding(TVkID3Encoding encoding);
    TVkID3Encoding SourceEncoding() const { return FSourceEncoding; }
    TVkID3Encoding DestEncoding() const { return FDestEncoding; }
    TVkID3Encodings AllowedEncodings() const { return FAllowedEncodings; }
    void CopyEncodingsFrom(const TVkID3Stream& other);
    int ReadEnc(TVkID3Encoding& encoding);
    int WriteEnc();

    // Numbers, big-endian.
    int ReadFixedNumber(quint32& value);
    int WriteFixedNumber(quint32 value);
    int ReadFixedNumber3(quint32& value);
    int WriteFixedNumber3(quint32 value);
    int ReadNumber(quint32& value);
    int WriteNumber(quint32 value) { return WriteFixedNumber(value); }
    int ReadSyncSafeInteger(quint32& value, int size = 4);
    int ReadSyncSafeInteger(quint64& value, int size);
    int WriteSyncSafeInteger(quint32 value, int size = 4);
    int WriteSyncSafeInteger(quint64 value, int size);
    int ReadByte(quint8& value);
    int WriteByte(quint8 value);

    // Texts; reads return the bytes consumed, writes the bytes written.
    int ReadStringA(QByteArray& text);
    int WriteStringA(const QByteArray& text);
    int WriteTerminatorA() { return WriteByte(0); }
    int ReadStringW(QString& text);
    int WriteStringW(const QString& text);
    int WriteTerminatorW();
    int ReadStringUTF8(QString& text);
    int WriteStringUTF8(const QString& text);
    int ReadStringEnc(QString& text);
    int WriteStringEnc(const QString& text);
    int WriteTerminatorEnc();
    // A pair such as description and value: the first string with its
    // terminator, the second without one (read only when bytes are left for it).
    int ReadUserString(QString& first, QString& second);
    int WriteUserString(const QString& first, const QString& second);
    int ReadUserStringA(QByteArray& first, QByteArray& second);
    int WriteUserStringA(const QByteArray& first, const QByteArray& second);
    int ReadUserStringW(QString& first, QString& second);
    int WriteUserStringW(const QString& first, const QString& second);
    int ReadUserStringUTF8(QString& first, QString& second);
    int WriteUserStringUTF8(const QString& first, const QString& second);
    // The several values of an ID3v2.4 text, separated by terminators, up to the
    // frame's end; in memory they are joined by U+0000. A terminator after the
    // last value adds no empty value.
    int ReadMultiStringEnc(QString& text);
    int WriteMultiStringEnc(const QString& text);
    int ReadLanguage(QByteArray& code);
    int WriteLanguage(const QByteArray& code);
    int ReadDate(TDateTime& date);
    int WriteDate(TDateTime date);
    int WritePadding(qint64 count);

private:
    bool FReadingFrame = false;
    bool FWritingFrame = false;
    TVkID3Encoding FSourceEncoding = ienISO_8859_1;
    TVkID3Encoding FDestEncoding = ienISO_8859_1;
    TVkID3Encodings FAllowedEncodings;
    qint64 FStartPosition = 0;
    qint64 FCurrentFrameSize = 0;

    void UpdateDestEncoding();
    // End of readable data: the frame end while reading a frame (never past the data).
    qint64 ReadLimit();
    int ReadStringAIn(QByteArray& text);
};

// Sync-safe integers: 7 bits per byte, most significant byte first.
void EncodeSyncSafe(quint32 value, quint8* bytes, int n);
void EncodeSyncSafe64(quint64 value, quint8* bytes, int n);
quint32 DecodeSyncSafe(const quint8* bytes, int n);
quint64 DecodeSyncSafe64(const quint8* bytes, int n);

int WideLength(const QString& text);
int UTF8ByteLength(const QString& text);
// Bytes a text takes in an encoding, without terminator.
quint32 EncodedTextSize(const QString& text, TVkID3Encoding encoding);
quint32 TerminatorSize(TVkID3Encoding encoding);
// Values joined by U+0000 as the one string of a tag before 2.4: "/" between them.
inline QString SingleStringOf(const QString& values) { return QString(values).replace(QChar(), QLatin1Char('/')); }
// Bytes of the values of `text` (joined by U+0000) written as separate strings.
quint32 EncodedMultiTextSize(const QString& text, TVkID3Encoding encoding);
// True when the text cannot be stored as 8-bit text without loss.
bool NeedsUnicode(const QString& text);

// Copies `count` bytes of `source` to `target`, dropping the zero byte of every FF 00.
void RemoveUnsyncToStream(TStream& source, TStream& target, qint64 count);
// Copies `count` bytes, inserting a zero byte after FF where the next byte is 00 or >= 20.
void ApplyUnsyncToStream(TStream& source, TStream& target, qint64 count);
// How many of the `count` unsynchronised bytes of `source` (from its position)
// hold the first `length` bytes once the unsynchronisation is removed; a zero
// inserted behind the last of them counts with them.
qint64 UnsynchronisedLength(TStream& source, qint64 count, qint64 length);
