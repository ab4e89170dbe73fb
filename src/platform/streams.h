#pragma once
// Byte streams with 64-bit positions.
//  - Read/Write move up to `count` bytes and return how many moved.
//  - ReadBuffer/WriteBuffer move exactly `count` bytes or raise EReadError /
//    EWriteError: a short read of a truncated file or a full disk never passes.
//  - TFileStream buffers; its write errors may surface at the next buffer flush,
//    so a writer must call Flush() (or FlushToDisk()) before it reports success.
#include <QByteArray>
#include <QString>
#include <cstdint>

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream {
public:
    virtual ~TStream() = default;
    virtual qint64 Read(void* buffer, qint64 count) = 0;
    virtual qint64 Write(const void* buffer, qint64 count) = 0;
    virtual qint64 Seek(qint64 offset, TSeekOrigin origin) = 0;
    virtual qint64 Size();
    virtual void SetSize(qint64 newSize) = 0;

    qint64 Position() { return Seek(0, soCurrent); }
    void SetPosition(qint64 pos) { Seek(pos, soBeginning); }
    // Bytes from the position to the end (0 when the position is past the end).
    qint64 Remaining();

    void ReadBuffer(void* buffer, qint64 count);
    void WriteBuffer(const void* buffer, qint64 count);
    // Reads exactly `count` bytes; the count is checked against what remains
    // before anything is allocated.
    QByteArray ReadBytes(qint64 count);
    void WriteBytes(const QByteArray& bytes) { WriteBuffer(bytes.constData(), bytes.size()); }
    // Copies `count` bytes from `source`'s position; count 0 copies the whole
    // source from its beginning. Returns the count copied; raises on a short copy.
    qint64 CopyFrom(TStream& source, qint64 count);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(const QByteArray& data) : FData(data) {}
    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Size() override { return FData.size(); }
    void SetSize(qint64 newSize) override;

    const char* Memory() const { return FData.constData(); }
    char* Memory() { return FData.data(); }
    const QByteArray& Bytes() const { return FData; }
    void Clear() { FData.clear(); FPos = 0; }
    void LoadFromStream(TStream& source);
    void SaveToStream(TStream& target) { target.WriteBuffer(FData.constData(), FData.size()); }
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);

private:
    QByteArray FData;
    qint64 FPos = 0;
};

// Open modes as the program's file code uses them. Share modes have no meaning
// here and are accepted and ignored.
enum : unsigned {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

class TFileStream : public TStream {
public:
    // Raises EFOpenError (or EFCreateError for fmCreate) with the reason.
    TFileStream(const QString& fileName, unsigned mode);
    // Wraps an open descriptor and takes ownership of it.
    TFileStream(int fd, const QString& fileName);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Size() override;
    void SetSize(qint64 newSize) override;

    // Writes buffered data to the file; raises EWriteError on failure.
    void Flush();
    // Flush, then ask the system to put the data on the disk.
    void FlushToDisk();
    // Flush and close; raises on failure. The destructor closes silently.
    void Close();
    const QString& FileName() const { return FFileName; }
    int Handle() const { return FFd; }

private:
    static constexpr qint64 BufSize = 64 * 1024;
    QString FFileName;
    int FFd = -1;
    qint64 FPos = 0;
    // Read buffer: bytes of the file starting at FRStart. A stream starts
    // with small fills (a file is often opened just to look at its first
    // bytes) and doubles them with every refill, up to BufSize.
    // FRLen bytes of FRBuf are valid; the buffer keeps its size between fills.
    QByteArray FRBuf;
    qint64 FRLen = 0;
    qint64 FRStart = 0;
    qint64 FRFill = 4 * 1024;
    // The size of a file opened for reading only, taken when it was opened:
    // parsers ask for it often and nothing changes it through this stream.
    // -1 when the size is asked of the file each time.
    qint64 FReadOnlySize = -1;
    // Write buffer: bytes to be written at FWStart.
    QByteArray FWBuf;
    qint64 FWStart = 0;

    qint64 fileSize() const;
    void writeAll(qint64 at, const char* data, qint64 count);
};

// Byte-order helpers for fixed-size integers.
inline quint16 SwapBytes16(quint16 v) { return quint16((v >> 8) | (v << 8)); }
inline quint32 SwapBytes32(quint32 v) { return __builtin_bswap32(v); }
inline quint64 SwapBytes64(quint64 v) { return __builtin_bswap64(v); }
