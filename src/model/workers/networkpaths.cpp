/*
 * Reads the mount table from a mountinfo text, or from the process's own file when none is given,
 * and keeps each mount's unescaped mount point and file-system type. A path is on a network file
 * system when the mount with the longest point holding it has a type in a fixed list. The free
 * IsNetworkPath reads the table again on each call; a kept TMountTable answers many paths from one
 * read.
 */
#include "model/workers/networkpaths.h"

#include <QFile>
#include <QList>

namespace {

// Mount points in mountinfo escape blanks, tabs, new lines and backslashes as
// three octal digits.
QString UnescapeMountField(const QByteArray& field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        // The test requires all three digits to lie inside the field. For example,
        // "/mnt/my\040disk" becomes "/mnt/my disk" (octal 40 is a blank), and a backslash not
        // followed by three octal digits is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(c);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QFile::decodeName(out);
}

bool IsBelow(const QString& path, const QString& mountPoint)
{
    // The root holds every path, and appending "/" to it would give "//", which no path starts
    // with.
    if (mountPoint == QLatin1String("/")) return true;
    // The "/" keeps "/mnt/a" from holding "/mnt/ab".
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

} // namespace

bool IsNetworkFileSystemType(const QString& fsType)
{
    static const QStringList kTypes = {
        QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"), QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("ncpfs"), QStringLiteral("9p"), QStringLiteral("afs"),
        QStringLiteral("ceph"), QStringLiteral("glusterfs"), QStringLiteral("davfs"), QStringLiteral("fuse.sshfs"),
        QStringLiteral("fuse.rclone"), QStringLiteral("fuse.glusterfs"), QStringLiteral("fuse.davfs2"),
        QStringLiteral("fuse.gvfsd-fuse"), QStringLiteral("lustre"), QStringLiteral("gpfs"),
    };
    return kTypes.contains(fsType);
}

TMountTable::TMountTable(const QByteArray& mountInfo)
{
    QByteArray text = mountInfo;
    if (text.isEmpty()) {
        QFile f(QStringLiteral("/proc/self/mountinfo"));
        if (!f.open(QIODevice::ReadOnly)) return;
        text = f.readAll();
    }
    for (const QByteArray& line : text.split('\n')) {
        // id parent major:minor root mount-point options [optional...] - fstype source options
        const QList<QByteArray> f = line.split(' ');
        // The empty piece after the last new line has too few fields and is skipped.
        if (f.size() < 7) continue;
        // The optional fields vary in number, so the type is found as the field after the lone "-"
        // and not by a fixed place.
        const int dash = f.indexOf("-");
        if (dash < 0 || dash + 1 >= f.size()) continue;
        FMounts.push_back({UnescapeMountField(f[4]), QString::fromLatin1(f[dash + 1])});
    }
}

bool TMountTable::IsNetworkPath(const QString& absolutePath) const
{
    const TMount* best = nullptr;
    for (const TMount& m : FMounts) {
        // A shorter point is passed over, but an equal length replaces the earlier one, so of
        // equal points the last listed decides.
        if (!IsBelow(absolutePath, m.Point) || (best && m.Point.size() < best->Point.size())) continue;
        best = &m;
    }
    // No holding mount, as with a table that could not be read, counts as not a network path.
    return best && IsNetworkFileSystemType(best->Type);
}

bool IsNetworkPath(const QString& absolutePath, const QByteArray& mountInfo)
{
    return TMountTable(mountInfo).IsNetworkPath(absolutePath);
}
