/*
 * Implements the byte streams. TStream builds exact-count reads, writes and copies on each
 * subclass's Read, Write and Seek. TMemoryStream keeps its bytes in one QByteArray with a
 * position. TFileStream works on a POSIX descriptor with positioned pread and pwrite, plus one
 * read buffer and one write buffer. A read flushes pending writes first and a write drops the read
 * buffer, so the two buffers never disagree about the file's bytes.
 */
#include "platform/streams.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

qint64 TStream::Size()
{
    // Seeks to the end and back, so the position is unchanged when this returns.
    const qint64 pos = Seek(0, soCurrent);
    const qint64 size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

qint64 TStream::Remaining()
{
    // Clamped because both Seek overrides allow a position past the end, which would otherwise
    // give a negative count.
    const qint64 r = Size() - Position();
    return r > 0 ? r : 0;
}

void TStream::ReadBuffer(void* buffer, qint64 count)
{
    if (count < 0) throw EReadError(QStringLiteral("Stream read error: negative count"));
    // A zero count never calls Read, so an empty request passes even at the end of the data.
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError(QStringLiteral("Stream read error: unexpected end of data"));
}

void TStream::WriteBuffer(const void* buffer, qint64 count)
{
    if (count < 0) throw EWriteError(QStringLiteral("Stream write error: negative count"));
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError(QStringLiteral("Stream write error"));
}

QByteArray TStream::ReadBytes(qint64 count)
{
    // Checked before the QByteArray is made, so a corrupt length read from a file raises instead
    // of allocating: with 10 bytes left, a count of 4000000000 raises at once.
    if (count < 0 || count > Remaining())
        throw EReadError(QStringLiteral("Stream read error: %1 bytes asked, %2 remain").arg(count).arg(Remaining()));
    QByteArray b(count, Qt::Uninitialized);
    ReadBuffer(b.data(), count);
    return b;
}

qint64 TStream::CopyFrom(TStream& source, qint64 count)
{
    // Count 0 rewinds the source and takes its whole size, so an empty source copies nothing and
    // returns 0.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    if (count < 0) throw EReadError(QStringLiteral("Stream read error: negative count"));
    const qint64 total = count;
    // The buffer is at most 1 MiB whatever the count: a 3 MiB copy runs as three chunks, and a
    // short source raises mid-way, leaving the chunks already written.
    QByteArray buf(qMin<qint64>(count, 1 << 20), Qt::Uninitialized);
    while (count > 0) {
        const qint64 n = qMin<qint64>(count, buf.size());
        source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.constData(), n);
        count -= n;
    }
    return total;
}

// ---------------------------------------------------------------- memory

qint64 TMemoryStream::Read(void* buffer, qint64 count)
{
    if (count <= 0 || FPos >= FData.size()) return 0;
    const qint64 n = qMin<qint64>(count, FData.size() - FPos);
    memcpy(buffer, FData.constData() + FPos, size_t(n));
    FPos += n;
    return n;
}

qint64 TMemoryStream::Write(const void* buffer, qint64 count)
{
    if (count <= 0) return 0;
    // Writing past the end grows the data to reach FPos + count.
    if (FPos + count > FData.size()) FData.resize(FPos + count);
    memcpy(FData.data() + FPos, buffer, size_t(count));
    FPos += count;
    return count;
}

qint64 TMemoryStream::Seek(qint64 offset, TSeekOrigin origin)
{
    qint64 p = offset;
    if (origin == soCurrent) p += FPos;
    else if (origin == soEnd) p += FData.size();
    // Positions past the end are accepted; only a negative one raises.
    if (p < 0) throw EStreamError(QStringLiteral("Stream seek before the beginning"));
    FPos = p;
    return FPos;
}

void TMemoryStream::SetSize(qint64 newSize)
{
    if (newSize < 0) throw EStreamError(QStringLiteral("Invalid stream size"));
    const qint64 old = FData.size();
    FData.resize(newSize);
    // New bytes are zeroed here, so a grown stream reads zeros.
    if (newSize > old) memset(FData.data() + old, 0, size_t(newSize - old));
    if (FPos > newSize) FPos = newSize;
}

void TMemoryStream::LoadFromStream(TStream& source)
{
    source.SetPosition(0);
    // FPos is reset so the loaded data reads from its beginning.
    FData = source.ReadBytes(source.Size());
    FPos = 0;
}

