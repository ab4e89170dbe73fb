/*
 * Lists and extracts ZIP archive entries by reading the central directory at the file's end.
 * readDirectory turns each directory record into a ZipEntry. ExtractZip checks each entry's name,
 * creates its folders and passes the entry to extractEntry. extractEntry finds the data through
 * the entry's local header, copies or inflates it into an atomic writer, and commits only after
 * the size and CRC match. Any Exception becomes an empty list or a false result; entries already
 * written stay on disk.
 */
#include "common/ziparchive.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"
#include "platform/streams.h"

#include <QDir>
#include <QFileInfo>
#include <QVector>
#include <zlib.h>

namespace {

// Fields copied from one central directory record; the sizes and the offset are 32-bit values held
// in 64 bits.
struct ZipEntry {
    QString name;
    quint16 method = 0;
    quint32 crc = 0;
    qint64 compressedSize = 0;
    qint64 size = 0;
    qint64 localOffset = 0;
};

// Little-endian readers; the caller checks that the bytes lie inside the buffer.
quint16 le16(const uchar* p) { return quint16(p[0] | p[1] << 8); }
quint32 le32(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }

[[noreturn]] void damaged(const QString& archive)
{
    throw EFormatError(QStringLiteral("\"%1\" is not a readable ZIP archive.").arg(archive));
}

// Reads the central directory. Every count and offset is checked against the
// file's size before it is used.
QVector<ZipEntry> readDirectory(TFileStream& file, const QString& archive, QStringList* partialNames)
{
    // The end record is 22 bytes plus a comment of at most 65535, so only that tail is searched;
    // for a 100-byte file the tail is 100 and reading starts at 0.
    const qint64 size = file.Size();
    const qint64 tail = qMin<qint64>(size, 22 + 65535);
    file.SetPosition(size - tail);
    const QByteArray end = file.ReadBytes(tail);
    int eocd = -1;
    // Searching backward makes the last signature in the tail count.
    for (int i = int(end.size()) - 22; i >= 0; --i)
        if (le32(reinterpret_cast<const uchar*>(end.constData()) + i) == 0x06054b50) {
            eocd = i;
            break;
        }
    if (eocd < 0) damaged(archive);
    const uchar* e = reinterpret_cast<const uchar*>(end.constData()) + eocd;
    const int count = le16(e + 10);
    const qint64 dirSize = le32(e + 12);
    const qint64 dirOffset = le32(e + 16);
    // The whole directory must lie inside the file before it is read.
    if (dirOffset + dirSize > size) damaged(archive);
    file.SetPosition(dirOffset);
    const QByteArray dir = file.ReadBytes(dirSize);
    const uchar* p = reinterpret_cast<const uchar*>(dir.constData());
    qint64 pos = 0;
    QVector<ZipEntry> entries;
    for (int i = 0; i < count; ++i) {
        // Each record has a 46-byte fixed part that begins with its signature.
        if (pos + 46 > dir.size() || le32(p + pos) != 0x02014b50) damaged(archive);
        const uchar* h = p + pos;
        const int nameLen = le16(h + 28), extraLen = le16(h + 30), commentLen = le16(h + 32);
        if (pos + 46 + nameLen + extraLen + commentLen > dir.size()) damaged(archive);
        ZipEntry z;
        const QByteArray raw(reinterpret_cast<const char*>(h + 46), nameLen);
        // Flag bit 0x800 marks a UTF-8 name; any other name is decoded with the ANSI code page.
        z.name = (le16(h + 8) & 0x800) ? QString::fromUtf8(raw) : AnsiDecode(raw);
        z.method = le16(h + 10);
        z.crc = le32(h + 16);
        z.compressedSize = le32(h + 20);
        z.size = le32(h + 24);
        z.localOffset = le32(h + 42);
        entries.append(z);
        // Names are appended one by one, so a later failure leaves the earlier names for
        // ListZipEntryNames.
        if (partialNames) partialNames->append(z.name);
        pos += 46 + nameLen + extraLen + commentLen;
    }
    return entries;
}

// A name is safe when it stays inside the target folder.
bool isSafeName(const QString& name)
{
    // Refuses a leading "/", any backslash and a drive prefix such as "C:"; "a/../b" is refused by
    // the loop below.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        (name.size() > 1 && name[1] == QLatin1Char(':')))
        return false;
    for (const QString& part : name.split(QLatin1Char('/')))
        if (part == QLatin1String("..")) return false;
    return true;
}

// Writes one entry's data to `target` (complete before it replaces any file).
void extractEntry(TFileStream& file, const ZipEntry& z, const QString& archive, const QString& target)
{
    file.SetPosition(z.localOffset);
    const QByteArray local = file.ReadBytes(30);
    const uchar* h = reinterpret_cast<const uchar*>(local.constData());
    if (le32(h) != 0x04034b50) damaged(archive);
    // The local header's own name and extra lengths decide where the data starts, because they may
    // differ from the directory's.
    const qint64 dataStart = z.localOffset + 30 + le16(h + 26) + le16(h + 28);
    if (dataStart + z.compressedSize > file.Size()) damaged(archive);
    if (z.method != 0 && z.method != 8)
        throw EFormatError(QStringLiteral("\"%1\" uses an unsupported compression.").arg(z.name));
    file.SetPosition(dataStart);

    TAtomicFileWriter out(target, false);
    quint32 crc = crc32(0, nullptr, 0);
    qint64 written = 0;
    auto put = [&](const char* data, qint64 n) {
        written += n;
        // Output beyond the declared size stops extraction at once instead of writing all of it.
        if (written > z.size) damaged(archive);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(n));
        out.Stream().WriteBuffer(data, n);
    };
    qint64 left = z.compressedSize;
    if (z.method == 0) {
        while (left > 0) {
            const QByteArray chunk = file.ReadBytes(qMin<qint64>(left, 65536));
            put(chunk.constData(), chunk.size());
            left -= chunk.size();
        }
    } else {
        z_stream zs{};
        // Negative window bits select raw deflate, with no zlib header.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) damaged(archive);
        QByteArray outBuf(65536, Qt::Uninitialized);
        int rc = Z_OK;
        try {
            while (rc != Z_STREAM_END) {
                // Input used up before the stream ends means the data is truncated.
                if (left <= 0) damaged(archive);
                QByteArray chunk = file.ReadBytes(qMin<qint64>(left, 65536));
                left -= chunk.size();
                zs.next_in = reinterpret_cast<Bytef*>(chunk.data());
                zs.avail_in = uInt(chunk.size());
                // Output is drained until the buffer is no longer filled; Z_BUF_ERROR only means
                // that no progress was possible.
                do {
                    zs.next_out = reinterpret_cast<Bytef*>(outBuf.data());
                    zs.avail_out = uInt(outBuf.size());
                    rc = inflate(&zs, Z_NO_FLUSH);
                    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) damaged(archive);
                    put(outBuf.constData(), outBuf.size() - zs.avail_out);
                } while (zs.avail_out == 0 && rc != Z_STREAM_END);
            }
        } catch (...) {
            // Frees zlib's state before the error goes on; the writer is never committed.
            inflateEnd(&zs);
            throw;
        }
        inflateEnd(&zs);
    }
    // Commit is reached only when the size and the CRC match the directory.
    if (written != z.size || crc != z.crc) damaged(archive);
    out.Commit();
}

