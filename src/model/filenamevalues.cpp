/*
 * Splits a path at its last '/' into a folder ending in '/' and a name, then splits the name at
 * its last '.' into base and extension. Keys are matched to these parts ignoring case.
 */
#include "model/filenamevalues.h"

namespace {

// The parts of a path as QFileInfo gives them, without its allocation: the
// folder (path()) and the name (fileName()).
qsizetype lastSlash(const QString& fileName) { return fileName.lastIndexOf(QChar('/')); }

QString folderOf(const QString& fileName)
{
    const qsizetype slash = lastSlash(fileName);
    // No slash gives "./", and a slash only at the start gives "/". "a/b.mp3" gives "a", which
    // then becomes "a/".
    QString dir = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : fileName.left(slash);
    if (!dir.endsWith(QChar('/'))) dir += QChar('/');
    return dir;
}

// With no slash, -1 + 1 starts the name at 0, so the whole text is the name.
QStringView nameOf(const QString& fileName) { return QStringView(fileName).mid(lastSlash(fileName) + 1); }

enum TPart { NoPart, DirPart, NamePart, ExtPart };

TPart partOf(QStringView key)
{
    if (key.compare(QLatin1StringView("File_Dir"), Qt::CaseInsensitive) == 0) return DirPart;
    if (key.compare(QLatin1StringView("File_Name"), Qt::CaseInsensitive) == 0) return NamePart;
    if (key.compare(QLatin1StringView("File_Ext"), Qt::CaseInsensitive) == 0) return ExtPart;
    return NoPart;
}

QString partValue(const QString& fileName, TPart part)
{
    if (part == DirPart) return folderOf(fileName);
    const QStringView name = nameOf(fileName);
    // For "x.tar.gz" the dot is at 5, giving Name "x.tar" and Ext ".gz". ".bashrc" gives an empty
    // Name.
    const qsizetype dot = name.lastIndexOf(QChar('.'));
    if (part == NamePart) return (dot >= 0 ? name.left(dot) : name).toString();
    if (part == ExtPart) return dot >= 0 ? name.mid(dot).toString() : QString();
    return QString();
}

} // namespace

TFileNameValues FileNameValuesOf(const QString& fileName)
{
    return {partValue(fileName, DirPart), partValue(fileName, NamePart), partValue(fileName, ExtPart)};
}

QString FileNameValueOf(const QString& fileName, QStringView key) { return partValue(fileName, partOf(key)); }

bool IsFileNameValue(QStringView key) { return partOf(key) != NoPart; }