void TMemoryStream::LoadFromFile(const QString& fileName)
{
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

void TMemoryStream::SaveToFile(const QString& fileName)
{
    // An existing file is replaced only by a complete new one.
    AtomicWriteFile(fileName, FData);
}

// ---------------------------------------------------------------- file

TFileStream::TFileStream(const QString& fileName, unsigned mode) : FFileName(fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    int flags = O_CLOEXEC;
    // fmCreate is tested first because its low bits are 0 and would otherwise read as fmOpenRead;
    // created files are opened read-write and truncated. Share bits never reach the flags.
    if ((mode & 0xFF00) == fmCreate) flags |= O_RDWR | O_CREAT | O_TRUNC;
    else if ((mode & 3) == fmOpenWrite) flags |= O_WRONLY;
    else if ((mode & 3) == fmOpenReadWrite) flags |= O_RDWR;
    else flags |= O_RDONLY;
    FFd = ::open(path.constData(), flags, 0666);
    if (FFd < 0) {
        // errno is saved before building the message, which may change it.
        const int err = errno;
        const QString msg = QStringLiteral("Cannot %1 file \"%2\". %3")
                                .arg((mode & 0xFF00) == fmCreate ? QStringLiteral("create") : QStringLiteral("open"),
                                     fileName, SysErrorMessage(err));
        if ((mode & 0xFF00) == fmCreate) throw EFCreateError(msg);
        throw EFOpenError(msg);
    }
    struct stat st;
    if (fstat(FFd, &st) == 0) {
        // A folder can be opened read-only, so it is refused here and its descriptor closed.
        if (S_ISDIR(st.st_mode)) {
            ::close(FFd);
            FFd = -1;
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". It is a folder.").arg(fileName));
        }
        // The size is cached only for a regular file opened read-only; any other file is asked
        // with fstat on each Size.
        if ((flags & O_ACCMODE) == O_RDONLY && S_ISREG(st.st_mode)) FReadOnlySize = st.st_size;
    }
}

TFileStream::TFileStream(int fd, const QString& fileName) : FFileName(fileName), FFd(fd) {}

TFileStream::~TFileStream()
{
    if (FFd >= 0) {
        // Errors are swallowed because a destructor must not throw.
        try {
            Flush();
        } catch (...) {
            // A writer that cares about the result calls Flush() or Close() itself.
        }
        ::close(FFd);
    }
}

void TFileStream::writeAll(qint64 at, const char* data, qint64 count)
{
    while (count > 0) {
        // pwrite writes at `at` without moving the descriptor's offset; a partial write loops on
        // the rest and EINTR retries.
        const ssize_t n = ::pwrite(FFd, data, size_t(count), at);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EWriteError(QStringLiteral("Cannot write to \"%1\". %2").arg(FFileName, SysErrorMessage(errno)));
        }
        // A zero return would loop forever, so it raises.
        if (n == 0) throw EWriteError(QStringLiteral("Cannot write to \"%1\".").arg(FFileName));
        data += n;
        at += n;
        count -= n;
    }
}

void TFileStream::Flush()
{
    if (FWBuf.isEmpty()) return;
    const QByteArray pending = FWBuf;
    const qint64 at = FWStart;
    // The buffer is cleared before writing, so a failed write raises once and the destructor's
    // Flush does not try the same bytes again.
    FWBuf.clear();
    writeAll(at, pending.constData(), pending.size());
}

void TFileStream::FlushToDisk()
{
    Flush();
    // EINVAL and EROFS mean the descriptor cannot be synced, and are not treated as a write
    // failure.
    if (::fsync(FFd) != 0 && errno != EINVAL && errno != EROFS)
        throw EWriteError(QStringLiteral("Cannot write to \"%1\". %2").arg(FFileName, SysErrorMessage(errno)));
}

void TFileStream::Close()
{
    if (FFd < 0) return;
    // When Flush raises, the descriptor is still closed and FFd reset before rethrowing, so the
    // destructor does not close it again.
    try {
        Flush();
    } catch (...) {
        ::close(FFd);
        FFd = -1;
        throw;
    }
    const int rc = ::close(FFd);
    FFd = -1;
    if (rc != 0 && errno != EINTR)
        throw EWriteError(QStringLiteral("Cannot write to \"%1\". %2").arg(FFileName, SysErrorMessage(errno)));
}