void makeFolder(const QString& folder)
{
    if (!QDir().mkpath(folder)) throw EFCreateError(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
}

} // namespace

int ListZipEntryNames(const QString& archive, TStringList& names)
{
    names.Clear();
    QStringList read;
    // Errors are swallowed; `read` keeps whatever names came before the failure.
    try {
        TFileStream file(archive, fmOpenRead);
        readDirectory(file, archive, &read);
    } catch (const Exception&) {
    }
    names.AddStrings(read);
    return names.Count();
}

bool ExtractZip(const QString& archive, const QString& targetFolder, const TStringList* names)
{
    try {
        // The target folder is created before the archive is opened.
        makeFolder(targetFolder);
        TFileStream file(archive, fmOpenRead);
        const QVector<ZipEntry> entries = readDirectory(file, archive, nullptr);
        const QDir target(targetFolder);
        auto extractOne = [&](const ZipEntry& z) {
            if (!isSafeName(z.name)) throw EFormatError(QStringLiteral("Unsafe entry name \"%1\".").arg(z.name));
            const QString path = target.filePath(z.name);
            // A name ending in "/" is a folder entry.
            if (z.name.endsWith(QLatin1Char('/'))) {
                makeFolder(path);
                return;
            }
            makeFolder(QFileInfo(path).path());
            extractEntry(file, z, archive, path);
        };
        if (!names) {
            for (const ZipEntry& z : entries) extractOne(z);
        } else {
            for (int i = 0; i < names->Count(); ++i) {
                const QString& wanted = (*names)[i];
                // Exact, case-sensitive match; with duplicate names the first entry is used.
                auto it = std::find_if(entries.begin(), entries.end(), [&](const ZipEntry& z) { return z.name == wanted; });
                // A missing name ends the loop with false; entries extracted before it stay.
                if (it == entries.end()) return false;
                extractOne(*it);
            }
        }
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool ExtractZipEntry(const QString& archive, const QString& targetFolder, const QString& entryName)
{
    TStringList names;
    names.Add(entryName);
    return ExtractZip(archive, targetFolder, &names);
}