qint64 TFileStream::fileSize() const
{
    if (FReadOnlySize >= 0) return FReadOnlySize;
    struct stat st;
    if (fstat(FFd, &st) != 0) return 0;
    qint64 s = st.st_size;
    // Buffered bytes beyond the end count: a 100-byte file with 50 bytes buffered at 80 reports
    // 130.
    if (!FWBuf.isEmpty()) s = qMax(s, FWStart + FWBuf.size());
    return s;
}

qint64 TFileStream::Read(void* buffer, qint64 count)
{
    if (count <= 0 || FFd < 0) return 0;
    // Pending writes go to the file first so this read sees them.
    Flush();
    char* out = static_cast<char*>(buffer);
    qint64 done = 0;
    while (done < count) {
        // Serve from the read buffer when the position lies inside it.
        if (FPos >= FRStart && FPos < FRStart + FRLen) {
            const qint64 off = FPos - FRStart;
            const qint64 n = qMin<qint64>(count - done, FRLen - off);
            memcpy(out + done, FRBuf.constData() + off, size_t(n));
            done += n;
            FPos += n;
            continue;
        }
        const qint64 want = count - done;
        // A request at least as large as the current fill goes straight into the caller's buffer,
        // skipping a copy.
        if (want >= FRFill) {
            const ssize_t n = ::pread(FFd, out + done, size_t(want), FPos);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw EReadError(QStringLiteral("Cannot read \"%1\". %2").arg(FFileName, SysErrorMessage(errno)));
            }
            // End of file: the shorter count is returned.
            if (n == 0) break;
            done += n;
            FPos += n;
            continue;
        }
        // A larger fill takes a new buffer: the old bytes need no copying.
        if (FRBuf.size() < FRFill) FRBuf = QByteArray(FRFill, Qt::Uninitialized);
        FRLen = 0;
        ssize_t n;
        do { n = ::pread(FFd, FRBuf.data(), size_t(FRFill), FPos); } while (n < 0 && errno == EINTR);
        // Each refill doubles the fill size: 4, 8, 16, 32, then 64 KiB at most.
        FRFill = qMin(FRFill * 2, BufSize);
        if (n < 0) {
            throw EReadError(QStringLiteral("Cannot read \"%1\". %2").arg(FFileName, SysErrorMessage(errno)));
        }
        FRLen = n;
        FRStart = FPos;
        if (n == 0) break;
    }
    return done;
}

qint64 TFileStream::Write(const void* buffer, qint64 count)
{
    if (count <= 0 || FFd < 0) return 0;
    // Any write drops the read buffer, whose bytes it may overwrite.
    FRLen = 0;
    const char* in = static_cast<const char*>(buffer);
    // Flushed first when this write does not continue the buffer or would pass BufSize: 60 KiB
    // buffered plus an 8 KiB write flushes the 60 and buffers the 8.
    if (!FWBuf.isEmpty() && (FWStart + FWBuf.size() != FPos || FWBuf.size() + count > BufSize)) Flush();
    if (count >= BufSize) {
        writeAll(FPos, in, count);
    } else {
        if (FWBuf.isEmpty()) FWStart = FPos;
        FWBuf.append(in, count);
    }
    FPos += count;
    return count;
}

qint64 TFileStream::Seek(qint64 offset, TSeekOrigin origin)
{
    qint64 p = offset;
    if (origin == soCurrent) p += FPos;
    else if (origin == soEnd) p += fileSize();
    if (p < 0) throw EStreamError(QStringLiteral("Seek before the beginning of \"%1\"").arg(FFileName));
    FPos = p;
    return FPos;
}

qint64 TFileStream::Size() { return fileSize(); }

void TFileStream::SetSize(qint64 newSize)
{
    // Flushed first so buffered bytes cannot extend the file again after the cut; the read buffer
    // is dropped since it may hold cut bytes.
    Flush();
    FRLen = 0;
    if (::ftruncate(FFd, newSize) != 0)
        throw EWriteError(QStringLiteral("Cannot change the size of \"%1\". %2").arg(FFileName, SysErrorMessage(errno)));
    if (FPos > newSize) FPos = newSize;
}
